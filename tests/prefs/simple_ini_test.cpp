// SimpleIni: the boot options reader.
#include <gtest/gtest.h>

#include <string>

#include "prefs/simple_ini.h"
#include "prefs_test_util.h"

namespace vorlax {
namespace {

struct LookupCase {
  const char* label;
  std::string text;
  const char* section;
  const char* key;
  // Every lookup passes the default "DFLT", so a case expects "DFLT" when nothing is found.
  std::string expected;  // with the default "DFLT"
};

class SimpleIniLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(SimpleIniLookupTest, SelectsSectionThenFirstWord) {
  const LookupCase& c = GetParam();
  SimpleIni ini;
  ini.OpenMemory(c.text);
  // GetText uses the first header that matches the section, then the first line in that section
  // whose first word equals the key.
  EXPECT_EQ(ini.GetText(c.section, c.key, "DFLT"), c.expected);
}

// Some traces: in "CoreDump = 1" the word ends at the space, one delimiter is skipped, and the
// rest "= 1" is the value. In "Key=\nKey=later", the first matching line wins even though it is
// empty, so the default comes back. A tab does not end the word. A section ends at any line
// starting with "[". A header counts only at the start of a line and with its "]".
INSTANTIATE_TEST_SUITE_P(
    Texts, SimpleIniLookupTest,
    ::testing::Values(
        LookupCase{"Plain", "[General]\nCompanyName=Acme Games\n", "General", "CompanyName", "Acme Games"},
        LookupCase{"IgnoresCase", "[general]\r\ncompanyname=Acme\r\n", "GENERAL", "CompanyNAME", "Acme"},
        LookupCase{"SpacesAroundEqualsKeepTheEquals", "[General]\nCoreDump = 1\n", "General", "CoreDump", "= 1"},
        LookupCase{"LeadingDelimitersSkipped", "[G]\n  =Key=V\n", "G", "Key", "V"},
        LookupCase{"RestAfterTheOneDelimiter", "[G]\nKey==a=b \n", "G", "Key", "=a=b "},
        LookupCase{"EmptyRestGivesDefault", "[G]\nKey=\nKey=later\n", "G", "Key", "DFLT"},
        LookupCase{"WordAloneGivesDefault", "[G]\nKey\n", "G", "Key", "DFLT"},
        LookupCase{"TabIsPartOfTheWord", "[G]\nKey\t=1\n", "G", "Key", "DFLT"},
        LookupCase{"LongerWordDoesNotMatch", "[G]\nKeyX=1\nKey=2\n", "G", "Key", "2"},
        LookupCase{"SectionEndsAtNextBracketLine", "[A]\n[B\nk=1\n", "A", "k", "DFLT"},
        LookupCase{"OnlyTheFirstSectionOfThatName", "[A]\nx=1\n[A]\nk=2\n", "A", "k", "DFLT"},
        LookupCase{"MissingSection", "[A]\nk=1\n", "B", "k", "DFLT"},
        LookupCase{"HeaderMustStartTheLine", " [A]\nk=1\n", "A", "k", "DFLT"},
        LookupCase{"HeaderNeedsAClosingBracket", "[A\nk=1\n", "A", "k", "DFLT"},
        LookupCase{"TextAfterHeaderIgnored", "[A] ; comment\nk=1\n", "A", "k", "1"},
        LookupCase{"KeysBeforeAnySectionAreNotFound", "k=1\n[A]\n", "A", "k", "DFLT"},
        LookupCase{"LoneCarriageReturns", "[A]\rx=0\rk=1\r", "A", "k", "1"},
        LookupCase{"TextEndsAtNul", std::string("[A]\nk=1\0tail\n", 13), "A", "k", "1"},
        LookupCase{"NothingAfterNul", std::string("[A]\n\0k=1\n", 9), "A", "k", "DFLT"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.label); });

TEST(SimpleIniTest, GetIntegerReadsTheTextAsDecimal) {
  SimpleIni ini;
  ini.OpenMemory(std::string("[General]\nCoreDump = 1\nLevel=12\nNeg=-3x\nEmpty=\n"));
  // GetInteger reads the leading decimal number of the text: "= 1" starts with "=", which gives 0
  // rather than the default; "-3x" gives -3.
  EXPECT_EQ(ini.GetInteger("General", "CoreDump", 9), 0);
  EXPECT_EQ(ini.GetInteger("General", "Level", 9), 12);
  EXPECT_EQ(ini.GetInteger("General", "Neg", 9), -3);
  // Empty text, a missing key and a missing section all give the default.
  EXPECT_EQ(ini.GetInteger("General", "Empty", 9), 9);
  EXPECT_EQ(ini.GetInteger("General", "Missing", 9), 9);
  EXPECT_EQ(ini.GetInteger("Other", "Level", 9), 9);
}

TEST(SimpleIniTest, LongLinesAreCutForMatchingWithoutSplittingThem) {
  std::string text = "[G]\nk=" + std::string(2000, 'x') + "\n";
  // A long line whose tail would look like a key if it were read as a line of its own.
  text += std::string(SimpleIni::kMaxLineChars, 'p') + "other=tail\n";
  // Lines are cut to kMaxLineChars characters for matching, and the rest of a long line is skipped
  // instead of being read as a line of its own.
  text += "[" + std::string(1500, 'H') + "]\nh=1\n";
  SimpleIni ini;
  ini.OpenMemory(text);
  // The value is the cut line minus the two characters of "k=".
  EXPECT_EQ(ini.GetText("G", "k", ""), std::string(SimpleIni::kMaxLineChars - 2, 'x'));
  EXPECT_EQ(ini.GetText("G", "other", "none"), "none");
  // The long header has no closing bracket within the cut: it names nothing.
  EXPECT_EQ(ini.GetText(std::string(1500, 'H'), "h", "none"), "none");
}

TEST(SimpleIniTest, MemoryIsReadOnlyWithinItsSize) {
  const char block[] = "[G]\nk=12345";
  SimpleIni ini;
  // Only the first 8 bytes are read, so the value stops at "12" even though the block holds more.
  ini.OpenMemory(block, 8);  // up to and including "k=12"
  EXPECT_TRUE(ini.IsOpen());
  EXPECT_EQ(ini.GetText("G", "k", ""), "12");
  ini.Close();
  EXPECT_FALSE(ini.IsOpen());
  // After Close, lookups give the default.
  EXPECT_EQ(ini.GetText("G", "k", "closed"), "closed");
}

TEST(SimpleIniTest, OpenFile) {
  testing::TempFolder folder;
  SimpleIni ini;
  // A missing file fails to open and leaves the reader closed, so lookups give defaults.
  EXPECT_FALSE(ini.OpenFile((folder / "BootOptions.ini")));
  EXPECT_FALSE(ini.IsOpen());
  EXPECT_EQ(ini.GetText("General", "BootClass", "Main"), "Main");

  test::WriteBytes((folder / "BootOptions.ini"), "[General]\r\nBootClass=Intro\r\nCoreDump=1\r\n");
  ASSERT_TRUE(ini.OpenFile((folder / "BootOptions.ini")));
  EXPECT_EQ(ini.GetText("General", "BootClass", "Main"), "Intro");
  EXPECT_EQ(ini.GetInteger("General", "CoreDump", 0), 1);
  // A folder cannot be opened as a file.
  EXPECT_FALSE(ini.OpenFile(folder.path()));
}

}  // namespace
}  // namespace vorlax
