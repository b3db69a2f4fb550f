// Sound objects: small handles that remember one asset and serve as their
// own key, so that a script can restart "its" sound and stop only that one.
// Handles count up from 30,000,000 and are never reused.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

#include "assets/lump_type.h"

namespace vorlax {

class SoundObjects {
 public:
  static constexpr int32_t kFirstHandle = 30000000;

  // A new object with asset 0.
  int32_t Create();
  // Frees the object; false when there is none. Its sounds are the
  // caller's to stop (SoundSystem::StopSounds with the handle).
  bool Delete(int32_t handle);
  // False (nothing changes) for a missing handle.
  bool SetAsset(int32_t handle, AssetId asset);
  // The object's asset; none for a missing handle.
  std::optional<AssetId> AssetOf(int32_t handle) const;
  size_t size() const { return objects_.size(); }

 private:
  std::map<int32_t, AssetId> objects_;
  int32_t next_ = kFirstHandle;
};

}  // namespace vorlax
