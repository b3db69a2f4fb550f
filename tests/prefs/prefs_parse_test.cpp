// Reading PrefsDocument text and writing it back.
#include <gtest/gtest.h>

#include <string>

#include "prefs/prefs_document.h"
#include "prefs_test_util.h"

namespace vorlax {
namespace {

using test::DescribeTree;

// Each case gives memory text, the error that LoadMemory must return, and the DescribeTree picture
// of what was kept.
struct ParseCase {
  const char* label;
  std::string text;
  PrefsError error;
  std::string tree;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, BuildsTheTree) {
  const ParseCase& c = GetParam();
  PrefsDocument prefs;
  EXPECT_EQ(prefs.LoadMemory(c.text), c.error);
  EXPECT_EQ(prefs.LastError(), c.error);
  // The return value, LastError and ParseFailed must agree, and Root is never null, even when
  // parsing failed.
  EXPECT_EQ(prefs.ParseFailed(), c.error != PrefsError::kOk);
  ASSERT_NE(prefs.Root(), nullptr);
  EXPECT_EQ(DescribeTree(*prefs.Root()), c.tree);
}

// Some traces: "\n\r" counts as two line ends, which gives the empty raw line '' in LineEnds,
// while "\r\n" counts as one. [a] merges into A because names match ignoring case, and B stays
// empty. Text after "]" in a header is dropped. "[B  " opens a nested section named "B  ". A stray
// "]" or a nameless header gives kCannotOpen at top level and kSectionSyntax inside a section;
// either way the tree keeps only the lines before the error.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTest,
    ::testing::Values(
        ParseCase{"FiveLineExample", "[A]\nx=1\n[B\n  y = 2\n]", PrefsError::kOk, "A{x=1;}B{y=2;}"},
        ParseCase{"CommentWithEqualsIsRaw", "; note = 3", PrefsError::kOk, "'; note = 3';"},
        ParseCase{"RawLinesKeepTheirBlanks", "  plain text\n\n\t# x", PrefsError::kOk, "'  plain text';'';'\t# x';"},
        ParseCase{"KeysAreTrimmed", " \t key \t=\t value = more \t", PrefsError::kOk, "key=value = more;"},
        ParseCase{"EmptyValueAndName", "k=\n=v", PrefsError::kOk, "k=;=v;"},
        ParseCase{"LineEnds", "a=1\r\nb=2\rc=3\n\rd=4", PrefsError::kOk, "a=1;b=2;c=3;'';d=4;"},
        ParseCase{"UnterminatedNestedEndsAtEnd", "[B\ny=1\n[C\nz=2", PrefsError::kOk, "B{y=1;C{z=2;}}"},
        ParseCase{"NestedInNested", "[A\n[B\nk=v\n]\nw=1\n]\nr=0", PrefsError::kOk, "A{B{k=v;}w=1;}r=0;"},
        ParseCase{"FlatHeaderEndsNestedLevels", "[A\n[B\nx=1\n[C]\ny=2", PrefsError::kOk, "A{B{x=1;}}C{y=2;}"},
        ParseCase{"NestedHeaderEndsFlatSection", "[A]\nx=1\n[B\ny=2\n]\nz=3", PrefsError::kOk,
                  "A{x=1;}B{y=2;}z=3;"},
        ParseCase{"SameSectionTwiceMerges", "[A]\nx=1\n[B]\n[a]\ny=2", PrefsError::kOk, "A{x=1;y=2;}B{}"},
        ParseCase{"FlatSectionGetsNestedEntries", "[A]\nx=1\n[A\n[S\ny=2\n]\n]", PrefsError::kOk,
                  "A{x=1;S{y=2;}}"},
        ParseCase{"HeaderNamesNotTrimmed", "[ A ] trailing\n[B  ", PrefsError::kOk, " A {}B  {}"},
        ParseCase{"BracketLineWithEqualsIsKey", "[a=b]", PrefsError::kOk, "[a=b];"},
        ParseCase{"BracketThenTextIsKey", "]x=1\n]=2", PrefsError::kOk, "]x=1;]=2;"},
        ParseCase{"DuplicateKeysKept", "k=1\nk=2", PrefsError::kOk, "k=1;k=2;"},
        ParseCase{"StrayClosingAtTopLevel", "a=1\n]\nb=2", PrefsError::kCannotOpen, "a=1;"},
        ParseCase{"ClosingWithBlankAfterIt", "] =1", PrefsError::kCannotOpen, ""},
        ParseCase{"StrayClosingInFlatSection", "[A]\nx=1\n]\ny=2", PrefsError::kSectionSyntax, "A{x=1;}"},
        ParseCase{"FlatHeaderWithoutName", "a=1\n[]\nb=2", PrefsError::kCannotOpen, "a=1;"},
        ParseCase{"NestedHeaderWithoutNameAtTop", "[\nb=2", PrefsError::kCannotOpen, ""},
        ParseCase{"NestedHeaderWithoutNameInside", "[A\n[\n]", PrefsError::kSectionSyntax, "A{}"},
        ParseCase{"NamelessHeaderHandedBackFromFlat", "[A]\n[", PrefsError::kCannotOpen, "A{}"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

// Writing normalises the text: LF line ends, no blanks around "=", two spaces of indent inside
// nested sections, and flat headers kept as "[A]".
TEST(PrefsWriteTest, FiveLineExampleIsWrittenInItsNormalForm) {
  PrefsDocument prefs;
  prefs.LoadMemory("[A]\r\nx=1\r\n[B\r\n  y = 2\r\n]\r\n");
  EXPECT_EQ(prefs.ToText(), "[A]\nx=1\n[B\n  y=2\n]\n");
}

// Keys are re-indented to their depth, but raw lines such as "   ; raw" keep their own leading
// blanks.
TEST(PrefsWriteTest, IndentsTwoSpacesPerLevelAndKeepsRawLinesAsTheyWere) {
  PrefsDocument prefs;
  prefs.LoadMemory("top=0\n; lead\n[A\n k=1\n   ; raw\n[B\n[C\nd=4\n]\n]\n]\n");
  EXPECT_EQ(prefs.ToText(),
            "top=0\n; lead\n[A\n  k=1\n   ; raw\n  [B\n    [C\n      d=4\n    ]\n  ]\n]\n");
}

// A flat section has no closing line, so once A holds subsection S it is rewritten as "[A" ...
// "]", with S inside; [Z] stays flat.
TEST(PrefsWriteTest, FlatSectionThatReceivedASubsectionIsWrittenNested) {
  PrefsDocument prefs;
  prefs.LoadMemory("[A]\nx=1\n[Z]\nz=9\n");
  ASSERT_EQ(prefs.MakeSection("A/S"), PrefsError::kOk);
  ASSERT_EQ(prefs.Set("A/S", "y", "2"), PrefsError::kOk);
  EXPECT_EQ(prefs.ToText(), "[A\n  x=1\n  [S\n    y=2\n  ]\n]\n[Z]\nz=9\n");
}

// A flat section runs to the next header, so writing z after "[A]" would read it back into A. The
// writer closes A in nested form instead, and reloading puts z at the top level.
TEST(PrefsWriteTest, TopLevelKeyAfterAFlatSectionIsNotReadBackIntoIt) {
  PrefsDocument prefs;
  prefs.LoadMemory("[A]\nx=1\n");
  ASSERT_EQ(prefs.Set("/", "z", "3"), PrefsError::kOk);
  std::string text = prefs.ToText();
  EXPECT_EQ(text, "[A\n  x=1\n]\nz=3\n");
  PrefsDocument again;
  again.LoadMemory(text);
  EXPECT_EQ(DescribeTree(*again.Root()), "A{x=1;}z=3;");
}

TEST(PrefsWriteTest, DeletedSectionsAreNotWritten) {
  PrefsDocument prefs;
  prefs.LoadMemory("[A]\nx=1\n[B\ny=2\n]\n[C]\nz=3\n");
  // DeleteSection leaves B out of the written text, and its nested lines go with it.
  ASSERT_EQ(prefs.DeleteSection("B"), PrefsError::kOk);
  EXPECT_EQ(prefs.ToText(), "[A]\nx=1\n[C]\nz=3\n");
}

TEST(PrefsWriteTest, LongLinesAreWrittenWhole) {
  std::string value(5000, 'v');
  std::string raw(3000, 'r');
  std::string name(2000, 'S');
  PrefsDocument prefs;
  prefs.LoadMemory("k=" + value + "\n" + raw + "\n[" + name + "\n]\n");
  EXPECT_EQ(prefs.ToText(), "k=" + value + "\n" + raw + "\n[" + name + "\n]\n");
  EXPECT_EQ(prefs.Get(nullptr, "k", ""), value);
}

// Writing and then reading gives back the same tree, and a second write gives identical text. This
// also holds for the last input, whose "[]" fails to parse: its partial tree must round-trip too.
TEST(PrefsWriteTest, TextRoundTripsToTheSameTree) {
  const char* texts[] = {
      "[A]\nx=1\n[B\n  y = 2\n]",
      "r=0\n; c\n[A\n[B\n[C\nk=v\n]\n]\nm=1\n]\n[D]\n\n; tail\nq = 1 2 ",
      "[A]\nx=1\n[B\n]\nz=3\n[C]\n",
      "[A\n[B]\nk=1\n[A\n[S\n]\n]\n",
      "  [X]\n\t[Y\n  ]\n[]\nlost=1",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    PrefsDocument first;
    first.LoadMemory(text);
    std::string written = first.ToText();
    PrefsDocument second;
    EXPECT_EQ(second.LoadMemory(written), PrefsError::kOk);
    EXPECT_EQ(DescribeTree(*second.Root()), DescribeTree(*first.Root()));
    EXPECT_EQ(second.ToText(), written);
  }
}

TEST(PrefsParseTest, NestingIsLimited) {
  std::string deep;
  // Exactly kMaxSectionDepth nested "[s" levels are accepted.
  for (int i = 0; i < kMaxSectionDepth; ++i) deep += "[s\n";
  deep += "k=1\n";
  PrefsDocument prefs;
  EXPECT_EQ(prefs.LoadMemory(deep), PrefsError::kOk);
  std::string path(kMaxSectionDepth * 2, '/');
  // The key's path is built as "/s/s/.../s": for a depth of 3, "//////" becomes "/s/s/s" by
  // setting positions 1, 3 and 5.
  for (int i = 0; i < kMaxSectionDepth; ++i) path[i * 2 + 1] = 's';
  EXPECT_EQ(prefs.Get(path.c_str(), "k", ""), "1");

  // One level more gives kSectionSyntax, but the partial tree still holds k=1 at the deepest
  // allowed level.
  EXPECT_EQ(prefs.LoadMemory(deep + "[t\nlost=1\n"), PrefsError::kSectionSyntax);
  EXPECT_TRUE(prefs.ParseFailed());
  EXPECT_EQ(prefs.Get(path.c_str(), "k", ""), "1");
}

TEST(PrefsParseTest, BinaryGarbageIsKeptByteForByte) {
  // Explicit lengths keep the NULs. On output, the lone CR becomes LF. The last "[\x03" opens a
  // nested section named "\x03", so the writer adds its closing "]"; the result has 17 input bytes
  // plus two LFs and the "]".
  const std::string garbage("ab\0cd\xff\xfe\rxy\x80\n\0\0\n[\x03", 17);
  PrefsDocument prefs;
  EXPECT_EQ(prefs.LoadMemory(garbage), PrefsError::kOk);
  EXPECT_EQ(prefs.ToText(), std::string("ab\0cd\xff\xfe\nxy\x80\n\0\0\n[\x03\n]\n", 20));
}

}  // namespace
}  // namespace vorlax
