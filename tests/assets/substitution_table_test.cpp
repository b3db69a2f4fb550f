#include <gtest/gtest.h>

#include <cstring>

#include <set>

#include "assets/substitution_table.h"

namespace vorlax {
namespace {

TEST(ScrambleGeneratorTest, StepsBeforeReturningWithTheFixedConstants) {
  ScrambleGenerator generator(0);
  EXPECT_EQ(generator.Next(), 13849);
  EXPECT_EQ(generator.Next(), static_cast<uint16_t>(13849u * 25173u + 13849u));
  ScrambleGenerator other(1);
  EXPECT_EQ(other.Next(), static_cast<uint16_t>(25173u + 13849u));
}

TEST(KeyHashTest, AddsEachByteAndItsShiftLowerCased) {
  // g a m e: (103 + 103) + (97 + 194) + (109 + 436) + (101 + 808)
  EXPECT_EQ(KeyHash("game"), 1951);
  EXPECT_EQ(KeyHash("GAME"), 1951);
  EXPECT_EQ(KeyHash(""), 0);
  // The shift wraps every 16 positions: position 16 adds c + c again.
  EXPECT_EQ(KeyHash(std::string(17, 'a')) - KeyHash(std::string(16, 'a')), 97 + 97);
}

TEST(KeyHashTest, NegativeHashesAreNegated) {
  // 0xFF << 15 at position 15, enough of them to wrap past 2^31.
  std::string key;
  for (int i = 0; i < 16 * 300; ++i) key.push_back(static_cast<char>(0xFF));
  EXPECT_GE(KeyHash(key), 0);
}

TEST(SubstitutionTableTest, InverseUndoesThePermutation) {
  SubstitutionTable table = MakeSubstitutionTable("game");
  std::set<int> seen;
  for (int b = 0; b < 256; ++b) {
    seen.insert(table.forward[b]);
    EXPECT_EQ(table.inverse[table.forward[b]], b);
  }
  EXPECT_EQ(seen.size(), 256u);
  int moved = 0;
  for (int b = 0; b < 256; ++b) moved += table.forward[b] != b;
  EXPECT_GT(moved, 200);
}

TEST(SubstitutionTableTest, LetterCaseOfTheKeyDoesNotMatter) {
  SubstitutionTable upper = MakeSubstitutionTable("Game");
  SubstitutionTable lower = MakeSubstitutionTable("game");
  EXPECT_EQ(0, std::memcmp(upper.inverse, lower.inverse, 256));
  SubstitutionTable other = MakeSubstitutionTable("other");
  EXPECT_NE(0, std::memcmp(other.inverse, lower.inverse, 256));
}

TEST(SubstitutionTableTest, ScrambleAndDescrambleRoundTripAnyLength) {
  SubstitutionTable table = MakeSubstitutionTable("game");
  for (size_t length : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u, 1000u, 4099u}) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> copy = bytes;
    Scramble(table, copy.data(), copy.size());
    for (size_t i = 0; i < length; ++i) ASSERT_EQ(copy[i], table.forward[bytes[i]]) << length << " " << i;
    Descramble(table, copy.data(), copy.size());
    EXPECT_EQ(copy, bytes) << length;
  }
}

TEST(KeyFromNameTest, DropsFolderExtensionAndEverythingFromTheFirstMinus) {
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {
      {"game-000000.tb", "game"}, {"dir\\game-000001.tb", "game"}, {"a/b/game-000001.tb", "game"},
      {"game-x", "game"},         {"other", "other"},              {"-000000.tb", ""},
      {"my.game-2.tb", "my.game"}, {"game-a-b.tb", "game"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace vorlax
