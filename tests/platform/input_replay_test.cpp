// The input replay file: its lines, its errors, and the player that hands
// events out frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input_replay.h"

namespace vorlax::platform {
namespace {

using Kind = InputEvent::Kind;

// One expected ReplayEvent flattened into plain fields, with unused coordinates or codes left at
// 0.
struct Expected {
  uint64_t frame;
  Kind kind;
  int32_t code, x, y;
};

// The size is asserted first so the loop never indexes past either vector. An ASSERT failure here
// returns only from this helper, and "where" labels each failure with the input line and event
// index.
void ExpectEvents(const std::vector<ReplayEvent>& got, const std::vector<Expected>& want, const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].frame, want[i].frame) << where << " #" << i;
    EXPECT_EQ(got[i].event.kind, want[i].kind) << where << " #" << i;
    EXPECT_EQ(got[i].event.code, want[i].code) << where << " #" << i;
    EXPECT_EQ(got[i].event.x, want[i].x) << where << " #" << i;
    EXPECT_EQ(got[i].event.y, want[i].y) << where << " #" << i;
  }
}

TEST(InputReplayParse, EachEventWord) {
  struct Case {
    const char* line;
    std::vector<Expected> events;
  };
  // Separators may be any run of spaces or tabs, and a final "\r" is ignored. down, up and
  // dblclick each yield a mouse move to the point before the button event, with L as button 0 and
  // R as button 1. The wheel count is scaled by 120, so -2 becomes -240, and the frame takes the
  // full uint64_t range while coordinates take the full int32_t range.
  const Case cases[] = {
      {"1 keydown 65", {{1, Kind::kKeyDown, 65, 0, 0}}},
      {"  2\tkeyup   16  ", {{2, Kind::kKeyUp, 16, 0, 0}}},
      {"0 keydown 0", {{0, Kind::kKeyDown, 0, 0, 0}}},
      {"3 keydown 255", {{3, Kind::kKeyDown, 255, 0, 0}}},
      {"3 char 233", {{3, Kind::kCharacter, 233, 0, 0}}},
      {"3 char 1", {{3, Kind::kCharacter, 1, 0, 0}}},
      {"4 move -5 -7", {{4, Kind::kMouseMove, 0, -5, -7}}},
      {"5 down L 10 20", {{5, Kind::kMouseMove, 0, 10, 20}, {5, Kind::kButtonDown, 0, 10, 20}}},
      {"5 up R 1 -2", {{5, Kind::kMouseMove, 0, 1, -2}, {5, Kind::kButtonUp, 1, 1, -2}}},
      {"6 dblclick L 3 4", {{6, Kind::kMouseMove, 0, 3, 4}, {6, Kind::kDoubleClick, 0, 3, 4}}},
      {"7 wheel -2", {{7, Kind::kWheel, -240, 0, 0}}},
      {"7 wheel 3", {{7, Kind::kWheel, 360, 0, 0}}},
      {"8 focus 0", {{8, Kind::kFocus, 0, 0, 0}}},
      {"8 focus 1", {{8, Kind::kFocus, 1, 0, 0}}},
      {"9 close", {{9, Kind::kClose, 0, 0, 0}}},
      {"18446744073709551615 close", {{18446744073709551615ull, Kind::kClose, 0, 0, 0}}},
      {"9 move -2147483648 2147483647", {{9, Kind::kMouseMove, 0, -2147483647 - 1, 2147483647}}},
      {"10 close\r", {{10, Kind::kClose, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    // Each case is parsed as a whole file of one line.
    InputReplay replay = ParseInputReplay(c.line);
    EXPECT_FALSE(replay.error.has_value()) << c.line;
    ExpectEvents(replay.events, c.events, c.line);
  }
}

TEST(InputReplayParse, BadLinesAreReportedWithTheirNumberAndText) {
  // Every entry must fail on its own. The wheel limit works out as 17895698 * 120 = 2147483760,
  // which is beyond INT32_MAX, while 17895697 * 120 = 2147483640 still fits.
  const char* bad[] = {
      "-1 close",            // negative frame
      "1 keydown 256",       // beyond the virtual keys
      "1 keydown -1",
      "1 char 0",            // a character is 1..255
      "1 char 256",
      "1 focus 2",
      "1 close now",         // trailing words
      "1 move 1 2 # note",   // a comment only starts a line
      "1 move 1 2 3",
      "1 keydown",           // missing argument
      "1 move 1",
      "1 down L 1",
      "1 press 65",          // unknown event
      "1 Keydown 65",
      "1 down M 1 2",        // only L and R
      "1 down l 1 2",
      "1 keydown 6a",        // not a number
      "1 keydown 0x41",
      "1 move 1.5 2",
      "1 move 2147483648 0", // out of 32-bit range
      "1 wheel 17895698",    // 120 times this overflows
      "close",               // no frame
      "x close",
      "1",
  };
  for (const char* line : bad) {
    // Comments and blank lines count as lines.
    std::string text = "# replay\n\n1 keydown 65\n   # indented comment\n" + std::string(line) + "\n2 close\n";
    // The bad line is the fifth: the comment, the blank line, the keydown and the indented comment
    // come before it.
    InputReplay replay = ParseInputReplay(text);
    ASSERT_TRUE(replay.error.has_value()) << line;
    // Parsing reports the first bad line, and the "2 close" after it does not replace the error.
    EXPECT_EQ(replay.error->line, 5) << line;
    EXPECT_EQ(replay.error->text, line);
  }
}

TEST(InputReplayParse, ErrorTextDropsOnlyTheLineEnd) {
  InputReplay replay = ParseInputReplay("1 close\r\n  2 jump 1  \r\n");
  ASSERT_TRUE(replay.error.has_value());
  // Lines ending in "\r\n" are counted like lines ending in "\n".
  EXPECT_EQ(replay.error->line, 2);
  // Only the "\r\n" is removed, and the leading and trailing spaces stay in the reported text.
  EXPECT_EQ(replay.error->text, "  2 jump 1  ");
}

TEST(InputReplayParse, CommentsAndBlankLinesAreSkippedAndFileOrderKept) {
  const char* text =
      "# a game maker's replay\n"
      "\n"
      "   \t\n"
      "3 keydown 37\n"
      "\t# pressed left\n"
      "1 char 97\n"
      "3 keyup 37";  // no newline at the end
  InputReplay replay = ParseInputReplay(text);
  EXPECT_FALSE(replay.error.has_value());
  // Events keep file order, with frame 1 after frame 3, so any ordering by frame is left to
  // ReplayPlayer.
  ExpectEvents(replay.events,
               {{3, Kind::kKeyDown, 37, 0, 0}, {1, Kind::kCharacter, 97, 0, 0}, {3, Kind::kKeyUp, 37, 0, 0}}, "file");
  // Empty text is neither an error nor a source of events.
  EXPECT_TRUE(ParseInputReplay("").events.empty());
  EXPECT_FALSE(ParseInputReplay("\n\n# only comments\n").error.has_value());
}

// Collects what a single EventsFor call hands out into a fresh vector.
std::vector<InputEvent> Take(ReplayPlayer& player, uint64_t frame) {
  std::vector<InputEvent> out;
  player.EventsFor(frame, out);
  return out;
}

// Frames are delivered in ascending order, and events of the same frame keep their file order, as
// frame 2 shows.
TEST(ReplayPlayer, DeliversEachFrameOnceInOrder) {
  InputReplay replay = ParseInputReplay(
      "2 keydown 65\n"
      "2 char 97\n"
      "5 close\n"
      "4 focus 0\n"  // listed late: still comes before frame 5
      "2 keyup 65\n");
  ASSERT_FALSE(replay.error.has_value());
  ReplayPlayer player(replay.events);

  // Frames before the first listed frame yield nothing.
  EXPECT_TRUE(Take(player, 0).empty());
  EXPECT_TRUE(Take(player, 1).empty());
  std::vector<InputEvent> frame2 = Take(player, 2);
  ASSERT_EQ(frame2.size(), 3u);
  EXPECT_EQ(frame2[0].kind, Kind::kKeyDown);
  EXPECT_EQ(frame2[1].kind, Kind::kCharacter);
  EXPECT_EQ(frame2[2].kind, Kind::kKeyUp);
  EXPECT_TRUE(Take(player, 2).empty());  // never twice

  // A frame skipped by the caller: its events come with the next one asked.
  std::vector<InputEvent> late = Take(player, 7);
  ASSERT_EQ(late.size(), 2u);
  // Frame 4, listed after frame 5 in the file, still comes out first.
  EXPECT_EQ(late[0].kind, Kind::kFocus);
  EXPECT_EQ(late[1].kind, Kind::kClose);
  // Once every event is delivered, later frames yield nothing.
  EXPECT_TRUE(Take(player, 100).empty());
}

// Held state changes only as events are handed out by EventsFor, not when the player is built.
TEST(ReplayPlayer, HeldKeysAndButtonsFollowTheDeliveredEvents) {
  InputReplay replay = ParseInputReplay(
      "1 keydown 16\n"
      "1 down L 5 5\n"
      "2 keyup 16\n"
      "2 up L 6 6\n"
      "2 dblclick R 7 7\n"
      "3 up R 7 7\n");
  ASSERT_FALSE(replay.error.has_value());
  ReplayPlayer player(replay.events);
  EXPECT_FALSE(player.KeyHeld(16));

  Take(player, 1);
  EXPECT_TRUE(player.KeyHeld(16));
  EXPECT_FALSE(player.KeyHeld(17));
  EXPECT_TRUE(player.ButtonHeld(0));
  // A held mouse button also reads as its virtual key, with button 0 as vk::kLeftButton.
  EXPECT_TRUE(player.KeyHeld(vk::kLeftButton));
  EXPECT_FALSE(player.ButtonHeld(1));

  Take(player, 2);
  EXPECT_FALSE(player.KeyHeld(16));
  EXPECT_FALSE(player.ButtonHeld(0));
  EXPECT_TRUE(player.ButtonHeld(1));  // a double-click holds the button as a down does
  EXPECT_TRUE(player.KeyHeld(vk::kRightButton));

  Take(player, 3);
  EXPECT_FALSE(player.ButtonHeld(1));
  // Indexes outside the key range (-1, 256) and the button range (2) report false rather than
  // failing.
  EXPECT_FALSE(player.KeyHeld(-1));
  EXPECT_FALSE(player.KeyHeld(256));
  EXPECT_FALSE(player.ButtonHeld(2));
}

}  // namespace
}  // namespace vorlax::platform
