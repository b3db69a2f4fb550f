/*
 * Owns the sprites in a fixed array of singly linked chains, where the bucket is SpriteIdHash of
 * the id modulo kSpriteTableBuckets. Create pushes each node onto the front of its chain, so
 * ForEach visits the newest first within a bucket. Find and Destroy walk one chain and compare the
 * stored hash before the id.
 */
#include "graphics/sprite_table.h"

namespace vorlax {

uint32_t SpriteIdHash(uint32_t id) {
  uint32_t h = ~(id * 0x7FFFu);
  h ^= h >> 10;
  h *= 9u;
  h ^= h >> 6;
  h += ~(h << 11);
  h ^= h >> 16;
  return h;
}

Sprite& SpriteTable::Create() {
  auto node = std::make_unique<Node>();
  // The counter only grows, so ids are not reused; the first id is kFirstSpriteId.
  node->id = ++last_id_;
  node->hash = SpriteIdHash(static_cast<uint32_t>(node->id));
  node->sprite = std::make_unique<Sprite>();
  node->sprite->id = node->id;
  // The reference is taken before the node is moved into its bucket, since node is empty after the
  // move.
  Sprite& sprite = *node->sprite;
  std::unique_ptr<Node>& head = buckets_[node->hash % kSpriteTableBuckets];
  node->next = std::move(head);
  head = std::move(node);
  ++count_;
  return sprite;
}

Sprite* SpriteTable::Find(int32_t id) const {
  uint32_t hash = SpriteIdHash(static_cast<uint32_t>(id));
  for (const Node* node = buckets_[hash % kSpriteTableBuckets].get(); node; node = node->next.get()) {
    if (node->hash == hash && node->id == id) return node->sprite.get();
  }
  return nullptr;
}

bool SpriteTable::Destroy(int32_t id) {
  uint32_t hash = SpriteIdHash(static_cast<uint32_t>(id));
  // Walking by a pointer to the owning link unlinks the head and inner nodes the same way.
  for (std::unique_ptr<Node>* link = &buckets_[hash % kSpriteTableBuckets]; *link; link = &(*link)->next) {
    if ((*link)->hash == hash && (*link)->id == id) {
      std::unique_ptr<Node> gone = std::move(*link);
      *link = std::move(gone->next);
      --count_;
      return true;
    }
  }
  return false;
}

void SpriteTable::ForEach(const std::function<void(Sprite&)>& visit) const {
  for (const std::unique_ptr<Node>& head : buckets_) {
    for (const Node* node = head.get(); node; node = node->next.get()) visit(*node->sprite);
  }
}

void SpriteTable::Clear() {
  for (std::unique_ptr<Node>& head : buckets_) {
    // Unlinked one by one so that a long chain is not freed recursively.
    while (head) head = std::move(head->next);
  }
  count_ = 0;
}

}  // namespace vorlax
