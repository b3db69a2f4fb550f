// Editing a PrefsDocument document in memory: paths, get and set, sections,
// raw lines, iteration, and the error code of every operation.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "prefs/prefs_document.h"
#include "prefs_test_util.h"

namespace vorlax {
namespace {

using test::DescribeTree;

// A [name line opens a nested section that a lone ] closes, while [C] heads a flat section. k sits
// at three depths, so each path case shows which section was reached.
constexpr const char* kTree = "[A\n[B\nk=ab\n]\nk=a\n]\n[C]\nk=c\n";

class PrefsEditTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(prefs_.LoadMemory(kTree), PrefsError::kOk); }
  PrefsDocument prefs_;
};

struct PathCase {
  const char* current;  // section selected first (from the root)
  const char* path;
  const char* expected;  // value of k, or nullptr when not found
};

// Slash, colon and backslash all separate names, empty segments are skipped, and names ignore
// case, as the key K does. A leading separator starts at the root and anything else at the current
// section. An empty or null path means the current section itself. The root has no k, and a
// missing section gives kNoKey.
TEST_F(PrefsEditTest, SectionPathsResolveFromRootOrCurrentSection) {
  const PathCase cases[] = {
      {"/", "A/B", "ab"},      {"/", "A:B", "ab"},     {"/", "A\\B", "ab"},   {"/", "a/b", "ab"},
      {"/", "/A/B", "ab"},     {"/", ":A", "a"},       {"/", "\\C", "c"},      {"/", "A//B/", "ab"},
      {"/C", "/A/B", "ab"},    {"/C", "A/B", nullptr}, {"/C", "A", nullptr},   {"/A", "B", "ab"},
      {"/A", "", "a"},         {"/A", nullptr, "a"},   {"/A/B", "", "ab"},     {"/A", "/C", "c"},
      {"/A", "/", nullptr},    {"/", "", nullptr},     {"/", "A/X", nullptr}, {"/", "B", nullptr},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " then " + (c.path ? c.path : "(none)"));
    ASSERT_EQ(prefs_.SelectSection(c.current), PrefsError::kOk);
    std::optional<std::string> value = prefs_.Get(c.path, "K", nullptr);
    if (c.expected) {
      EXPECT_EQ(value, c.expected);
      EXPECT_EQ(prefs_.LastError(), PrefsError::kOk);
    } else {
      EXPECT_EQ(value, std::nullopt);
      EXPECT_EQ(prefs_.LastError(), PrefsError::kNoKey);
    }
  }
}

// A missing section, a missing key and a null key each give the default with kNoKey.
TEST_F(PrefsEditTest, GetGivesTheDefaultWithErrorFour) {
  EXPECT_EQ(prefs_.Get("/C", "missing", "dflt"), "dflt");
  EXPECT_EQ(prefs_.LastError(), PrefsError::kNoKey);
  EXPECT_EQ(prefs_.Get("/Nowhere", "k", "dflt"), "dflt");
  EXPECT_EQ(prefs_.LastError(), PrefsError::kNoKey);
  EXPECT_EQ(prefs_.Get("/C", nullptr, "dflt"), "dflt");
  EXPECT_EQ(prefs_.LastError(), PrefsError::kNoKey);
  EXPECT_EQ(prefs_.Get("/C", "k", "dflt"), "c");
  EXPECT_EQ(prefs_.LastError(), PrefsError::kOk);
}

