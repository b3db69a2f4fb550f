/*
 * Checks ParseCommandLine against a table of lines, each with the full set of options it should
 * give when "game" is the default base name, and checks that JoinArguments rebuilds one line from
 * argv. The table fixes the parser's order rules: a later -D or -dc overrides an earlier debug
 * choice, and a word that is not a known option starts the boot arguments, after which options
 * such as -m are no longer applied. It also shows that -a clears pack mode and a later -p sets it
 * again.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

namespace vorlax {
namespace {

struct Case {
  const char* line;
  const char* base_name;
  const char* boot_class;
  std::string boot_arguments;  // spaces stand for 0xFF
  const char* search_path;
  bool pack_mode;
  int debug_mode;
  bool break_at_start;
  bool several_instances;
};

// Turns the table's readable spaces into separators so that cases can be written as plain text;
// "level3 " becomes level3 followed by one separator.
std::string Separated(std::string text) {
  for (char& c : text)
    if (c == ' ') c = kBootArgumentSeparator;
  return text;
}

TEST(CommandLineTest, FollowsTheOptionTable) {
  // The padded case shows that runs of spaces between options are skipped, while the spacing
  // between argument words is kept one separator per space: " x  y " keeps two between x and y.
  // "-p -m other" shows that an option between -p and its name is still applied.
  const Case cases[] = {
      // line, base, class, arguments, search, pack, debug, break, several
      {"", "game", "", "", "", true, 0, false, false},
      {"-p other fast 2", "other", "other", " fast 2", "", true, 0, false, false},
      {"level3 -m", "game", "", "level3 -m", "", true, 0, false, false},
      {"level3", "game", "", "level3 ", "", true, 0, false, false},
      {"-i", "game", "", "", "", true, 0, false, false},
      {"-i path -m", "game", "", "", "path", true, 0, false, true},
      {"-ipath -m", "game", "", "", "path", true, 0, false, true},
      {"-i c:\\a;d:\\b", "game", "", "", "c:\\a;d:\\b", true, 0, false, false},
      {"-d", "game", "", "", "", true, 1, false, false},
      {"-dc", "game", "", "", "", true, 2, false, false},
      {"-debug", "game", "", "", "", true, 1, false, false},
      {"-dcx", "game", "", "", "", true, 2, false, false},
      {"-d -D", "game", "", "", "", true, 0, false, false},
      {"-dc -D", "game", "", "", "", true, 0, false, false},
      {"-D -dc", "game", "", "", "", true, 2, false, false},
      {"-b", "game", "", "", "", true, 1, true, false},
      {"-b -dc", "game", "", "", "", true, 2, true, false},
      {"-a level3 x y", "level3", "level3", " x y", "", false, 0, false, false},
      {"-a -zz level3", "level3", "level3", " ", "", false, 0, false, false},
      {"-zz a b", "game", "", "-zz a b", "", true, 0, false, false},
      {"- x", "game", "", "- x", "", true, 0, false, false},
      {"-a -p other", "other", "other", " ", "", true, 0, false, false},
      {"-p -m other", "other", "other", " ", "", true, 0, false, true},
      {"-p", "game", "", "", "", true, 0, false, false},
      {"-a -dc -m Main", "Main", "Main", " ", "", false, 2, false, true},
      {"  -m    -a   lvl   x  y ", "lvl", "lvl", " x  y ", "", false, 0, false, true},
      {"   ", "game", "", "", "", true, 0, false, false},
      {"-i   ", "game", "", "", "", true, 0, false, false},
  };
  for (const Case& c : cases) {
    // The cases share one test, so each failure is labelled with the line being parsed.
    SCOPED_TRACE(std::string("line: \"") + c.line + "\"");
    CommandLineOptions options = ParseCommandLine(c.line, "game");
    EXPECT_EQ(options.base_name, c.base_name);
    EXPECT_EQ(options.boot_class_name, c.boot_class);
    EXPECT_EQ(options.boot_arguments, Separated(c.boot_arguments));
    EXPECT_EQ(options.search_path, c.search_path);
    EXPECT_EQ(options.pack_mode, c.pack_mode);
    EXPECT_EQ(options.debug_mode, c.debug_mode);
    EXPECT_EQ(options.break_at_start, c.break_at_start);
    EXPECT_EQ(options.allow_several_instances, c.several_instances);
  }
}

TEST(CommandLineTest, LongWordsAreKeptWhole) {
  std::string name(3000, 'n');
  // The 2000 x's after the name give 2001, which is the separator that opens the arguments plus
  // the word at full length.
  CommandLineOptions options = ParseCommandLine("-a " + name + " " + std::string(2000, 'x'), "game");
  EXPECT_EQ(options.base_name, name);
  EXPECT_EQ(options.boot_arguments.size(), 2001u);
}

TEST(CommandLineTest, ArgumentsAreJoinedWithSingleSpaces) {
  const char* argv[] = {"/usr/games/vorlax", "-a", "level 3", "x"};
  // argv[0] is skipped, and a word holding a space is joined as it stands, so "level 3" can no
  // longer be told from two words; with one entry or none the result is empty.
  EXPECT_EQ(JoinArguments(4, argv), "-a level 3 x");
  EXPECT_EQ(JoinArguments(1, argv), "");
  EXPECT_EQ(JoinArguments(0, argv), "");
}

}  // namespace
}  // namespace vorlax
