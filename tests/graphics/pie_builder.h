// Writes PIE files for tests from plain records, and remembers where it put
// each record so that tests can break one field.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/pie_file.h"

namespace vorlax::testing {

struct PieBytes {
  std::vector<uint8_t> bytes;
  // Byte offset of each record: "header", "layer 1", "layer 1 cells",
  // "layer 1 end", ..., "objects" (the marker after the layers),
  // "object 1", "object 1 class", "object 1 extra", ...
  std::map<std::string, size_t> at;

  void Put(size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
  void Cut(size_t length) { bytes.resize(length); }
};

// Reserved fields are written as 0; the version can be any number.
struct PieTestFile {
  int32_t version = 1;
  PieFile file;
};

inline PieBytes WritePie(const PieTestFile& test) {
  PieBytes out;
  auto word = [&out](int32_t value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.bytes.insert(out.bytes.end(), bytes, bytes + 4);
  };
  auto marker = [&word] { word(static_cast<int32_t>(kPieMarker)); };
  auto zeros = [&word](int count) {
    for (int i = 0; i < count; ++i) word(0);
  };
  auto text = [&out](const std::string& value) {
    out.bytes.insert(out.bytes.end(), value.begin(), value.end());
    out.bytes.push_back(0);
  };
  const PieFile& file = test.file;
  out.at["header"] = 0;
  marker();
  word(test.version);
  word(static_cast<int32_t>(file.layers.size()));
  word(static_cast<int32_t>(file.objects.size()));
  zeros(13);
  for (size_t i = 0; i < file.layers.size(); ++i) {
    const PieLayer& layer = file.layers[i];
    std::string name = "layer " + std::to_string(i + 1);
    out.at[name] = out.bytes.size();
    marker();
    for (int32_t value : {layer.columns, layer.rows, layer.tile_width, layer.tile_height})
      word(value);
    word(layer.is_attribute_layer ? 1 : 0);
    zeros(11);
    marker();
    out.at[name + " cells"] = out.bytes.size();
    for (int32_t cell : layer.cells) word(cell);
    out.at[name + " end"] = out.bytes.size();
    marker();
  }
  out.at["objects"] = out.bytes.size();
  marker();
  for (size_t i = 0; i < file.objects.size(); ++i) {
    const PieObject& object = file.objects[i];
    std::string name = "object " + std::to_string(i + 1);
    out.at[name] = out.bytes.size();
    marker();
    for (int32_t value : {object.asset, object.animation, object.x, object.y, object.layer, object.unused[0],
                          object.unused[1], object.unused[2]})
      word(value);
    word(0);
    word(object.extra ? 1 : 0);
    zeros(6);
    out.at[name + " class"] = out.bytes.size();
    text(object.class_name);
    if (object.extra) {
      out.at[name + " extra"] = out.bytes.size();
      text(*object.extra);
    }
  }
  return out;
}

}  // namespace vorlax::testing