// With no root, every call fails with kNoSection and returns its default. Save is the exception:
// it returns kOk and marks nothing.
TEST(PrefsNoRootTest, EveryOperationOnADocumentWithoutRootGivesErrorThree) {
  PrefsDocument prefs;
  EXPECT_EQ(prefs.Get("A", "k", "d"), "d");
  EXPECT_EQ(prefs.LastError(), PrefsError::kNoSection);
  EXPECT_EQ(prefs.GetInteger("A", "k", 5), 5);
  EXPECT_EQ(prefs.SelectSection("A"), PrefsError::kNoSection);
  EXPECT_EQ(prefs.MakeSection("A"), PrefsError::kNoSection);
  EXPECT_EQ(prefs.DeleteSection("A"), PrefsError::kNoSection);
  EXPECT_EQ(prefs.Set("A", "k", "v"), PrefsError::kNoSection);
  EXPECT_EQ(prefs.AddRawLine("A", "x"), PrefsError::kNoSection);
  EXPECT_EQ(prefs.NextLine(), std::nullopt);
  EXPECT_EQ(prefs.LastError(), PrefsError::kNoSection);
  EXPECT_EQ(prefs.ToText(), "");
  EXPECT_EQ(prefs.LastError(), PrefsError::kNoSection);
  EXPECT_EQ(prefs.Save(), PrefsError::kOk);
  EXPECT_FALSE(prefs.IsModified());

  EXPECT_EQ(prefs.NewEmpty(), PrefsError::kOk);
  EXPECT_EQ(prefs.Set("A", "k", "v"), PrefsError::kOk);
  EXPECT_EQ(prefs.ToText(), "[A]\nk=v\n");
}

// Stored text is read like atoi, so 12abc gives 12, a word gives 0 rather than the default, and
// overflow clamps to INT_MAX. The default answers only a missing key.
TEST_F(PrefsEditTest, GetIntegerReadsDecimalText) {
  prefs_.Set("/N", "plain", "42");
  prefs_.Set("/N", "negative", "-17");
  prefs_.Set("/N", "suffix", "12abc");
  prefs_.Set("/N", "word", "abc");
  prefs_.Set("/N", "huge", "99999999999");
  EXPECT_EQ(prefs_.GetInteger("/N", "plain", 7), 42);
  EXPECT_EQ(prefs_.GetInteger("/N", "negative", 7), -17);
  EXPECT_EQ(prefs_.GetInteger("/N", "suffix", 7), 12);
  EXPECT_EQ(prefs_.GetInteger("/N", "word", 7), 0);
  EXPECT_EQ(prefs_.GetInteger("/N", "huge", 7), INT_MAX);
  EXPECT_EQ(prefs_.LastError(), PrefsError::kOk);
  EXPECT_EQ(prefs_.GetInteger("/N", "missing", -8), -8);
  EXPECT_EQ(prefs_.LastError(), PrefsError::kNoKey);
}

// Replacing a value keeps the stored spelling k even though K was set. New keys and sections are
// appended in order, and missing sections along a path are created.
TEST_F(PrefsEditTest, SetReplacesAddsAndCreatesSections) {
  EXPECT_FALSE(prefs_.IsModified());
  EXPECT_EQ(prefs_.Set("/C", "K", "new"), PrefsError::kOk);
  EXPECT_TRUE(prefs_.IsModified());
  EXPECT_EQ(prefs_.Set("/C", "extra", ""), PrefsError::kOk);
  EXPECT_EQ(prefs_.Set("/D/E", "deep", "1"), PrefsError::kOk);
  EXPECT_EQ(prefs_.SetInteger("/D", "n", -42), PrefsError::kOk);
  EXPECT_EQ(DescribeTree(*prefs_.Root()), "A{B{k=ab;}k=a;}C{k=new;extra=;}D{E{deep=1;}n=-42;}");
  // A top-level section without subsections is written as [C]. Others use the [name ... ] form
  // with two spaces per level, as E inside D shows.
  EXPECT_EQ(prefs_.ToText(), "[A\n  [B\n    k=ab\n  ]\n  k=a\n]\n[C]\nk=new\nextra=\n[D\n  [E\n    deep=1\n  ]\n  n=-42\n]\n");
}

// Only the first key matching the name in any case is removed, so the later K=3 then answers for
// k.
TEST_F(PrefsEditTest, SetWithoutValueDeletesTheFirstKeyOfThatName) {
  prefs_.LoadMemory("[S]\nk=1\nother=2\nK=3\n");
  EXPECT_EQ(prefs_.Set("/S", "k", nullptr), PrefsError::kOk);
  EXPECT_TRUE(prefs_.IsModified());
  EXPECT_EQ(DescribeTree(*prefs_.Root()), "S{other=2;K=3;}");
  EXPECT_EQ(prefs_.Get("/S", "k", ""), "3");
  EXPECT_EQ(prefs_.ToText(), "[S]\nother=2\nK=3\n");

  prefs_.LoadMemory("[S]\nk=1\n");
  // Deleting what is not there gives kNoKey and changes nothing. The LoadMemory before it also
  // cleared the modified flag.
  EXPECT_EQ(prefs_.Set("/S", "missing", nullptr), PrefsError::kNoKey);
  EXPECT_EQ(prefs_.Set("/T", "k", nullptr), PrefsError::kNoKey);
  EXPECT_EQ(prefs_.Set("/S", nullptr, "v"), PrefsError::kNoKey);
  EXPECT_EQ(DescribeTree(*prefs_.Root()), "S{k=1;}");
  EXPECT_FALSE(prefs_.IsModified());
}

