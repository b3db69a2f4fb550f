/*
 * Converts a parsed Tiled map into PIE layers and objects, plus one PNG asset per tile used.
 * ConvertTiledMap runs a Converter whose Run goes through fixed steps, stopping at the first
 * failure. Symbols adds the asset list the map names. Tilesets gives each tileset a unique
 * file-safe name. Layers checks every cell and records used tile numbers in used_, then numbers
 * them as consecutive asset ids. Pictures cuts each used tile from its tileset and encodes it.
 * Objects reads the object layers. Fail keeps only the first error, prefixed with the map's file
 * name. TileAssetLines and AddAssetSymbols write and read the game's asset definition lines.
 */
#include "piemake/tiled_convert.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <algorithm>
#include <limits>
#include <tuple>

#include "assets/asset_catalogue.h"
#include "graphics/image_decode.h"
#include "graphics/image_write.h"
#include "text/format.h"

namespace vorlax {
namespace {

// The bits Tiled sets on a tile number for flips and hexagonal rotation.
constexpr uint32_t kFlipBits = 0xF0000000u;
// A map with more tile layers than this is rejected in Layers.
constexpr size_t kMostTileLayers = 10;

// The whole string must be one base-10 number in int32 range. "12x", "" and out-of-range values
// fail, and value is left untouched. strtoll skips leading whitespace, so " 12" passes.
bool ParseWhole(const std::string& text, int32_t& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long parsed = std::strtoll(start, &end, 10);
  if (end == start || *end != '\0' || errno != 0 || parsed < std::numeric_limits<int32_t>::min() ||
      parsed > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// A tileset's name as it may stand in a file name and a symbol.
std::string SafeName(const std::string& name) {
  // Each character outside letters, digits, '-' and '_' becomes '_', so the length stays the same:
  // "Grass Tiles!" gives "Grass_Tiles_".
  std::string out;
  for (char c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += keep ? c : '_';
  }
  return out;
}

// Lowercase letters are raised and '-' becomes '_': "grass-a" gives "GRASS_A".
std::string SymbolPart(const std::string& safe_name) {
  std::string out;
  for (char c : safe_name) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c == '-' ? '_' : c;
  return out;
}

class Converter {
 public:
  // Keeps references to the map, options and reader, which must outlive the Converter;
  // ConvertTiledMap keeps them alive for one call.
  Converter(const TiledMap& map, const TiledConvertOptions& options, const TiledFileReader& read)
      : map_(map), options_(options), read_(read), symbols_(options.symbols) {}

  // Always returns false, so steps can write "return Fail(...)". Later failures keep the first
  // message.
  bool Fail(const char* format, ...) VORLAX_PRINTF(2, 3) {
    if (!error_.empty()) return false;
    va_list args;
    va_start(args, format);
    std::string message = FormatTextV(format, args, 4095);
    va_end(args);
    error_ = map_.file + ": " + message;
    return false;
  }
  const std::string& error() const { return error_; }

  // The order matters: Pictures and Objects rely on used_ and tilesets_ filled by the earlier
  // steps.
  bool Run(TiledConversion& out) {
    if (map_.tile_width < 1 || map_.tile_height < 1)
      return Fail("tiles of %d x %d pixels (at least 1 x 1)", map_.tile_width, map_.tile_height);
    if (options_.first_asset < 1) return Fail("the first tile asset id must be at least 1");
    if (!Symbols() || !Tilesets() || !Layers(out) || !Pictures(out) || !Objects(out)) return false;
    return true;
  }

 private:
  // One entry per map tileset, at the same index as map_.tilesets.
  struct TilesetInfo {
    std::string safe_name;
    // Decoded by Cut for the first tile that needs it, then reused for the rest of that tileset.
    std::optional<Picture32> sheet;  // decoded when first needed
  };

  // The property's file is read through read_, so a relative name resolves like the map's other
  // files. Symbols already given with --symbols keep their ids.
  bool Symbols() {
    const TiledProperty* property = FindProperty(map_.properties, "symbols");
    if (!property || property->value.empty()) return true;
    std::vector<uint8_t> bytes;
    if (!read_(property->value, bytes))
      return Fail("cannot read the asset list %s named by the map property \"symbols\"", property->value.c_str());
    AddAssetSymbols(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), symbols_);
    return true;
  }

  // An empty name becomes "tilesetN" from its 1-based index. A clash gets "-N" appended: two
  // tilesets named "grass" give "grass" and "grass-2".
  bool Tilesets() {
    for (size_t i = 0; i < map_.tilesets.size(); ++i) {
      TilesetInfo info;
      info.safe_name = SafeName(map_.tilesets[i].name);
      if (info.safe_name.empty()) info.safe_name = FormatText("tileset%zu", i + 1);
      for (const TilesetInfo& other : tilesets_)
        if (other.safe_name == info.safe_name) info.safe_name += FormatText("-%zu", i + 1);
      tilesets_.push_back(std::move(info));
    }
    return true;
  }

  // The tileset holding a tile number (no flip bits): the one with the
  // largest first number not above it.
  const TiledTileset* TilesetOf(uint32_t gid, size_t& index) const {
    const TiledTileset* best = nullptr;
    for (size_t i = 0; i < map_.tilesets.size(); ++i) {
      const TiledTileset& tileset = map_.tilesets[i];
      if (tileset.first_gid <= gid && (!best || tileset.first_gid > best->first_gid)) {
        best = &tileset;
        index = i;
      }
    }
    return best;
  }

  static const TiledTile* TileOf(const TiledTileset& tileset, int32_t local) {
    for (const TiledTile& tile : tileset.tiles)
      if (tile.id == local) return &tile;
    return nullptr;
  }

  // Whether the tileset has a tile of that local id.
  static bool Holds(const TiledTileset& tileset, int32_t local) {
    if (tileset.image.empty()) {
      const TiledTile* tile = TileOf(tileset, local);
      return tile && !tile->image.empty();
    }
    return local < tileset.tile_count;
  }

  bool Layers(TiledConversion& out) {
    if (map_.tile_layers.size() > kMostTileLayers)
      return Fail("%zu tile layers; a map has at most %zu", map_.tile_layers.size(), kMostTileLayers);
    // At most one layer may carry "attributes" set to "true" or "1"; every other layer holds
    // tiles.
    const TiledTileLayer* attribute_layer = nullptr;
    for (const TiledTileLayer& layer : map_.tile_layers) {
      const TiledProperty* flag = FindProperty(layer.properties, "attributes");
      if (!flag || (flag->value != "true" && flag->value != "1")) continue;
      if (attribute_layer)
        return Fail("layers \"%s\" and \"%s\" are both marked as the attribute layer; only one may be",
                    attribute_layer->name.c_str(), layer.name.c_str());
      attribute_layer = &layer;
    }
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    for (const TiledTileLayer& source : map_.tile_layers) {
      bool attributes = &source == attribute_layer;
      // The data must fill the grid exactly, which also makes the column and row below correct.
      if (source.width < 0 || source.height < 0 ||
          source.gids.size() != static_cast<size_t>(source.width) * static_cast<size_t>(source.height))
        return Fail("layer \"%s\": %zu tiles of data for %d x %d tiles", source.name.c_str(), source.gids.size(),
                    source.width, source.height);
      // Multiplied in 64 bits so the pixel size is checked without overflowing.
      if (int64_t{source.width} * map_.tile_width > kLargest || int64_t{source.height} * map_.tile_height > kLargest)
        return Fail("layer \"%s\": %d x %d tiles of %d x %d pixels is too large for 32-bit pixel sizes",
                    source.name.c_str(), source.width, source.height, map_.tile_width, map_.tile_height);
      PieLayer layer;
      layer.columns = source.width;
      layer.rows = source.height;
      layer.tile_width = map_.tile_width;
      layer.tile_height = map_.tile_height;
      layer.is_attribute_layer = attributes;
      layer.cells.resize(source.gids.size());
      for (size_t i = 0; i < source.gids.size(); ++i) {
        uint32_t gid = source.gids[i];
        // Tile number 0 is an empty cell and stays 0.
        if (gid == 0) continue;
        size_t column = source.width > 0 ? i % static_cast<size_t>(source.width) : 0;
        size_t row = source.width > 0 ? i / static_cast<size_t>(source.width) : 0;
        // With the flip bits rejected, every tile number left fits in 28 bits, so it also fits an
        // int32 cell.
        if (gid & kFlipBits)
          return Fail("layer \"%s\": the tile at column %zu, row %zu is flipped or rotated; flipped and rotated "
                      "tiles are not supported",
                      source.name.c_str(), column, row);
        size_t index = 0;
        const TiledTileset* tileset = TilesetOf(gid, index);
        int32_t local = tileset ? static_cast<int32_t>(gid - tileset->first_gid) : 0;
        if (!tileset || !Holds(*tileset, local))
          return Fail("layer \"%s\": tile number %u at column %zu, row %zu belongs to no tileset", source.name.c_str(),
                      gid, column, row);
        if (attributes) {
          // Attribute cells default to local id + 1, so local tile 0 gives 1 and 0 still means
          // empty. A tile's "attribute" property overrides that.
          layer.cells[i] = local + 1;
          const TiledTile* tile = TileOf(*tileset, local);
          const TiledProperty* value = tile ? FindProperty(tile->properties, "attribute") : nullptr;
          if (value && !ParseWhole(value->value, layer.cells[i]))
            return Fail("tile %d of tileset \"%s\": the property \"attribute\" (\"%s\") is not a whole number",
                        local, tileset->name.c_str(), value->value.c_str());
        } else {
          // Only tile-layer cells are recorded, so tiles used only in the attribute layer get no
          // asset or picture.
          used_.emplace(gid, 0);
          layer.cells[i] = static_cast<int32_t>(gid);  // made an asset id once all tiles are known
        }
      }
      out.pie.layers.push_back(std::move(layer));
    }
    // Asset ids in tile-number order.
    if (used_.size() > static_cast<size_t>(kLargest - options_.first_asset) + 1)
      return Fail("%zu tiles from asset id %d pass the largest id", used_.size(), options_.first_asset);
    int32_t next = options_.first_asset;
    // used_ is ordered by tile number, so tile numbers 5, 9 and 130 with first id 1000 get 1000,
    // 1001 and 1002.
    for (auto& [gid, id] : used_) id = next++;
    for (PieLayer& layer : out.pie.layers) {
      if (layer.is_attribute_layer) continue;
      // Each cell still holds its raw tile number, which fit in 28 bits, so the cast finds it in
      // used_.
      for (int32_t& cell : layer.cells)
        if (cell != 0) cell = used_.at(static_cast<uint32_t>(cell));
    }
    return true;
  }

  bool Decode(const std::string& file, const TiledTileset& tileset, Picture32& picture) {
    // The picture name is joined to the tileset's folder, then read_ resolves it as it does any
    // other file.
    std::string path = JoinTiledPath(tileset.folder, file);
    std::vector<uint8_t> bytes;
    if (!read_(path, bytes)) return Fail("tileset \"%s\": cannot read the picture %s", tileset.name.c_str(), path.c_str());
    std::string problem;
    std::optional<Picture32> decoded = LoadPng(bytes, &problem);
    if (!decoded)
      return Fail("tileset \"%s\": %s is not a PNG piemake can read (%s)", tileset.name.c_str(), path.c_str(),
                  problem.c_str());
    picture = std::move(*decoded);
    return true;
  }

  // Two kinds of tileset: one picture per tile, checked to be exactly the map's tile size; or a
  // sheet cut in a grid.
  bool Cut(const TiledTileset& tileset, TilesetInfo& info, int32_t local, Picture32& tile) {
    const int32_t w = map_.tile_width, h = map_.tile_height;
    if (tileset.image.empty()) {
      // TileOf cannot be null here: Layers already checked Holds for every used tile.
      if (!Decode(TileOf(tileset, local)->image, tileset, tile)) return false;
      if (tile.width != w || tile.height != h)
        return Fail("tile %d of tileset \"%s\" is %d x %d pixels, the map's tiles %d x %d; tiles of other sizes are "
                    "not supported",
                    local, tileset.name.c_str(), tile.width, tile.height, w, h);
      return true;
    }
    if (tileset.tile_width != w || tileset.tile_height != h)
      return Fail("tileset \"%s\" has tiles of %d x %d pixels, the map %d x %d; tiles of other sizes are not "
                  "supported",
                  tileset.name.c_str(), tileset.tile_width, tileset.tile_height, w, h);
    if (tileset.columns < 1 || tileset.spacing < 0 || tileset.margin < 0)
      return Fail("tileset \"%s\": %d columns, spacing %d, margin %d", tileset.name.c_str(), tileset.columns,
                  tileset.spacing, tileset.margin);
    if (!info.sheet) {
      Picture32 sheet;
      if (!Decode(tileset.image, tileset, sheet)) return false;
      info.sheet = std::move(sheet);
    }
    const Picture32& sheet = *info.sheet;
    // With margin 1, spacing 2, 16 x 16 tiles and 8 columns, local tile 10 sits at column 2, row
    // 1, so x = 1 + 2 * 18 = 37 and y = 1 + 1 * 18 = 19.
    int64_t x = tileset.margin + int64_t{local % tileset.columns} * (w + tileset.spacing);
    int64_t y = tileset.margin + int64_t{local / tileset.columns} * (h + tileset.spacing);
    // Margin, spacing and local id are all non-negative, so only the far edges need checking
    // before the copy.
    if (x + w > sheet.width || y + h > sheet.height)
      return Fail("tile %d of tileset \"%s\" lies outside its %d x %d picture", local, tileset.name.c_str(),
                  sheet.width, sheet.height);
    tile.width = w;
    tile.height = h;
    tile.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t row = 0; row < h; ++row)
      for (int32_t column = 0; column < w; ++column)
        tile.pixels[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)] =
            sheet.pixels[static_cast<size_t>(y + row) * static_cast<size_t>(sheet.width) +
                         static_cast<size_t>(x + column)];
    return true;
  }

