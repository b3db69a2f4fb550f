/*
 * Serialises a PieFile into the engine's binary layout. Every number is a 4-byte little-endian
 * word, and marker words separate the sections. The file header comes first, then each layer's
 * header and cells, a marker, and each object's fixed fields followed by its 0-terminated texts.
 */
#include "piemake/pie_writer.h"

#include <cstring>

namespace vorlax {
namespace {

class Words {
 public:
  void Int(int32_t value) {
    uint8_t word[4];
    std::memcpy(word, &value, 4);  // the file and every target are little-endian
    bytes.insert(bytes.end(), word, word + 4);
  }
  void Marker() { Int(static_cast<int32_t>(kPieMarker)); }
  void Zeros(int count) {
    for (int i = 0; i < count; ++i) Int(0);
  }
  void Text(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

// Cells are copied in one block in row-major order. The extra flag written for each object tells
// the reader whether a second text follows the class name.
std::vector<uint8_t> WritePieFile(const PieFile& file) {
  Words out;
  out.Marker();
  out.Int(kPieVersion);
  out.Int(static_cast<int32_t>(file.layers.size()));
  out.Int(static_cast<int32_t>(file.objects.size()));
  out.Zeros(13);
  for (const PieLayer& layer : file.layers) {
    out.Marker();
    out.Int(layer.columns);
    out.Int(layer.rows);
    out.Int(layer.tile_width);
    out.Int(layer.tile_height);
    out.Int(layer.is_attribute_layer ? 1 : 0);
    out.Zeros(11);
    out.Marker();
    size_t start = out.bytes.size();
    out.bytes.resize(start + layer.cells.size() * 4);
    if (!layer.cells.empty()) std::memcpy(out.bytes.data() + start, layer.cells.data(), layer.cells.size() * 4);
    out.Marker();
  }
  out.Marker();
  for (const PieObject& object : file.objects) {
    out.Marker();
    for (int32_t value : {object.asset, object.animation, object.x, object.y, object.layer, object.unused[0],
                          object.unused[1], object.unused[2]})
      out.Int(value);
    out.Int(0);  // reserved
    out.Int(object.extra ? 1 : 0);
    out.Zeros(6);
    out.Text(object.class_name);
    if (object.extra) out.Text(*object.extra);
  }
  return std::move(out.bytes);
}

}  // namespace vorlax
