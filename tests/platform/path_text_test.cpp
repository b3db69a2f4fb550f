/*
 * Table-driven tests for the string helpers over paths and text: splitting a path into its parts,
 * building file-dialog filters, decoding UTF-8, masking bytes, matching wildcards and expanding a
 * leading $variable. Only ExpandPath touches shared state, the process-wide PathVariables table,
 * which its test fills and then empties.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "text/text_compare.h"

namespace vorlax {
namespace {

TEST(PathPart, SplitsTheTextAsWritten) {
  struct Case {
    std::string path;
    std::string drive, folder, name, extension;
  };
  // Only a letter before a colon counts as a drive, so in "1:\x" the "1:\" lands in the folder.
  // Both slash kinds end the folder. The extension starts at the last dot after the folder, so
  // "a.tar.gz" gives ".gz", "dir.d\file" has none, and ".profile" is all extension.
  const Case cases[] = {
      {"c:\\games\\tobble\\Main.zcl", "c:", "\\games\\tobble\\", "Main", ".zcl"},
      {"C:Main.zcl", "C:", "", "Main", ".zcl"},
      {"/home/u/a.tar.gz", "", "/home/u/", "a.tar", ".gz"},
      {"data\\sub/file", "", "data\\sub/", "file", ""},
      {"dir.d\\file", "", "dir.d\\", "file", ""},
      {"folder\\", "", "folder\\", "", ""},
      {".profile", "", "", "", ".profile"},
      {"name.", "", "", "name", "."},
      {"1:\\x", "", "1:\\", "x", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathPart(c.path, kPartDrive), c.drive);
    EXPECT_EQ(PathPart(c.path, kPartFolder), c.folder);
    EXPECT_EQ(PathPart(c.path, kPartName), c.name);
    EXPECT_EQ(PathPart(c.path, kPartExtension), c.extension);
    EXPECT_EQ(PathPart(c.path, kPartDriveAndFolder), c.drive + c.folder);
    EXPECT_EQ(PathPart(c.path, kPartNameAndExtension), c.name + c.extension);
    // Part codes outside the known set, here 0 and 7, give an empty string.
    EXPECT_EQ(PathPart(c.path, 0), "");
    EXPECT_EQ(PathPart(c.path, 7), "");
  }
}

TEST(DialogFilter, FormatsTheExtensionText) {
  using namespace std::string_literals;
  struct Case {
    std::string extension;
    bool open;
    std::string filter;
  };
  // The s suffix keeps the embedded zero bytes in the expected strings. The extension text is used
  // as written in both halves. An empty extension gives the all-files filter for open dialogs and
  // nothing for save dialogs.
  const Case cases[] = {
      {"png", true, "*.png Files\0*.png\0"s},
      {"png", false, "*.png Files\0*.png\0"s},
      {"*.png;*.jpg", true, "*.png;*.jpg Files\0*.png;*.jpg\0"s},
      {".ini", true, ".ini Files\0.ini\0"s},
      {"", true, "All Files\0*.*\0"s},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(DialogFilter(c.extension, c.open), c.filter);
  }
}

TEST(Utf8ToWide, DecodesAndReplacesInvalidBytes) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  };
  // Each byte of an invalid sequence becomes its own U+FFFD, so the overlong pair yields two and
  // the surrogate's three bytes yield three. "a\xFF" "b" is split so the hex escape stops before
  // b.
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xE2\x82", u"\uFFFD\uFFFD"},          // cut short at the end
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.utf8));
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
  }
}

TEST(XorText, IsItsOwnInverse) {
  std::string text = "Hello\xB7";
  // XOR with the same key undoes itself. The last byte equals the key, so it becomes zero and must
  // stay counted in the size.
  std::string masked = XorText(text, 0xB7);
  EXPECT_EQ(masked[0], static_cast<char>('H' ^ 0xB7));
  EXPECT_EQ(masked[5], '\0');  // kept inside the string
  EXPECT_EQ(masked.size(), text.size());
  EXPECT_EQ(XorText(masked, 0xB7), text);
}

TEST(WildcardMatch, StarQuestionAndCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A pattern must cover the whole name, ignoring case. * takes any run, even an empty one, ?
  // takes exactly one character, and "*.*" also matches names without a dot.
  const Case cases[] = {
      {"*.png", "Title.PNG", true}, {"*.png", "title.png.bak", false}, {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},   {"*", "anything", true},           {"*.*", "noextension", true},
      {"a*b*c", "aXXbYYc", true},   {"a*b*c", "aXXbYY", false},        {"", "", true},
      {"*x", "", false},            {"main.zcl", "MAIN.ZCL", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(ExpandPath, ReplacesAKnownVariable) {
  PathVariables& variables = PathVariables::Instance();
  variables.Set("game", "/opt/games/tobble\\");
  variables.Set("userINI", "/home/u/.local/share/Co/Tobble/Tobble.ini");
  variables.Set("bare", "/mnt/disk");
  struct Case {
    const char* path;
    const char* expanded;
  };
  // Only a $name at the very start expands, and the name ends at the first slash of either kind.
  // The value's trailing separator is not doubled, so "$game/R" becomes "/opt/games/tobble\R",
  // while "$bare\R" keeps the path's own separator. Unknown or empty names leave the path
  // unchanged.
  const Case cases[] = {
      {"$game\\R", "/opt/games/tobble\\R"},
      {"$GAME\\sub\\R.png", "/opt/games/tobble\\sub\\R.png"},
      {"$game/R", "/opt/games/tobble\\R"},
      {"$game", "/opt/games/tobble\\"},
      {"$game\\", "/opt/games/tobble\\"},
      {"$userINI", "/home/u/.local/share/Co/Tobble/Tobble.ini"},
      {"$bare\\R", "/mnt/disk\\R"},
      {"$nothing\\R", "$nothing\\R"},
      {"$\\R", "$\\R"},
      {"plain\\$game", "plain\\$game"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPath(c.path), c.expanded) << c.path;

  variables.Set("GAME", "/other/");
  EXPECT_EQ(ExpandPath("$game\\R"), "/other/R");  // replaced, names ignore case
  EXPECT_EQ(variables.Get("Game"), "/other/");
  // Clear empties the shared table, so these variables do not reach other tests.
  variables.Clear();
  EXPECT_EQ(ExpandPath("$game\\R"), "$game\\R");
}

}  // namespace
}  // namespace vorlax