  bool Pictures(TiledConversion& out) {
    // used_ runs in asset-id order, so out.tiles lists the assets by rising id.
    for (const auto& [gid, id] : used_) {
      size_t index = 0;
      const TiledTileset& tileset = *TilesetOf(gid, index);
      TilesetInfo& info = tilesets_[index];
      int32_t local = static_cast<int32_t>(gid - tileset.first_gid);
      Picture32 tile;
      if (!Cut(tileset, info, local, tile)) return false;
      // Only the low 24 bits are compared with the tileset's transparent colour; a matching pixel
      // becomes 0, which makes it fully transparent.
      if (tileset.transparent) {
        for (Argb8888& pixel : tile.pixels)
          if ((pixel & 0xFFFFFFu) == *tileset.transparent) pixel = 0;
      }
      TileAsset asset;
      asset.id = id;
      // Tileset "grass-a", local 4 and the default folder give the symbol TILE_GRASS_A_4 and the
      // file "tiles/grass-a-4.png".
      asset.symbol = FormatText("TILE_%s_%d", SymbolPart(info.safe_name).c_str(), local);
      asset.file = FormatText("%s%s%s-%d.png", options_.tile_folder.c_str(), options_.tile_folder.empty() ? "" : "/",
                              info.safe_name.c_str(), local);
      asset.png = EncodePng(tile);
      out.tiles.push_back(std::move(asset));
    }
    return true;
  }

