// The records a preload thread works with. Private to the asset manager.
#pragma once
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "assets/asset_manager.h"

namespace vorlax {

struct AssetManager::PreloadJob {
  Thread thread;
  std::atomic<bool> finished{false};
};

// Everything a preload thread touches besides its asset's bytes and the
// outstanding count; owned by the thread.
struct AssetManager::PreloadWork {
  LoadedAsset* asset = nullptr;
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  FileStream reader;
  std::shared_ptr<const SubstitutionTable> table;  // null for loose files
  // Copies for the log line: once the asset is ready the main thread may
  // evict it, so the thread must not read it any more.
  AssetId id = 0;
  std::optional<std::string> symbol;
  PreloadJob* job = nullptr;
};

}  // namespace vorlax
