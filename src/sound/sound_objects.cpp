/*
 * Keeps the objects in a map from handle to asset. Create hands out the counter's next value, and
 * the other calls look the handle up and fail on a missing one.
 */
#include "sound/sound_objects.h"

namespace vorlax {

int32_t SoundObjects::Create() {
  int32_t handle = next_++;
  objects_[handle] = 0;
  return handle;
}

bool SoundObjects::Delete(int32_t handle) { return objects_.erase(handle) > 0; }

bool SoundObjects::SetAsset(int32_t handle, AssetId asset) {
  auto found = objects_.find(handle);
  if (found == objects_.end()) return false;
  found->second = asset;
  return true;
}

std::optional<AssetId> SoundObjects::AssetOf(int32_t handle) const {
  auto found = objects_.find(handle);
  if (found == objects_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vorlax
