// A Tiled map made into a PIE map and the tile pictures it draws.
//
// Mapping (docs/piemake.md has the full story):
// - Each tile layer becomes a PIE layer, in Tiled's order, of the map's tile
//   size. Every tile drawn in a picture layer becomes a tile asset: its
//   picture cut from the tileset as a PNG, its id counted up from
//   `first_asset` in tile-number order.
// - The tile layer with the bool property "attributes" set is the attribute
//   layer: its cells hold the tile's int property "attribute", or the tile's
//   local id + 1 when it has none (0 stays empty); it makes no pictures.
// - Each object becomes an object record: class from the property "class",
//   else Tiled's class (type); asset from "sprite" (a number or a symbol of
//   the asset list); "animation" (int); "extra" (string, when present);
//   x and y rounded to whole pixels; layer from the property "layer" of the
//   object or of its object layer, else the number of tile layers below the
//   object layer (at least 1).
// Refused, naming the file and the feature: flipped or rotated tiles, tiles
// of another size than the map's, tile numbers no tileset holds, more than
// ten tile layers or more than one attribute layer, object layers outside
// 1..9, texts longer than 98 characters, unknown symbols.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics/pie_file.h"
#include "piemake/tiled_map.h"

namespace vorlax {

struct TileAsset {
  int32_t id = 0;
  std::string symbol;         // TILE_<TILESET>_<LOCAL ID>
  std::string file;           // <tile folder>/<tileset>-<local id>.png
  std::vector<uint8_t> png;   // the picture
};

struct TiledConversion {
  PieFile pie;
  std::vector<TileAsset> tiles;  // in id order
};

struct TiledConvertOptions {
  int32_t first_asset = 1000;
  std::string tile_folder = "tiles";  // as written into the asset list
  std::map<std::string, int32_t> symbols;  // for "sprite" properties that name an asset
};

struct TiledConvertResult {
  std::optional<TiledConversion> conversion;
  std::string error;
};

// Reads the tileset pictures through `read`. A map property "symbols" (a
// file or string) names an asset list (Assets.def) whose symbols join
// `options.symbols`.
TiledConvertResult ConvertTiledMap(const TiledMap& map, const TiledConvertOptions& options,
                                   const TiledFileReader& read);

// The asset-list lines for the tiles ("#define SYMBOL (SAssetID)(ID) //
// LUMP_PNG FILE"), headed by a comment naming `source`.
std::string TileAssetLines(const std::vector<TileAsset>& tiles, const std::string& source);

// The symbols of an asset list's "#define" lines.
void AddAssetSymbols(std::string_view definitions, std::map<std::string, int32_t>& symbols);

}  // namespace vorlax
