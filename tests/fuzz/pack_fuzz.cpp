// fuzz-links: vorlax_assets
// Pack scanning and loading on arbitrary bytes: the input is written to a
// pack file once per run, scanned, and every catalogued asset is loaded
// synchronously and through a preload.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/asset_manager.h"
#include "assets/pack_scan.h"
#include "support/temp_folder.h"

namespace {

// One pack file for the whole run, in a folder removed when the run ends.
const std::string& PackPath() {
  static const vorlax::testing::TempFolder folder("vorlax-pack-fuzz");
  static const std::string path = folder / "fuzz-000000.tb";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file(PackPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  vorlax::AssetManager manager;
  manager.SetBudget(1 << 20);
  manager.ScanPack(PackPath(), 0);
  size_t entries = manager.catalogue().size();
  for (size_t i = 0; i < entries && i < 64; ++i) {
    const vorlax::AssetEntry& entry = manager.catalogue().entries()[i];
    vorlax::LoadedAsset* asset = manager.Get(entry.id);
    if (asset && asset->size > 0) {
      // Touch both ends: a wrong size would be caught by the address checks.
      volatile uint8_t first = asset->bytes()[0];
      volatile uint8_t last = asset->bytes()[asset->size - 1];
      static_cast<void>(first);
      static_cast<void>(last);
    }
  }
  manager.Evict(0);
  for (size_t i = 0; i < entries && i < 4; ++i) manager.Preload(manager.catalogue().entries()[i].id);
  manager.JoinPreloads();
  for (size_t i = 0; i < entries && i < 4; ++i) manager.Get(manager.catalogue().entries()[i].id);
  vorlax::ReadOneAsset(PackPath(), 0, 1);
  return 0;
}
