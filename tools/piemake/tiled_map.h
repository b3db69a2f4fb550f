// A Tiled map as piemake uses it: what the .tmx (XML) and .tmj (JSON)
// readers take from the editor's files, before it becomes a PIE map
// (tiled_convert.h). The readers work on bytes in memory; files the map
// names (external tilesets, pictures, an asset list) come through a reader
// function, so that tests and fuzzing need no disk.
//
// Both readers refuse, naming the file and the feature: infinite maps,
// orientations other than orthogonal, image layers, group layers, layers
// with an offset, object templates, tile data that is neither CSV nor
// base64 (optionally zlib- or gzip-compressed), and data whose tile count
// does not match the layer's size.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlax {

// Reads a file named by the map, relative to the map's folder (a name may
// hold folders: "../art/tiles.tsx"). False when it cannot be read.
using TiledFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)>;

// A custom property, its value as text ("true"/"false" for bools, decimal
// for numbers).
struct TiledProperty {
  std::string name;
  std::string type;  // "string", "int", "float", "bool", "color", "file", "object", "class"
  std::string value;
};
using TiledProperties = std::vector<TiledProperty>;

const TiledProperty* FindProperty(const TiledProperties& properties, std::string_view name);

// A tile of a tileset that has something of its own: properties, or its
// own picture in an image-collection tileset.
struct TiledTile {
  int32_t id = 0;  // local id within the tileset
  TiledProperties properties;
  std::string image;  // a picture of its own (image collections), relative to the tileset's folder
};

struct TiledTileset {
  uint32_t first_gid = 0;
  std::string name;
  std::string file;    // where it was defined, for messages: the map or the .tsx/.tsj
  std::string folder;  // its pictures' names are relative to this, from the map's folder ("" or ending in '/')
  int32_t tile_width = 0, tile_height = 0;
  int32_t tile_count = 0;
  int32_t columns = 0;
  int32_t spacing = 0, margin = 0;
  std::string image;  // the sheet; empty for an image collection
  std::optional<uint32_t> transparent;  // RGB shown as transparent ("trans")
  std::vector<TiledTile> tiles;
};

struct TiledTileLayer {
  std::string name;
  int32_t width = 0, height = 0;
  std::vector<uint32_t> gids;  // row by row, flip bits included
  TiledProperties properties;
};

struct TiledObject {
  int32_t id = 0;
  std::string name;
  std::string class_name;  // Tiled's "class" (1.9) or "type"
  double x = 0, y = 0;
  TiledProperties properties;
};

struct TiledObjectLayer {
  std::string name;
  TiledProperties properties;
  std::vector<TiledObject> objects;
  int32_t tile_layers_below = 0;  // tile layers listed before it
};

struct TiledMap {
  std::string file;  // for messages
  int32_t width = 0, height = 0;
  int32_t tile_width = 0, tile_height = 0;
  TiledProperties properties;
  std::vector<TiledTileset> tilesets;
  std::vector<TiledTileLayer> tile_layers;
  std::vector<TiledObjectLayer> object_layers;
};

struct TiledRead {
  std::optional<TiledMap> map;
  std::string error;  // "FILE: message"
};

// `name` is the map's file name, used in messages.
TiledRead ReadTmx(std::string_view text, const std::string& name, const TiledFileReader& read);
TiledRead ReadTmj(std::string_view text, const std::string& name, const TiledFileReader& read);

// Helpers shared by the two readers.
// Tile data given as base64 text, compressed with "" (none), "zlib" or
// "gzip": the gids, little-endian. False with a reason otherwise.
bool DecodeTileData(std::string_view base64, const std::string& compression, size_t expected,
                    std::vector<uint32_t>& gids, std::string& problem);
// Comma-separated gids (spaces and line ends allowed).
bool ParseCsvTileData(std::string_view text, std::vector<uint32_t>& gids, std::string& problem);
// "a/b/map.tmx" and "../c.tsx" give "a/c.tsx"'s folder "a/"; absolute names stand alone.
std::string JoinTiledPath(const std::string& folder, const std::string& name);
std::string FolderOfTiledPath(const std::string& path);

}  // namespace vorlax
