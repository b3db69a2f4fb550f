// SDL's keys, clicks and wheel as a Windows window would have received them.
// Scancodes are the USB HID usage numbers that SDL uses.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/sdl_input_map.h"

namespace vorlax::platform {
namespace {

// USB HID keyboard usages.
constexpr int32_t kA = 4, kZ = 29, k1 = 30, k0 = 39, kEnterKey = 40, kEscapeKey = 41, kBackspaceKey = 42,
                  kTabKey = 43, kSpaceKey = 44, kMinus = 45, kSemicolon = 51, kGrave = 53, kComma = 54,
                  kCapsLock = 57, kF1Key = 58, kF12Key = 69, kPrintScreen = 70, kPauseKey = 72, kInsertKey = 73,
                  kHomeKey = 74, kPageUp = 75, kDeleteKey = 76, kEndKey = 77, kPageDown = 78, kRightKey = 79,
                  kLeftKey = 80, kDownKey = 81, kUpKey = 82, kPadDivide = 84, kPadEnter = 88, kPad1 = 89,
                  kPad7 = 95, kPad0 = 98, kPadPeriod = 99, kLeftCtrl = 224, kLeftShift = 225, kRightShift = 229,
                  kRightAlt = 230;

// Letters and digits map to their upper-case ASCII codes, and both shifts share one virtual key.
// Any scancode outside the table, negative or too large, gives 0. Only the keypad digits and
// period depend on Num Lock: with it on they give their own keypad keys, and with it off they give
// the navigation keys noted beside them.
TEST(SdlInputMap, ScancodesGiveWindowsVirtualKeys) {
  struct Case {
    int32_t scancode;
    int32_t with_num_lock;
    int32_t without_num_lock;
  };
  const Case cases[] = {
      {kA, 'A', 'A'},
      {kZ, 'Z', 'Z'},
      {k1, '1', '1'},
      {k0, '0', '0'},
      {kEnterKey, 0x0D, 0x0D},
      {kEscapeKey, 0x1B, 0x1B},
      {kBackspaceKey, 0x08, 0x08},
      {kTabKey, 0x09, 0x09},
      {kSpaceKey, 0x20, 0x20},
      {kMinus, 0xBD, 0xBD},
      {kSemicolon, 0xBA, 0xBA},
      {kGrave, 0xC0, 0xC0},
      {kComma, 0xBC, 0xBC},
      {kCapsLock, 0x14, 0x14},
      {kF1Key, 0x70, 0x70},
      {kF12Key, 0x7B, 0x7B},
      {kPrintScreen, 0x2C, 0x2C},
      {kPauseKey, 0x13, 0x13},
      {kInsertKey, 0x2D, 0x2D},
      {kHomeKey, 0x24, 0x24},
      {kPageUp, 0x21, 0x21},
      {kDeleteKey, 0x2E, 0x2E},
      {kEndKey, 0x23, 0x23},
      {kPageDown, 0x22, 0x22},
      {kRightKey, 0x27, 0x27},
      {kLeftKey, 0x25, 0x25},
      {kDownKey, 0x28, 0x28},
      {kUpKey, 0x26, 0x26},
      {kPadDivide, 0x6F, 0x6F},
      {kPadEnter, 0x0D, 0x0D},
      {kPad1, 0x61, 0x23},  // End without Num Lock
      {kPad7, 0x67, 0x24},  // Home
      {kPad0, 0x60, 0x2D},  // Insert
      {kPadPeriod, 0x6E, 0x2E},  // Delete
      {kLeftCtrl, 0x11, 0x11},
      {kLeftShift, 0x10, 0x10},
      {kRightShift, 0x10, 0x10},
      {kRightAlt, 0x12, 0x12},
      {0, 0, 0},  // unknown key
      {300, 0, 0},
      {-1, 0, 0},
      {100000, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScancodeToVirtualKey(c.scancode, true), c.with_num_lock) << c.scancode;
    EXPECT_EQ(ScancodeToVirtualKey(c.scancode, false), c.without_num_lock) << c.scancode;
  }
}

// The reverse lookup lists every scancode that the forward table sends to that virtual key under
// the same Num Lock state, in ascending scancode order in these cases. Home gains keypad 7 only
// with Num Lock off, and the keypad key 0x67 then has no scancode at all.
TEST(SdlInputMap, VirtualKeysGiveEveryScancodeBehindThem) {
  using V = std::vector<int32_t>;
  EXPECT_EQ(ScancodesForVirtualKey('A', true), V{kA});
  EXPECT_EQ(ScancodesForVirtualKey(0x10, true), (V{kLeftShift, kRightShift}));
  EXPECT_EQ(ScancodesForVirtualKey(0x0D, true), (V{kEnterKey, kPadEnter}));
  EXPECT_EQ(ScancodesForVirtualKey(0x24, true), V{kHomeKey});
  EXPECT_EQ(ScancodesForVirtualKey(0x24, false), (V{kHomeKey, kPad7}));
  EXPECT_EQ(ScancodesForVirtualKey(0x67, true), V{kPad7});
  EXPECT_EQ(ScancodesForVirtualKey(0x67, false), V{});
  EXPECT_EQ(ScancodesForVirtualKey(0, true), V{});
  EXPECT_EQ(ScancodesForVirtualKey(256, true), V{});
}

// Ctrl with a letter gives its place in the alphabet, so M gives 13 and Z gives 26. Ctrl turns
// Enter into 10 and Backspace into 127, and turns Tab into 0. Any Alt combination, plain letters,
// digits with Ctrl and function keys all give 0.
TEST(SdlInputMap, ControlCharactersFromKeyDowns) {
  struct Case {
    int32_t key;
    bool ctrl, alt;
    int32_t character;
  };
  const Case cases[] = {
      {0x0D, false, false, 13}, {0x0D, true, false, 10},  {0x08, false, false, 8},
      {0x08, true, false, 127}, {0x09, false, false, 9},  {0x09, true, false, 0},
      {0x1B, false, false, 27}, {'A', true, false, 1},    {'M', true, false, 13},
      {'Z', true, false, 26},   {'A', false, false, 0},   {'A', true, true, 0},  // AltGr / system keys
      {0x0D, false, true, 0},   {'1', true, false, 0},    {0x70, false, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlCharacter(c.key, c.ctrl, c.alt), c.character) << c.key << " ctrl " << c.ctrl << " alt " << c.alt;
  }
}

// Click counts 2 and 4 give a double-click, while 0, 1 and 3 give a plain press. Only the left and
// right buttons get codes, 0 and 1. A wheel step is worth 120 and is negated when the second
// argument is true, so -2 steps give -240.
TEST(SdlInputMap, ButtonsClicksAndWheel) {
  using Kind = InputEvent::Kind;
  EXPECT_EQ(ButtonDownKind(1), Kind::kButtonDown);
  EXPECT_EQ(ButtonDownKind(2), Kind::kDoubleClick);
  EXPECT_EQ(ButtonDownKind(3), Kind::kButtonDown);
  EXPECT_EQ(ButtonDownKind(4), Kind::kDoubleClick);
  EXPECT_EQ(ButtonDownKind(0), Kind::kButtonDown);

  EXPECT_EQ(ButtonCode(1), 0);   // left
  EXPECT_EQ(ButtonCode(3), 1);   // right
  EXPECT_EQ(ButtonCode(2), -1);  // middle
  EXPECT_EQ(ButtonCode(4), -1);  // extra buttons

  EXPECT_EQ(WheelDistance(1, false), 120);
  EXPECT_EQ(WheelDistance(-2, false), -240);
  EXPECT_EQ(WheelDistance(1, true), -120);
  EXPECT_EQ(WheelDistance(0, false), 0);
}

}  // namespace
}  // namespace vorlax::platform
