// The sprites by id: a chained hash table of a fixed 128 buckets that owns
// the sprites. Ids come from one counter and are never reused.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/sprite.h"

namespace vorlax {

inline constexpr int32_t kFirstSpriteId = 20000001;
inline constexpr uint32_t kSpriteTableBuckets = 128;

// Thomas Wang's 32-bit integer hash.
uint32_t SpriteIdHash(uint32_t id);

class SpriteTable {
 public:
  SpriteTable() = default;
  SpriteTable(const SpriteTable&) = delete;
  SpriteTable& operator=(const SpriteTable&) = delete;
  ~SpriteTable() { Clear(); }

  // A new sprite with the defaults and the next id, owned by the table.
  Sprite& Create();
  // Null when no sprite has this id.
  Sprite* Find(int32_t id) const;
  // Frees the sprite; false when no sprite has this id.
  bool Destroy(int32_t id);
  // Bucket by bucket, newest first within a bucket. `visit` must not create
  // or destroy sprites.
  void ForEach(const std::function<void(Sprite&)>& visit) const;
  // Frees every sprite; the id counter carries on.
  void Clear();
  int32_t size() const { return count_; }

 private:
  struct Node {
    int32_t id;
    uint32_t hash;
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<Node> next;
  };

  std::array<std::unique_ptr<Node>, kSpriteTableBuckets> buckets_{};
  int32_t last_id_ = kFirstSpriteId - 1;
  int32_t count_ = 0;
};

}  // namespace vorlax