struct UnstorableCase {
  const char* section;
  const char* key;
  const char* value;
};

TEST_F(PrefsEditTest, TextThatWouldNotReadBackIsRefusedAndChangesNothing) {
  // These are refused: = or a line break in a key, a line break in a value, a key that starts,
  // after blanks, with ; or with ] and a blank, and a section name holding ], = or a line break,
  // even in a later segment of a new path.
  const UnstorableCase cases[] = {
      {"/C", "a=b", "v"},   {"/C", "a\nb", "v"},  {"/C", "a\rb", "v"},  {"/C", "k", "1\n2"},
      {"/C", "k", "1\r"},   {"/C", ";k", "v"},    {"/C", "  ;k", "v"},  {"/C", "] k", "v"},
      {"/C", "]\tk", "v"},  {"/N]x", "k", "v"},   {"/N=x", "k", "v"},   {"/N\nx", "k", "v"},
      {"/N\rx", "k", "v"},  {"/New/A]", "k", "v"},
  };
  const std::string before = prefs_.ToText();
  for (const UnstorableCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key + " " + c.value);
    EXPECT_EQ(prefs_.Set(c.section, c.key, c.value), PrefsError::kUnstorableText);
    EXPECT_EQ(prefs_.LastError(), PrefsError::kUnstorableText);
  }
  EXPECT_EQ(prefs_.MakeSection("/New/A]"), PrefsError::kUnstorableText);
  EXPECT_EQ(prefs_.AddRawLine("/X\n", "text"), PrefsError::kUnstorableText);
  // A refused call creates no part of its path and leaves the modified flag clear.
  EXPECT_EQ(prefs_.ToText(), before);
  EXPECT_FALSE(prefs_.IsModified());
}

// These look like syntax but still read back: a leading [, a ; inside a section name, blanks
// around a name, ]k with no blank after the bracket, an empty key name, and brackets or = in a
// value.
TEST_F(PrefsEditTest, UnusualButStorableTextIsAccepted) {
  prefs_.NewEmpty();
  EXPECT_EQ(prefs_.Set("/[S", "[k", "a=b"), PrefsError::kOk);
  EXPECT_EQ(prefs_.Set("/S;x", "]k", "[v]"), PrefsError::kOk);
  EXPECT_EQ(prefs_.Set("/ sp ", "", "empty name"), PrefsError::kOk);
  std::string text = prefs_.ToText();
  PrefsDocument again;
  ASSERT_EQ(again.LoadMemory(text), PrefsError::kOk);
  EXPECT_EQ(again.Get("/[S", "[k", ""), "a=b");
  EXPECT_EQ(again.Get("/S;x", "]k", ""), "[v]");
  EXPECT_EQ(again.Get("/ sp ", "", ""), "empty name");
}

// Only absent segments are made, new sections start empty, and making sections does not set the
// modified flag.
TEST_F(PrefsEditTest, MakeSectionCreatesTheMissingSectionsOnly) {
  EXPECT_EQ(prefs_.MakeSection("/A/B/C/D"), PrefsError::kOk);
  EXPECT_EQ(prefs_.MakeSection("/A/B"), PrefsError::kOk);
  EXPECT_EQ(prefs_.MakeSection(""), PrefsError::kOk);
  EXPECT_FALSE(prefs_.IsModified());
  EXPECT_EQ(DescribeTree(*prefs_.Root()), "A{B{k=ab;C{D{}}}k=a;}C{k=c;}");
  EXPECT_EQ(prefs_.SelectSection("/A/B/C/D"), PrefsError::kOk);
  EXPECT_EQ(prefs_.MakeSection("E"), PrefsError::kOk);
  EXPECT_EQ(prefs_.SelectSection("E"), PrefsError::kOk);
}

