/*
 * Tests of the catalogue's parsing and lookup. TypeFromName turns an exact LUMP_ name, or a file
 * extension in any letter case, into a type code, and anything else into 1000. ParseDefinitionLine
 * reads lines of the form "#define SYMBOL (cast)(id) // TYPE file", and SplitDefinitionLines cuts
 * definition text into lines. AssetCatalogue builds entries from definition text, definition files
 * and loose files, and finds them by id or by file name.
 */
#include <gtest/gtest.h>

#include "asset_test_support.h"
#include "assets/asset_catalogue.h"

namespace vorlax {
namespace {

TEST(TypeFromNameTest, LumpNamesExactlyThenExtensionsIgnoringCase) {
  struct Case {
    const char* text;
    int32_t type;
  };
  // LUMP_ names must match exactly, so LUMP_png gives 1000, while extensions match in any case.
  // Only the last extension counts, so x.tar.png gives 15, and a dot before a backslash does not
  // count, so dir.png\file gives 1000. jpeg is not recognised.
  const Case cases[] = {
      {"LUMP_PNG", 15}, {"LUMP_TIN", 16},  {"LUMP_JPG", 9},   {"LUMP_ZCL", 3},       {"LUMP_WAV", 4},
      {"LUMP_OGG", 17}, {"LUMP_PIE", 18},  {"LUMP_INI", 11},  {"LUMP_png", 1000},    {"pic.PNG", 15},
      {"a.Tin", 16},    {"b.jpg", 9},      {"c.zcl", 3},      {"d.WAV", 4},          {"e.ogg", 17},
      {"f.pie", 18},    {"g.ini", 11},     {"h.jpeg", 1000},  {"noextension", 1000}, {"dir.png\\file", 1000},
      {"x.tar.png", 15}, {"", 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeFromName(c.text), c.type) << c.text;
}

TEST(DefinitionLineTest, ParsesTheTokensOfADefinition) {
  std::optional<DefinitionLine> line = ParseDefinitionLine("#define TITLE_PIC (SAssetID)(12) // LUMP_PNG title.png\n");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->symbol, "TITLE_PIC");
  EXPECT_EQ(line->id, 12);
  EXPECT_EQ(line->type, 15);
  EXPECT_EQ(line->file_name, "title.png");
  // Nothing follows the file name, so no extra tokens are kept.
  EXPECT_TRUE(line->extra_tokens.empty());
}

TEST(DefinitionLineTest, TypesIdsAndRejectedLines) {
  struct Case {
    const char* line;
    bool defines;
    int32_t id;
    int32_t type;
  };
  // The type token may be a file name whose extension gives the type, and tabs or a trailing CR LF
  // are fine. The contents of the first parentheses are not checked. The id takes the leading
  // digits, so "44abc" gives 44, "abc" gives 0 and a minus sign is kept, while too many digits
  // give INT32_MAX. A missing file name, an upper-case #DEFINE or a commented-out line is
  // rejected, but leading spaces are allowed.
  const Case cases[] = {
      {"#define PIC (SAssetID)(3) // pic.PNG pic.PNG", true, 3, 15},
      {"#define PIC (SAssetID)(3) // LUMP_png pic.png", true, 3, 1000},
      {"#define\tPIC\t(x)(44abc)\t//\tLUMP_WAV\tboom.wav\r\n", true, 44, 4},
      {"#define PIC (x)(abc) // LUMP_WAV boom.wav", true, 0, 4},
      {"#define PIC (x)(-5) // LUMP_WAV boom.wav", true, -5, 4},
      {"#define PIC (x)(99999999999) // LUMP_WAV boom.wav", true, INT32_MAX, 4},
      {"#define PIC (x)(3) // LUMP_WAV", false, 0, 0},
      {"#DEFINE PIC (x)(3) // LUMP_WAV boom.wav", false, 0, 0},
      {"  #define PIC (x)(3) // LUMP_WAV boom.wav", true, 3, 4},
      {"// #define PIC (x)(3) // LUMP_WAV boom.wav", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<DefinitionLine> line = ParseDefinitionLine(c.line);
    ASSERT_EQ(line.has_value(), c.defines) << c.line;
    if (!line) continue;
    EXPECT_EQ(line->id, c.id) << c.line;
    EXPECT_EQ(line->type, c.type) << c.line;
  }
}

TEST(DefinitionLineTest, ANulByteEndsTheLine) {
  std::string text = "#define A (x)(1) // LUMP_PNG";
  text.push_back('\0');
  text += " a.png";
  // Text after the NUL is never seen, so the line lacks its file name and is rejected.
  EXPECT_FALSE(ParseDefinitionLine(text));
}

TEST(DefinitionLinesTest, LinesEndAfterALineFeedOrAfter999Characters) {
  std::string long_line(1500, 'x');
  std::string text = "one\n" + long_line + "\nlast";
  std::vector<std::string_view> lines = SplitDefinitionLines(text);
  // The 1500-character line is cut after 999 characters. The remaining 501 characters plus their
  // line feed make 502, which is 1500 - 999 + 1; line feeds stay in their lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "one\n");
  EXPECT_EQ(lines[1].size(), 999u);
  EXPECT_EQ(lines[2].size(), 1500u - 999u + 1u);
  EXPECT_EQ(lines[3], "last");
}

TEST(CatalogueTest, DefinitionsAddLooseEntriesAndTheFirstOfAnIdIsFound) {
  AssetCatalogue catalogue;
  catalogue.AddDefinitions(
      "// game assets\n"
      "#define TITLE_PIC (SAssetID)(12) // LUMP_PNG title.png\n"
      "#define SHORT (SAssetID)(13)\n"
      "#define AGAIN (SAssetID)(12) // LUMP_WAV other.wav\n");
  // SHORT has no comment part, so it is rejected. AGAIN repeats id 12 but is still added, which
  // makes two entries.
  ASSERT_EQ(catalogue.size(), 2u);
  // FindById returns the first entry added with the id, TITLE_PIC, not AGAIN.
  const AssetEntry* entry = catalogue.FindById(12);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->symbol, "TITLE_PIC");
  EXPECT_EQ(entry->file_name, "title.png");
  EXPECT_EQ(entry->type, 15);
  EXPECT_TRUE(entry->loose);
  EXPECT_TRUE(catalogue.Exists(12));
  EXPECT_FALSE(catalogue.Exists(13));
  EXPECT_EQ(catalogue.FindById(13), nullptr);
}

TEST(CatalogueTest, FindByFileNameIgnoresLetterCase) {
  AssetCatalogue catalogue;
  catalogue.AddDefinitions("#define T (SAssetID)(12) // LUMP_PNG title.png\n"
                           "#define U (SAssetID)(14) // LUMP_PNG Title.PNG\n");
  // Both entries match when letter case is ignored, and the first one added, id 12, is returned.
  const AssetEntry* entry = catalogue.FindByFileName("TITLE.PNG");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->id, 12);
  // Names must match in full, so a prefix finds nothing.
  EXPECT_EQ(catalogue.FindByFileName("title.pn"), nullptr);
}

using CatalogueFileTest = testing::AssetFolderTest;

TEST_F(CatalogueFileTest, LoadDefinitionsReadsAFileAndReportsAMissingOne) {
  // The second line's type token is the file name b.ogg, whose extension gives 17. The CR LF line
  // ends do not stop either line from parsing.
  WriteFile("Assets.def", "#define A (SAssetID)(1) // LUMP_INI boot.ini\r\n#define B (SAssetID)(2) // b.ogg b.ogg\r\n");
  AssetCatalogue catalogue;
  EXPECT_EQ(catalogue.LoadDefinitions("Assets.def"), 0);
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue.entries()[1].type, 17);
  // A missing definition file returns 1 and adds nothing.
  EXPECT_EQ(catalogue.LoadDefinitions("Missing.def"), 1);
  EXPECT_EQ(catalogue.size(), 2u);
}

TEST_F(CatalogueFileTest, AddLooseFileNeedsAnExistingFile) {
  WriteFile("here.tin", "x");
  AssetCatalogue catalogue;
  // A loose file that does not exist returns 1 and adds nothing.
  EXPECT_EQ(catalogue.AddLooseFile(5, "gone.png"), 1);
  EXPECT_EQ(catalogue.size(), 0u);
  EXPECT_EQ(catalogue.AddLooseFile(5, "here.tin"), 0);
  const AssetEntry* entry = catalogue.FindById(5);
  ASSERT_NE(entry, nullptr);
  // The type comes from the .tin extension, and a loose file added this way gets no symbol.
  EXPECT_EQ(entry->type, 16);
  EXPECT_TRUE(entry->loose);
  EXPECT_FALSE(entry->symbol.has_value());
}

}  // namespace
}  // namespace vorlax