  // An absent property leaves value unchanged, so the caller's preset acts as the default.
  bool IntProperty(const TiledProperties& properties, const char* name, int32_t& value, const std::string& what) {
    const TiledProperty* property = FindProperty(properties, name);
    if (!property) return true;
    if (!ParseWhole(property->value, value))
      return Fail("%s: the property \"%s\" (\"%s\") is not a whole number", what.c_str(), name,
                  property->value.c_str());
    return true;
  }

  // Object texts must hold no NUL and be at most kPieLongestText characters long.
  bool Text(const std::string& text, const char* name, const std::string& what) {
    if (text.find('\0') != std::string::npos) return Fail("%s: the %s holds a NUL character", what.c_str(), name);
    if (text.size() > kPieLongestText)
      return Fail("%s: the %s is %zu characters long, at most %zu", what.c_str(), name, text.size(), kPieLongestText);
    return true;
  }

  bool Objects(TiledConversion& out) {
    for (const TiledObjectLayer& group : map_.object_layers) {
      for (const TiledObject& source : group.objects) {
        std::string what = FormatText("object %d (\"%s\") in \"%s\"", source.id, source.name.c_str(), group.name.c_str());
        PieObject object;
        const TiledProperty* class_property = FindProperty(source.properties, "class");
        // A "class" property overrides the object's own class.
        object.class_name = class_property ? class_property->value : source.class_name;
        if (!Text(object.class_name, "class name", what)) return false;
        // The sprite is tried as a number first, then as a symbol; an object without one keeps the
        // default asset.
        if (const TiledProperty* sprite = FindProperty(source.properties, "sprite")) {
          if (!ParseWhole(sprite->value, object.asset)) {
            auto found = symbols_.find(sprite->value);
            if (found == symbols_.end())
              return Fail("%s: the sprite \"%s\" is neither a number nor a symbol of the asset list (give the game's "
                          "Assets.def with --symbols or the map property \"symbols\")",
                          what.c_str(), sprite->value.c_str());
            object.asset = found->second;
          }
        }
        if (!IntProperty(source.properties, "animation", object.animation, what)) return false;
        if (const TiledProperty* extra = FindProperty(source.properties, "extra")) {
          if (!Text(extra->value, "extra text", what)) return false;
          object.extra = extra->value;
        }
        // Positions round to the nearest whole pixel, halves away from zero (10.5 gives 11), and
        // must fit in 32 bits.
        for (auto [value, target, axis] : {std::tuple{source.x, &object.x, "x"}, std::tuple{source.y, &object.y, "y"}}) {
          double rounded = std::round(value);
          if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
            return Fail("%s: %s = %g is beyond 32 bits", what.c_str(), axis, value);
          *target = static_cast<int32_t>(rounded);
        }
        // The default layer is the number of tile layers below the group, at least 1. The group's
        // "layer" property overrides it, and the object's own property wins over both.
        object.layer = std::max(1, group.tile_layers_below);
        if (!IntProperty(group.properties, "layer", object.layer, "object layer \"" + group.name + "\"") ||
            !IntProperty(source.properties, "layer", object.layer, what))
          return false;
        if (object.layer < 1 || object.layer > 9)
          return Fail("%s: layer %d (objects go on layers 1 to 9)", what.c_str(), object.layer);
        out.pie.objects.push_back(std::move(object));
      }
    }
    return true;
  }

