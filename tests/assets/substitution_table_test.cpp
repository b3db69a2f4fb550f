/*
 * Tests the byte substitution used on pack payloads: the generator and key hash that seed a table,
 * the forward and inverse permutations built from a key, in-place and out-of-place descrambling on
 * each selectable processor path, reading a descrambled payload from a stream, choosing and naming
 * paths, and deriving a key from a pack file name. DescramblePathTest runs its bodies once per
 * path. It skips paths the processor lacks and forces the automatic choice back afterwards,
 * because the forced path is shared state that later tests would otherwise inherit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "assets/payload_reader.h"
#include "assets/substitution_table.h"
#include "platform/file_stream.h"

namespace vorlax {
namespace {

// Each Next applies state * 25173 + 13849 modulo 2^16 and then returns the state. Seed 0 gives
// 13849 and seed 1 gives 25173 + 13849; the second call steps from 13849.
TEST(ScrambleGeneratorTest, StepsBeforeReturningWithTheFixedConstants) {
  ScrambleGenerator generator(0);
  EXPECT_EQ(generator.Next(), 13849);
  EXPECT_EQ(generator.Next(), static_cast<uint16_t>(13849u * 25173u + 13849u));
  ScrambleGenerator other(1);
  EXPECT_EQ(other.Next(), static_cast<uint16_t>(25173u + 13849u));
}

// Each lower-cased byte c at position i adds c plus c shifted left by i modulo 16. This makes
// "GAME" hash like "game" and the empty key hash to 0.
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
  // However the int sum wraps, the returned hash must not be negative.
  EXPECT_GE(KeyHash(key), 0);
}

// The forward table must map to 256 distinct values, the inverse must undo it, and more than 200
// of the 256 bytes must move, so a table from "game" that is close to the identity fails.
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

// The lengths straddle the 8-byte and 64-byte steps. Scramble must map each byte through forward,
// and Descramble must restore the original.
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

// Runs the test body on one mapping path and goes back to the processor's
// choice afterwards, whatever the outcome.
class DescramblePathTest : public ::testing::TestWithParam<DescramblePath> {
 protected:
  void SetUp() override {
    // A skip in SetUp leaves the body unrun, while TearDown still resets the path.
    if (!DescramblePathAvailable(GetParam())) {
      GTEST_SKIP() << "this processor has no " << DescramblePathName(GetParam()) << " path";
    }
    ASSERT_TRUE(ForceDescramblePath(GetParam()));
    ASSERT_EQ(ActiveDescramblePath(), GetParam());
  }
  void TearDown() override { ForceDescramblePath(DescramblePath::kAuto); }

  // Tables from keys, one of them without its table of pairs, and ones whose
  // slices of 16 entries are easy to mix up unnoticed: the identity, the
  // reversal and a permutation of every byte, the last also with its pairs.
  static std::vector<SubstitutionTable> Tables() {
    // Yields six tables: "game"; "other" with its pairs cleared; the identity, the reversal and a
    // shuffle, all built by hand; and a copy of the shuffle whose pairs are built below.
    SubstitutionTable without_pairs = MakeSubstitutionTable("other");
    without_pairs.inverse_pairs.clear();
    std::vector<SubstitutionTable> tables = {MakeSubstitutionTable("game"), without_pairs};
    std::vector<uint8_t> order(256);
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<uint8_t>> orders = {order, std::vector<uint8_t>(order.rbegin(), order.rend())};
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    orders.push_back(order);
    for (const std::vector<uint8_t>& forward : orders) {
      SubstitutionTable table;
      for (int b = 0; b < 256; ++b) {
        table.forward[b] = forward[b];
        table.inverse[forward[b]] = static_cast<uint8_t>(b);
      }
      tables.push_back(table);
    }
    // Only this last copy gets BuildInversePairs, so Tables().back() is the shuffled table with
    // pairs.
    tables.push_back(tables.back());
    BuildInversePairs(tables.back());
    return tables;
  }
};

// Random bytes surround the mapped range. Starts of 1, 3 and 31 unalign it, the 40-byte margin
// catches writes past its end, and the bytes before start catch writes before it. The lengths fall
// on and either side of multiples of 16, 32 and 64, so every path runs its whole-vector loop and
// its tail. Descramble and then Scramble must give back the original buffer exactly.
TEST_P(DescramblePathTest, EveryByteIsLookedUpInPlaceAndNothingAroundIsTouched) {
  constexpr size_t kMargin = 40;
  const size_t lengths[] = {0,   1,   2,   7,   15,  16,  17,  31,  32,  33,  47,  63,  64,  65,  95,
                            127, 128, 129, 255, 256, 319, 320, 321, 383, 384, 385, 703, 767, 4099};
  std::mt19937 random(GetParam() == DescramblePath::kScalar ? 1 : 2);
  for (const SubstitutionTable& table : Tables()) {
    for (size_t length : lengths) {
      for (size_t start : {0u, 1u, 3u, 31u}) {
        std::vector<uint8_t> buffer(start + length + kMargin);
        for (uint8_t& b : buffer) b = static_cast<uint8_t>(random());
        const std::vector<uint8_t> original = buffer;
        std::vector<uint8_t> expected = original;
        for (size_t i = start; i < start + length; ++i) expected[i] = table.inverse[original[i]];

        Descramble(table, buffer.data() + start, length);
        ASSERT_EQ(buffer, expected) << "length " << length << " from " << start;
        Scramble(table, buffer.data() + start, length);
        ASSERT_EQ(buffer, original) << "length " << length << " from " << start;
      }
    }
  }
}

TEST_P(DescramblePathTest, DescramblingIntoAnotherBlockFillsItWholeAtAnyAlignment) {
  // The other block is written past the cache in whole lines after a head
  // of single bytes: every start within a line and lengths around the steps,
  // with and without the table of pairs.
  const std::vector<SubstitutionTable> tables = Tables();
  std::mt19937 random(11);
  // Only the keyed "game" table and the "other" table with cleared pairs are used, so the path is
  // exercised with and without pairs.
  for (const SubstitutionTable* table : {&tables[0], &tables[1]}) {
    for (size_t length : {0u, 1u, 40u, 63u, 64u, 65u, 319u, 320u, 321u, 383u, 384u, 385u, 703u, 65536u + 17u}) {
      std::vector<uint8_t> from(length);
      for (uint8_t& b : from) b = static_cast<uint8_t>(random());
      for (size_t start : {0u, 1u, 8u, 31u, 33u, 63u}) {
        std::vector<uint8_t> to(64 + length + 64, 0x5A);
        // This is the first 64-byte boundary strictly after to.data(): an address 30 past a
        // boundary moves 34 bytes, and an aligned one moves a full 64. The offset is then at most
        // 127 of the 128 spare bytes, so at least one 0x5A guard byte remains after the range.
        uint8_t* aligned = to.data() + (64 - reinterpret_cast<uintptr_t>(to.data()) % 64);
        size_t offset = static_cast<size_t>(aligned - to.data()) + start;
        DescrambleInto(*table, from.data(), to.data() + offset, length);
        for (size_t i = 0; i < to.size(); ++i) {
          bool inside = i >= offset && i < offset + length;
          uint8_t expected = inside ? table->inverse[from[i - offset]] : 0x5A;
          ASSERT_EQ(to[i], expected) << "length " << length << " start " << start << " at " << i
                                     << (table->inverse_pairs.empty() ? " without pairs" : "");
        }
      }
    }
  }
}

// Tables().back() is the shuffled table with pairs. The destination starts one byte into its
// buffer, so it is unaligned, and the 0xA5 bytes at both ends must survive.
TEST_P(DescramblePathTest, ReadingDescramblesAcrossBlocksIntoAnUnalignedBuffer) {
  SubstitutionTable table = Tables().back();
  std::mt19937 random(3);
  // Lengths around the reader's staging block.
  for (size_t length : {33ul, kPayloadBlockBytes, kPayloadBlockBytes + 1, 3 * kPayloadBlockBytes + 45}) {
    std::vector<uint8_t> stored(length);
    for (uint8_t& b : stored) b = static_cast<uint8_t>(random());
    FileStream stream;
    ASSERT_TRUE(stream.OpenMemory(stored.data(), static_cast<int64_t>(length), kModeRead));
    std::vector<uint8_t> buffer(length + 2, 0xA5);
    ASSERT_TRUE(ReadDescrambled(stream, buffer.data() + 1, length, &table));
    for (size_t i = 0; i < length; ++i) ASSERT_EQ(buffer[i + 1], table.inverse[stored[i]]) << length << " " << i;
    EXPECT_EQ(buffer.front(), 0xA5);
    EXPECT_EQ(buffer.back(), 0xA5);
    // One byte more than the stream holds is a short read.
    ASSERT_EQ(stream.Seek(0, SeekOrigin::kStart), 0);
    std::vector<uint8_t> longer(length + 1);
    EXPECT_FALSE(ReadDescrambled(stream, longer.data(), length + 1, &table));
  }
}

// One run per concrete path, named by DescramblePathName; kAuto is not a path of its own.
INSTANTIATE_TEST_SUITE_P(Paths, DescramblePathTest,
                         ::testing::Values(DescramblePath::kScalar, DescramblePath::kAvx2,
                                           DescramblePath::kAvx512Bw, DescramblePath::kAvx512Vbmi),
                         [](const ::testing::TestParamInfo<DescramblePath>& info) {
                           return std::string(DescramblePathName(info.param));
                         });

TEST(DescramblePathChoiceTest, ForcingAPathTheProcessorLacksChangesNothing) {
  for (DescramblePath path : {DescramblePath::kAvx2, DescramblePath::kAvx512Bw, DescramblePath::kAvx512Vbmi,
                              DescramblePath::kScalar}) {
    // Resetting to scalar before each attempt shows that a refused force leaves the active path
    // unchanged, because scalar is still active afterwards.
    ASSERT_TRUE(ForceDescramblePath(DescramblePath::kScalar));
    EXPECT_EQ(ForceDescramblePath(path), DescramblePathAvailable(path)) << DescramblePathName(path);
    EXPECT_EQ(ActiveDescramblePath(), DescramblePathAvailable(path) ? path : DescramblePath::kScalar);
  }
  // Automatic choice must resolve to a concrete, available path: the highest available of VBMI, BW
  // and AVX2. When none of these is available, no path is expected.
  ASSERT_TRUE(ForceDescramblePath(DescramblePath::kAuto));
  DescramblePath chosen = ActiveDescramblePath();
  EXPECT_NE(chosen, DescramblePath::kAuto);
  EXPECT_TRUE(DescramblePathAvailable(chosen));
  // The processor's choice is the fastest it has.
  if (DescramblePathAvailable(DescramblePath::kAvx512Vbmi)) {
    EXPECT_EQ(chosen, DescramblePath::kAvx512Vbmi);
  } else if (DescramblePathAvailable(DescramblePath::kAvx512Bw)) {
    EXPECT_EQ(chosen, DescramblePath::kAvx512Bw);
  } else if (DescramblePathAvailable(DescramblePath::kAvx2)) {
    EXPECT_EQ(chosen, DescramblePath::kAvx2);
  }
}

// Every name, including kAuto's, must parse back to its path. Matching is case-sensitive, as
// "AVX2" fails, and a failed parse leaves the output untouched.
TEST(DescramblePathChoiceTest, NamesParseBackToTheirPaths) {
  for (DescramblePath path :
       {DescramblePath::kAuto, DescramblePath::kScalar, DescramblePath::kAvx2, DescramblePath::kAvx512Bw,
        DescramblePath::kAvx512Vbmi}) {
    DescramblePath parsed = DescramblePath::kAuto;
    EXPECT_TRUE(ParseDescramblePath(DescramblePathName(path), parsed)) << DescramblePathName(path);
    EXPECT_EQ(parsed, path);
  }
  DescramblePath unchanged = DescramblePath::kAvx2;
  for (const char* name : {"", "AVX2", "sse", "avx"}) EXPECT_FALSE(ParseDescramblePath(name, unchanged)) << name;
  EXPECT_EQ(unchanged, DescramblePath::kAvx2);
}

// Anything up to the last slash or backslash is dropped, then everything from the first minus. So
// "game-a-b.tb" gives "game", "my.game-2.tb" keeps its inner dot, a name without a minus stays
// whole, and "-000000.tb" gives an empty key.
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
