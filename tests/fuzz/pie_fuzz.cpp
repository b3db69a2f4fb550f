// fuzz-links: vorlax_graphics
// PIE bytes to tile-map records: parsing must fail cleanly with a reason
// naming a byte inside the data, or give records that keep every promise
// the engine relies on when it builds layers and objects from them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/pie_file.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorlax::PieParse parse = vorlax::ParsePieFile(std::span<const uint8_t>(data, size));
  if (!parse.file) {
    Check(!parse.error.empty() && parse.error.find(" at byte ") != std::string::npos);
    return 0;
  }
  Check(parse.error.empty());
  size_t words = 17 + 1;  // header and the marker after the layers
  for (const vorlax::PieLayer& layer : parse.file->layers) {
    Check(layer.columns >= 0 && layer.rows >= 0 && layer.tile_width >= 1 && layer.tile_height >= 1);
    Check(int64_t{layer.columns} * layer.tile_width <= INT32_MAX);
    Check(int64_t{layer.rows} * layer.tile_height <= INT32_MAX);
    Check(layer.cells.size() == static_cast<size_t>(layer.columns) * static_cast<size_t>(layer.rows));
    words += 19 + layer.cells.size();
  }
  size_t bytes = words * 4;
  for (const vorlax::PieObject& object : parse.file->objects) {
    Check(object.class_name.size() <= vorlax::kPieLongestText);
    Check(object.class_name.find('\0') == std::string::npos);
    bytes += 17 * 4 + object.class_name.size() + 1;
    if (object.extra) {
      Check(object.extra->size() <= vorlax::kPieLongestText && object.extra->find('\0') == std::string::npos);
      bytes += object.extra->size() + 1;
    }
  }
  // Everything read was in the data.
  Check(bytes <= size);
  return 0;
}