// Exactly kMaxSectionDepth levels are allowed. One more makes MakeSection and Set fail with
// kPathMissing, while SelectSection only finds no section.
TEST_F(PrefsEditTest, MakeSectionRefusesNestingBeyondTheLimit) {
  std::string path;
  for (int i = 0; i < kMaxSectionDepth; ++i) path += "/s";
  EXPECT_EQ(prefs_.MakeSection(path.c_str()), PrefsError::kOk);
  EXPECT_EQ(prefs_.MakeSection((path + "/t").c_str()), PrefsError::kPathMissing);
  EXPECT_EQ(prefs_.Set((path + "/t").c_str(), "k", "v"), PrefsError::kPathMissing);
  EXPECT_EQ(prefs_.SelectSection((path + "/t").c_str()), PrefsError::kNoSection);
}

TEST_F(PrefsEditTest, SelectSectionErrors) {
  EXPECT_EQ(prefs_.SelectSection("/A/B"), PrefsError::kOk);
  EXPECT_EQ(prefs_.SelectSection("Missing"), PrefsError::kNoSection);
  // The current section stays when the selection fails.
  EXPECT_EQ(prefs_.Get(nullptr, "k", ""), "ab");
  EXPECT_EQ(prefs_.SelectSection("/"), PrefsError::kOk);
  EXPECT_EQ(prefs_.CurrentSection(), prefs_.Root());
}

// Deleting an ancestor of the current section moves the current section to the root. The recreated
// A goes after C.
TEST_F(PrefsEditTest, DeleteSectionFallsBackToTheRootWhenTheCurrentSectionGoes) {
  ASSERT_EQ(prefs_.SelectSection("/A/B"), PrefsError::kOk);
  EXPECT_EQ(prefs_.DeleteSection("/A"), PrefsError::kOk);
  EXPECT_TRUE(prefs_.IsModified());
  EXPECT_EQ(prefs_.CurrentSection(), prefs_.Root());
  EXPECT_EQ(prefs_.SelectSection("/A"), PrefsError::kNoSection);
  EXPECT_EQ(prefs_.Get("/A/B", "k", "gone"), "gone");
  EXPECT_EQ(DescribeTree(*prefs_.Root()), "C{k=c;}");
  // A section of the same name can be made again.
  EXPECT_EQ(prefs_.Set("/A", "k", "again"), PrefsError::kOk);
  EXPECT_EQ(prefs_.ToText(), "[C]\nk=c\n[A]\nk=again\n");
}

// Deleting a section elsewhere leaves both the current section and the line iteration where they
// were.
TEST_F(PrefsEditTest, DeleteSectionKeepsAnUnrelatedCurrentSection) {
  ASSERT_EQ(prefs_.SelectSection("/A"), PrefsError::kOk);
  EXPECT_EQ(prefs_.NextLine(), "[B");
  EXPECT_EQ(prefs_.DeleteSection("B"), PrefsError::kOk);
  EXPECT_EQ(prefs_.CurrentSection()->name, "A");
  // The iteration goes on where it was.
  EXPECT_EQ(prefs_.NextLine(), "k=a");
  EXPECT_EQ(prefs_.DeleteSection("/C"), PrefsError::kOk);
  EXPECT_EQ(prefs_.CurrentSection()->name, "A");
}

TEST_F(PrefsEditTest, DeleteSectionErrors) {
  EXPECT_EQ(prefs_.DeleteSection("/Missing"), PrefsError::kNoSection);
  // The root cannot be deleted, either by / or by an empty path, which names the current section,
  // here the root.
  EXPECT_EQ(prefs_.DeleteSection("/"), PrefsError::kNoSection);
  EXPECT_EQ(prefs_.DeleteSection(""), PrefsError::kNoSection);
  EXPECT_FALSE(prefs_.IsModified());
  EXPECT_EQ(prefs_.DeleteSection("/C"), PrefsError::kOk);
  EXPECT_EQ(prefs_.DeleteSection("/C"), PrefsError::kNoSection);
}

