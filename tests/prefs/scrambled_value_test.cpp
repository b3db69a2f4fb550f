/*
 * Tests scrambled storage and the handle table. ScrambleValue puts an eight-digit checksum in
 * front of an encoding of the value. UnscrambleValue checks that prefix and returns nullopt on a
 * mismatch or on too short input. In scrambled mode, PrefsDocument encodes both key names and
 * values this way, so plain and scrambled keys never see each other. PrefsTable hands out small
 * integer handles and reuses freed ones.
 */
#include "prefs/scrambled_value.h"

#include <gtest/gtest.h>

#include <string>

#include "prefs/prefs_document.h"
#include "prefs/prefs_table.h"

namespace vorlax {
namespace {

// These exact checksum values are what the scrambled values below are built on.
TEST(ScrambledValueTest, ChecksumIsTheUnreflectedCrcFromZero) {
  EXPECT_EQ(ScrambleChecksum(""), 0u);
  EXPECT_EQ(ScrambleChecksum("a"), 0xa864db20u);
  EXPECT_EQ(ScrambleChecksum("123456789"), 0x89a1897fu);
}

TEST(ScrambledValueTest, ValuesCarryTheChecksumOfTheirEncoding) {
  EXPECT_EQ(ScrambleValue("hello world"), "6a179738aGVsbG8gd29ybGQ~");
  EXPECT_EQ(ScrambleValue(""), "00000000");
  EXPECT_EQ(UnscrambleValue("6a179738aGVsbG8gd29ybGQ~"), "hello world");
  EXPECT_EQ(UnscrambleValue("6A179738aGVsbG8gd29ybGQ~"), "hello world") << "digits compare ignoring case";
  // A change to the encoded part after the checksum must be caught.
  EXPECT_EQ(UnscrambleValue("6a179738aGVsbG8gd29ybGR~"), std::nullopt) << "one character of E changed";
  EXPECT_EQ(UnscrambleValue("6a17973"), std::nullopt) << "shorter than the checksum";
  EXPECT_EQ(UnscrambleValue("00000000"), "");
  EXPECT_EQ(ScrambleKeyName("score"), "c2NvcmU~");
}

TEST(ScrambledValueTest, ReadsStopAtTheBufferSizeAndAtAZero) {
  std::string long_value(12000, 'x');
  // Unscrambling caps the result at kLongestScrambledValue characters, whatever the stored length.
  EXPECT_EQ(UnscrambleValue(ScrambleValue(long_value))->size(), kLongestScrambledValue);
  // An embedded NUL ends the unscrambled result, so "ab\0cd" comes back as "ab".
  EXPECT_EQ(UnscrambleValue(ScrambleValue(std::string("ab\0cd", 5))), "ab");
}

class ScrambledDocumentTest : public ::testing::Test {
 protected:
  // Each test starts from one plain key in [Game], so it can be told apart from scrambled keys.
  void SetUp() override { ASSERT_EQ(prefs_.LoadMemory("[Game]\nname=plain\n"), PrefsError::kOk); }
  PrefsDocument prefs_;
};

TEST_F(ScrambledDocumentTest, WrittenScrambledReadsBackOnlyScrambled) {
  prefs_.SetScrambled(true);
  ASSERT_EQ(prefs_.Set("/Game", "score", "hello world"), PrefsError::kOk);
  // Both the key name and the value are written in scrambled form, after the existing plain line.
  EXPECT_EQ(prefs_.ToText(), "[Game]\nname=plain\nc2NvcmU~=6a179738aGVsbG8gd29ybGQ~\n");
  EXPECT_EQ(prefs_.Get("/Game", "score", "none"), "hello world");
  EXPECT_EQ(prefs_.LastError(), PrefsError::kOk);
  // In scrambled mode, Get looks for the scrambled form of the name, so the plain key counts as
  // missing and sets kNoKey.
  EXPECT_EQ(prefs_.Get("/Game", "name", "none"), "none") << "plain keys are not scrambled ones";
  EXPECT_EQ(prefs_.LastError(), PrefsError::kNoKey);

  prefs_.SetScrambled(false);
  EXPECT_EQ(prefs_.Get("/Game", "score", "none"), "none");
  EXPECT_EQ(prefs_.LastError(), PrefsError::kNoKey);
  EXPECT_EQ(prefs_.Get("/Game", "name", "none"), "plain");
}

TEST_F(ScrambledDocumentTest, DamagedValuesGiveTheDefaultAndStayAsTheyAre) {
  prefs_.SetScrambled(false);
  // A value with a damaged checksum is stored under the scrambled key name by writing in plain
  // mode.
  ASSERT_EQ(prefs_.Set("/Game", "c2NvcmU~", "6a179738aGVsbG8gd29ybGR~"), PrefsError::kOk);
  prefs_.SetScrambled(true);
  EXPECT_EQ(prefs_.Get("/Game", "score", "default"), "default");
  EXPECT_EQ(prefs_.LastError(), PrefsError::kBadChecksum);
  // GetInteger also falls back to its default, and the bad line stays in the text untouched.
  EXPECT_EQ(prefs_.GetInteger("/Game", "score", 42), 42);
  EXPECT_NE(prefs_.ToText().find("6a179738aGVsbG8gd29ybGR~"), std::string::npos);
}

TEST_F(ScrambledDocumentTest, DeletingAScrambledKeyRemovesItsLine) {
  prefs_.SetScrambled(true);
  ASSERT_EQ(prefs_.Set("/Game", "score", "12"), PrefsError::kOk);
  // A null value deletes the scrambled key, and its whole line goes with it.
  ASSERT_EQ(prefs_.Set("/Game", "score", nullptr), PrefsError::kOk);
  EXPECT_EQ(prefs_.ToText(), "[Game]\nname=plain\n");
}

TEST(PrefsTableTest, HandlesReuseTheFirstEmptySlot) {
  PrefsTable table;
  // Handles start at 1 and go up.
  EXPECT_EQ(table.Create(), 1);
  EXPECT_EQ(table.Create(), 2);
  EXPECT_EQ(table.Create(), 3);
  EXPECT_TRUE(table.Delete(2));
  EXPECT_EQ(table.Check(2), PrefsHandleCheck::kEmpty);
  // 0 and values past the highest slot are kUnknown, while a freed slot inside the range is
  // kEmpty.
  EXPECT_EQ(table.Check(0), PrefsHandleCheck::kUnknown);
  EXPECT_EQ(table.Check(4), PrefsHandleCheck::kUnknown);
  EXPECT_FALSE(table.Delete(2));
  EXPECT_EQ(table.Find(2), nullptr);
  // Create reuses the lowest empty slot before growing the table.
  EXPECT_EQ(table.Create(), 2);
  EXPECT_NE(table.Find(2), nullptr);
  table.DeleteAll();
  // DeleteAll empties the slots but keeps them known.
  EXPECT_EQ(table.Check(1), PrefsHandleCheck::kEmpty);
}

}  // namespace
}  // namespace vorlax
