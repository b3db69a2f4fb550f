// Tile assets for the tile map tests: solid-colour PNG files known to an
// asset manager through "Assets.def", with an error sink for the fatal
// reports a missing or broken tile makes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "graphics/image_test_support.h"
#include "messages/messages.h"
#include "support/error_sink.h"
#include "support/temp_folder.h"

namespace vorlax::testing {

// RGB565 of the pure colours the tiles use.
inline constexpr Rgb565 kRed565 = 0xF800;
inline constexpr Rgb565 kGreen565 = 0x07E0;
inline constexpr Rgb565 kBlue565 = 0x001F;
inline constexpr Rgb565 kWhite565 = 0xFFFF;

inline std::vector<uint8_t> SolidPng(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  TestPng png;
  png.width = width;
  png.height = height;
  for (uint32_t i = 0; i < width * height; ++i) png.samples.insert(png.samples.end(), {r, g, b, 255});
  return EncodeTestPng(png);
}

// Tile assets 1 red, 2 green, 3 blue, 4 white (tile × tile pixels each) and
// 5, a PNG asset whose bytes are not a PNG, and 6, an opaque picture
// whose every pixel differs. Ids from 90 up are not catalogued.
class TileAssets {
 public:
  explicit TileAssets(uint32_t tile = 4) {
    Messages::Instance().Reset();
    Messages::Instance().sink = &sink;
    std::string definitions;
    auto add = [&](int id, const std::string& name, const std::vector<uint8_t>& bytes) {
      folder_.Write(name, std::string(bytes.begin(), bytes.end()));
      definitions += "#define T" + std::to_string(id) + " (SAssetID)(" + std::to_string(id) + ") // LUMP_PNG " +
                     (folder_ / name) + "\n";
    };
    add(1, "red.png", SolidPng(tile, tile, 255, 0, 0));
    add(2, "green.png", SolidPng(tile, tile, 0, 255, 0));
    add(3, "blue.png", SolidPng(tile, tile, 0, 0, 255));
    add(4, "white.png", SolidPng(tile, tile, 255, 255, 255));
    add(5, "broken.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
    TestPng pattern;
    pattern.width = tile;
    pattern.height = tile;
    for (uint32_t i = 0; i < tile * tile; ++i)
      pattern.samples.insert(pattern.samples.end(), {static_cast<uint16_t>(i * 37 % 256), static_cast<uint16_t>(i * 11 % 256), 200, 255});
    add(6, "pattern.png", EncodeTestPng(pattern));
    folder_.Write("Assets.def", definitions);
    manager.SetPackMode(false);
    loaded = manager.LoadDefinitions(folder_ / "Assets.def") == 0;
  }
  ~TileAssets() { Messages::Instance().Reset(); }
  TileAssets(const TileAssets&) = delete;
  TileAssets& operator=(const TileAssets&) = delete;

  // Catalogues one more asset of lump type `lump` ("LUMP_PIE", ...).
  bool Add(int id, const std::string& name, const std::string& lump, const std::vector<uint8_t>& bytes) {
    folder_.Write(name, std::string(bytes.begin(), bytes.end()));
    const std::string definitions = name + ".def";
    folder_.Write(definitions, "#define A" + std::to_string(id) + " (SAssetID)(" + std::to_string(id) + ") // " +
                                   lump + " " + (folder_ / name) + "\n");
    return manager.LoadDefinitions(folder_ / definitions) == 0;
  }

  // The asset's use count; -1 when it is not loaded.
  int32_t UseCount(AssetId id) {
    for (LoadedAsset* asset = manager.NextLoadedAsset(true); asset; asset = manager.NextLoadedAsset(false)) {
      if (asset->id == id) return asset->use_count;
    }
    return -1;
  }

  ErrorSink sink;
  AssetManager manager;
  bool loaded = false;

 private:
  TempFolder folder_;
};

}  // namespace vorlax::testing
