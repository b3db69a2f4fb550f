// An asset in memory: its descrambled bytes, the counts that keep it
// cached, and an optional decoded form attached by the consumer that
// decoded it (a sprite source, a tile picture).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "assets/lump_type.h"

namespace vorlax {

// Base of every decoded form kept with an asset; destroyed with the asset
// unless attached as not owned.
class DecodedForm {
 public:
  virtual ~DecodedForm() = default;
};

enum class AssetState : int {
  kPreloading = 0,  // a preload thread is still filling the bytes
  kReady = 1,
  kFailed = 2,      // the preload read less than the size: never handed out
};

class LoadedAsset {
 public:
  LoadedAsset() = default;
  ~LoadedAsset();
  LoadedAsset(const LoadedAsset&) = delete;
  LoadedAsset& operator=(const LoadedAsset&) = delete;

  const uint8_t* bytes() const { return data.get(); }

  // The only handover between a preload thread and the main thread: the
  // bytes may be read once this says ready.
  bool IsReady() const { return state.load(std::memory_order_acquire) == AssetState::kReady; }
  bool IsPreloading() const { return state.load(std::memory_order_acquire) == AssetState::kPreloading; }
  // Ready (or failed) and held by nobody.
  bool IsRemovable() const { return use_count == 0 && lock_count == 0 && !IsPreloading(); }
  int64_t CachedBytes() const { return static_cast<int64_t>(size) + extra_size; }

  AssetId id = 0;
  int32_t type = kLumpOther;
  uint32_t size = 0;
  int64_t extra_size = 0;  // memory of the decoded form, counted against the budget
  std::unique_ptr<uint8_t[]> data;
  std::unique_ptr<DecodedForm> decoded;
  bool data_not_owned = false;     // a consumer took the bytes over
  bool decoded_not_owned = false;  // the decoded form belongs to someone else
  int32_t use_count = 0;           // engine objects using the bytes
  int32_t lock_count = 0;          // scripts' locks
  std::string file_name;
  std::optional<std::string> symbol;
  std::atomic<AssetState> state{AssetState::kReady};
};

}  // namespace vorlax
