#include "graphics/sprite_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlax {
namespace {

// The hash written out step by step in 64-bit arithmetic, cut to 32 bits
// after every step.
uint32_t WangHash(uint64_t k) {
  constexpr uint64_t kMask = 0xFFFFFFFFu;
  uint64_t h = ~(k * 0x7FFF) & kMask;
  h = (h ^ (h >> 10)) & kMask;
  h = (h * 9) & kMask;
  h = (h ^ (h >> 6)) & kMask;
  h = (h + (~(h << 11) & kMask)) & kMask;
  h = (h ^ (h >> 16)) & kMask;
  return static_cast<uint32_t>(h);
}

TEST(SpriteIdHash, MatchesTheSteps) {
  // By hand: ~0 = FFFFFFFF; ^>>10 = FFC00000; x9 = FDC00000; ^>>6 = FE370000;
  // + ~(<<11) = FE370000 + 47FFFFFF = 4636FFFF; ^>>16 = 4636B9C9.
  EXPECT_EQ(SpriteIdHash(0), 0x4636B9C9u);
  EXPECT_EQ(SpriteIdHash(0) % kSpriteTableBuckets, 73u);
  for (uint32_t id : {1u, 20000001u, 20000002u, 20000006u, 20000008u, 0xFFFFFFFFu, 0x80000000u})
    EXPECT_EQ(SpriteIdHash(id), WangHash(id)) << id;
  // Buckets of the first ids: 88, 27, 78, 123, 56, 13, 117, 13, 14, 77.
  const uint32_t buckets[] = {88, 27, 78, 123, 56, 13, 117, 13, 14, 77};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(SpriteIdHash(20000001u + i) % 128, buckets[i]) << i;
}

TEST(SpriteTable, IdsCountUpFromTwentyMillionAndOne) {
  SpriteTable table;
  Sprite& first = table.Create();
  Sprite& second = table.Create();
  EXPECT_EQ(first.id, 20000001);
  EXPECT_EQ(second.id, 20000002);
  EXPECT_EQ(table.Find(20000001), &first);
  EXPECT_EQ(table.Find(20000002), &second);
  EXPECT_EQ(table.Find(20000003), nullptr);
  EXPECT_EQ(table.Find(0), nullptr);
  EXPECT_EQ(table.size(), 2);

  // Destroyed ids are not given out again, even after Clear.
  EXPECT_TRUE(table.Destroy(20000002));
  EXPECT_FALSE(table.Destroy(20000002));
  EXPECT_EQ(table.Find(20000002), nullptr);
  EXPECT_EQ(table.Create().id, 20000003);
  table.Clear();
  EXPECT_EQ(table.size(), 0);
  EXPECT_EQ(table.Find(20000001), nullptr);
  EXPECT_EQ(table.Create().id, 20000004);
}

std::vector<int32_t> Order(const SpriteTable& table) {
  std::vector<int32_t> ids;
  table.ForEach([&](Sprite& sprite) { ids.push_back(sprite.id); });
  return ids;
}

TEST(SpriteTable, IteratesBucketByBucketNewestFirst) {
  SpriteTable table;
  for (int i = 0; i < 10; ++i) table.Create();
  // Buckets 13 (..08 then ..06, the newer first), 14, 27, 56, 77, 78, 88, 117, 123.
  EXPECT_EQ(Order(table), (std::vector<int32_t>{20000008, 20000006, 20000009, 20000002, 20000005, 20000010,
                                                20000003, 20000001, 20000007, 20000004}));

  // Taking either node out of the shared bucket leaves the other findable.
  EXPECT_TRUE(table.Destroy(20000008));
  EXPECT_NE(table.Find(20000006), nullptr);
  table.Create();  // 20000011
  EXPECT_TRUE(table.Destroy(20000006));
  EXPECT_EQ(table.Find(20000006), nullptr);
  EXPECT_EQ(table.Find(20000011)->id, 20000011);
  EXPECT_EQ(table.size(), 9);
}

TEST(SpriteTable, ManySpritesAllFound) {
  SpriteTable table;
  std::vector<Sprite*> made;
  for (int i = 0; i < 1000; ++i) made.push_back(&table.Create());
  for (int i = 0; i < 1000; i += 2) EXPECT_TRUE(table.Destroy(20000001 + i));
  for (int i = 0; i < 1000; ++i) {
    Sprite* found = table.Find(20000001 + i);
    EXPECT_EQ(found, i % 2 ? made[static_cast<size_t>(i)] : nullptr) << i;
  }
  EXPECT_EQ(Order(table).size(), 500u);
}

}  // namespace
}  // namespace vorlax
