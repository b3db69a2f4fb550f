// The PIE tile-map file as plain records: layers of tile asset ids and the
// objects placed on the map. Read by the engine (tile maps) and written by
// the map builder; the reader checks every marker, count and size against
// the data before use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlax {

// The bytes "1eip" read as a little-endian integer.
inline constexpr uint32_t kPieMarker = 0x70696531;
inline constexpr int32_t kPieVersion = 1;
// Names and extra texts are at most this long (without their NUL).
inline constexpr size_t kPieLongestText = 98;

struct PieLayer {
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t tile_width = 0;
  int32_t tile_height = 0;
  bool is_attribute_layer = false;
  // rows × columns tile asset ids, row by row from the top; 0 is empty.
  std::vector<int32_t> cells;
};

struct PieObject {
  int32_t asset = 0;      // sprite source of a plain sprite, or passed to onCreate
  int32_t animation = 0;  // animation id
  int32_t x = 0, y = 0;   // map pixels
  int32_t layer = 0;      // 1..9
  int32_t unused[3] = {0, 0, 0};  // kept, not used
  std::string class_name;  // empty for a plain sprite
  std::optional<std::string> extra;
};

struct PieFile {
  std::vector<PieLayer> layers;
  std::vector<PieObject> objects;
};

struct PieParse {
  std::optional<PieFile> file;
  std::string error;  // why the file was refused, with the byte offset
};

// Refuses (with a reason) a wrong marker or version, a count or size that is
// negative or that the data cannot hold, a tile size of 0 or less, a layer
// whose width or height in pixels does not fit in 32 bits (the engine sizes
// the map that way), a text without its NUL or longer than kPieLongestText,
// and a file cut short. Bytes after the last object are ignored.
PieParse ParsePieFile(std::span<const uint8_t> bytes);

}  // namespace vorlax