// NextLine gives keys as key=value, raw lines as written, a subsection as its header and a blank
// line as empty. The deleted S still yields an empty line. After the end it keeps giving nullopt
// with kEndOfSection until SelectSection restarts it.
TEST_F(PrefsEditTest, NextLineWalksTheCurrentSectionIncludingDeletedSections) {
  prefs_.LoadMemory("k=v\n; raw = 1\n[S]\n[T\n]\n\n");
  ASSERT_EQ(prefs_.DeleteSection("/S"), PrefsError::kOk);
  ASSERT_EQ(prefs_.AddRawLine(nullptr, "; note = 3"), PrefsError::kOk);
  const char* expected[] = {"k=v", "; raw = 1", "", "[T", "", "; note = 3"};
  for (const char* line : expected) {
    EXPECT_EQ(prefs_.NextLine(), line);
    EXPECT_EQ(prefs_.LastError(), PrefsError::kOk);
  }
  EXPECT_EQ(prefs_.NextLine(), std::nullopt);
  EXPECT_EQ(prefs_.LastError(), PrefsError::kEndOfSection);
  EXPECT_EQ(prefs_.NextLine(), std::nullopt);
  // Selecting restarts the iteration.
  ASSERT_EQ(prefs_.SelectSection(""), PrefsError::kOk);
  EXPECT_EQ(prefs_.NextLine(), "k=v");
}

// Removing a key already passed does not shift the position, so the next line is still c=3.
TEST_F(PrefsEditTest, DeletingAKeyAlreadyPassedKeepsTheIterationInPlace) {
  prefs_.LoadMemory("a=1\nb=2\nc=3\n");
  EXPECT_EQ(prefs_.NextLine(), "a=1");
  EXPECT_EQ(prefs_.NextLine(), "b=2");
  EXPECT_EQ(prefs_.Set(nullptr, "a", nullptr), PrefsError::kOk);
  EXPECT_EQ(prefs_.NextLine(), "c=3");
}

// A raw line is stored as written and is not read as a key. It creates its section if missing, and
// a null line adds an empty one. None of this sets the modified flag.
TEST_F(PrefsEditTest, RawLinesAreAddedWithoutMarkingTheDocumentModified) {
  EXPECT_EQ(prefs_.AddRawLine("/C", "; note = 3"), PrefsError::kOk);
  EXPECT_EQ(prefs_.AddRawLine("/New", nullptr), PrefsError::kOk);
  EXPECT_FALSE(prefs_.IsModified());
  EXPECT_EQ(prefs_.Get("/C", "note", "none"), "none");
  EXPECT_EQ(prefs_.ToText(), "[A\n  [B\n    k=ab\n  ]\n  k=a\n]\n[C]\nk=c\n; note = 3\n[New]\n\n");
}

// NewEmpty drops the content but keeps the scrambled flag and switches the path to kMemoryPath.
// Close forgets everything, the flag included, and leaves no root.
TEST_F(PrefsEditTest, NewEmptyAndCloseKeepOrForgetTheRightThings) {
  prefs_.SetScrambled(true);
  prefs_.Set("/C", "k", "changed");
  EXPECT_EQ(prefs_.NewEmpty(), PrefsError::kOk);
  EXPECT_EQ(prefs_.ToText(), "");
  EXPECT_EQ(prefs_.Path(), PrefsDocument::kMemoryPath);
  EXPECT_TRUE(prefs_.IsFromMemory());
  EXPECT_TRUE(prefs_.IsScrambled());

  EXPECT_EQ(prefs_.Close(), PrefsError::kOk);
  EXPECT_EQ(prefs_.Root(), nullptr);
  EXPECT_EQ(prefs_.Path(), "");
  EXPECT_FALSE(prefs_.IsFromMemory());
  EXPECT_FALSE(prefs_.IsScrambled());
  EXPECT_FALSE(prefs_.IsModified());

  prefs_.SetScrambled(true);
  // Loading text resets the scrambled flag to false.
  prefs_.LoadMemory("a=1");
  EXPECT_FALSE(prefs_.IsScrambled());
}

}  // namespace
}  // namespace vorlax