  const TiledMap& map_;
  const TiledConvertOptions& options_;
  const TiledFileReader& read_;
  // A copy of the option symbols, so the map's own list can be added without changing the options.
  std::map<std::string, int32_t> symbols_;
  std::vector<TilesetInfo> tilesets_;
  std::map<uint32_t, int32_t> used_;  // tile number -> asset id
  std::string error_;
};

}  // namespace

// On failure the partly filled conversion is dropped, and only the error text is returned.
TiledConvertResult ConvertTiledMap(const TiledMap& map, const TiledConvertOptions& options,
                                   const TiledFileReader& read) {
  Converter converter(map, options, read);
  TiledConversion conversion;
  if (!converter.Run(conversion)) return TiledConvertResult{std::nullopt, converter.error()};
  return TiledConvertResult{std::move(conversion), ""};
}

// One header comment line, then one #define per tile, giving its symbol, asset id and PNG file.
std::string TileAssetLines(const std::vector<TileAsset>& tiles, const std::string& source) {
  std::string out = FormatText("// Tiles of %s, written by piemake: add these lines to the game's Assets.def.\n",
                               source.c_str());
  for (const TileAsset& tile : tiles)
    out += FormatText("#define %s (SAssetID)(%d) // LUMP_PNG %s\n", tile.symbol.c_str(), tile.id, tile.file.c_str());
  return out;
}

// Lines that ParseDefinitionLine rejects are skipped. emplace keeps the first id seen for a
// symbol, so later lists cannot redefine one.
void AddAssetSymbols(std::string_view definitions, std::map<std::string, int32_t>& symbols) {
  for (std::string_view line : SplitDefinitionLines(definitions))
    if (std::optional<DefinitionLine> definition = ParseDefinitionLine(line))
      symbols.emplace(definition->symbol, definition->id);
}

}  // namespace vorlax
