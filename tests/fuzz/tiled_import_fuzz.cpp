// fuzz-links: vorlax_piemake
// Tiled map text to a PIE map: the .tmx and .tmj readers and the
// conversion must refuse cleanly, naming the map, or give a map whose PIE
// bytes the engine's reader takes back. Every picture the map names reads
// as one small tileset picture, so tile cutting is exercised too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image_write.h"
#include "graphics/pie_file.h"
#include "piemake/pie_writer.h"
#include "piemake/tiled_convert.h"
#include "piemake/tiled_map.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Two 8 x 8 tiles side by side.
const std::vector<uint8_t>& SheetPng() {
  static const std::vector<uint8_t> png = [] {
    vorlax::Picture32 picture;
    picture.width = 16;
    picture.height = 8;
    for (int32_t i = 0; i < 16 * 8; ++i) picture.pixels.push_back(0xFF000000u | static_cast<uint32_t>(i * 997));
    return vorlax::EncodePng(picture);
  }();
  return png;
}

void Convert(const vorlax::TiledRead& read, const vorlax::TiledFileReader& files) {
  if (!read.map) {
    // The map's name, or the name of the tileset file it points to.
    Check(!read.error.empty() && read.error.find(": ") != std::string::npos);
    return;
  }
  vorlax::TiledConvertOptions options;
  options.symbols["HERO"] = 4;
  vorlax::TiledConvertResult result = vorlax::ConvertTiledMap(*read.map, options, files);
  if (!result.conversion) {
    Check(!result.error.empty());
    return;
  }
  std::vector<uint8_t> pie = vorlax::WritePieFile(result.conversion->pie);
  Check(vorlax::ParsePieFile(pie).file.has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vorlax::TiledFileReader files = [](const std::string& path, std::vector<uint8_t>& bytes) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) return false;
    bytes = SheetPng();
    return true;
  };
  Convert(vorlax::ReadTmx(text, "fuzz.tmx", files), files);
  Convert(vorlax::ReadTmj(text, "fuzz.tmj", files), files);
  return 0;
}
