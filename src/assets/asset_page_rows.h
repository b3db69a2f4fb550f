// The data of the debugger's assets page: one row per cached asset, in the
// cache's list order (assets still preloading included).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"

namespace vorlax {

struct AssetPageRow {
  std::optional<std::string> symbol;
  AssetId id = 0;
  uint32_t size = 0;
  // The decoded form's memory, when one is attached.
  bool has_decoded_form = false;
  int64_t extra_size = 0;
  int32_t type = kLumpOther;
  int32_t use_count = 0;
  int32_t lock_count = 0;
};

std::vector<AssetPageRow> AssetPageRows(AssetManager& assets);

}  // namespace vorlax
