/*
 * Translates SDL scancodes, buttons and wheel motion into Windows virtual-key codes, characters
 * and event values. One compile-time table maps each scancode to a virtual key, with the keypad
 * read separately when Num Lock is off; the reverse lookup is a scan over that same mapping, so
 * the two agree. The functions hold no state and take and return plain integers.
 */
#include "platform/sdl/sdl_input_map.h"

#include <SDL_mouse.h>
#include <SDL_scancode.h>

#include <array>

namespace vorlax::platform {
namespace {

using Table = std::array<uint8_t, SDL_NUM_SCANCODES>;

// Entries never assigned stay 0, which callers treat as no key; left and right modifiers share one
// code so either side reports it.
constexpr Table MakeTable() {
  Table t{};
  // Letters and digits use their ASCII capitals and digits as virtual-key codes.
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
  t[SDL_SCANCODE_0] = '0';
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(vk::kF1 + i);
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(0x7C + i);
  t[SDL_SCANCODE_RETURN] = vk::kReturn;
  t[SDL_SCANCODE_ESCAPE] = vk::kEscape;
  t[SDL_SCANCODE_BACKSPACE] = vk::kBackspace;
  t[SDL_SCANCODE_TAB] = vk::kTab;
  t[SDL_SCANCODE_SPACE] = vk::kSpace;
  // The punctuation keys (VK_OEM_*), named by their US legends.
  t[SDL_SCANCODE_SEMICOLON] = 0xBA;
  t[SDL_SCANCODE_EQUALS] = 0xBB;
  t[SDL_SCANCODE_COMMA] = 0xBC;
  t[SDL_SCANCODE_MINUS] = 0xBD;
  t[SDL_SCANCODE_PERIOD] = 0xBE;
  t[SDL_SCANCODE_SLASH] = 0xBF;
  t[SDL_SCANCODE_GRAVE] = 0xC0;
  t[SDL_SCANCODE_LEFTBRACKET] = 0xDB;
  t[SDL_SCANCODE_BACKSLASH] = 0xDC;
  t[SDL_SCANCODE_NONUSHASH] = 0xDC;  // the same key position on ISO boards
  t[SDL_SCANCODE_RIGHTBRACKET] = 0xDD;
  t[SDL_SCANCODE_APOSTROPHE] = 0xDE;
  t[SDL_SCANCODE_NONUSBACKSLASH] = 0xE2;
  t[SDL_SCANCODE_CAPSLOCK] = vk::kCapital;
  t[SDL_SCANCODE_PRINTSCREEN] = 0x2C;
  t[SDL_SCANCODE_SCROLLLOCK] = 0x91;
  t[SDL_SCANCODE_PAUSE] = vk::kPause;
  t[SDL_SCANCODE_INSERT] = vk::kInsert;
  t[SDL_SCANCODE_HOME] = vk::kHome;
  t[SDL_SCANCODE_PAGEUP] = vk::kPrior;
  t[SDL_SCANCODE_DELETE] = vk::kDelete;
  t[SDL_SCANCODE_END] = vk::kEnd;
  t[SDL_SCANCODE_PAGEDOWN] = vk::kNext;
  t[SDL_SCANCODE_RIGHT] = vk::kRight;
  t[SDL_SCANCODE_LEFT] = vk::kLeft;
  t[SDL_SCANCODE_DOWN] = vk::kDown;
  t[SDL_SCANCODE_UP] = vk::kUp;
  t[SDL_SCANCODE_NUMLOCKCLEAR] = 0x90;
  t[SDL_SCANCODE_KP_DIVIDE] = 0x6F;
  t[SDL_SCANCODE_KP_MULTIPLY] = 0x6A;
  t[SDL_SCANCODE_KP_MINUS] = 0x6D;
  t[SDL_SCANCODE_KP_PLUS] = 0x6B;
  // Keypad Enter reports the same key as the main Return.
  t[SDL_SCANCODE_KP_ENTER] = vk::kReturn;
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(0x61 + i);
  t[SDL_SCANCODE_KP_0] = 0x60;
  t[SDL_SCANCODE_KP_PERIOD] = 0x6E;
  t[SDL_SCANCODE_APPLICATION] = 0x5D;
  t[SDL_SCANCODE_LCTRL] = vk::kControl;
  t[SDL_SCANCODE_RCTRL] = vk::kControl;
  t[SDL_SCANCODE_LSHIFT] = vk::kShift;
  t[SDL_SCANCODE_RSHIFT] = vk::kShift;
  t[SDL_SCANCODE_LALT] = vk::kMenu;
  t[SDL_SCANCODE_RALT] = vk::kMenu;
  t[SDL_SCANCODE_LGUI] = 0x5B;
  t[SDL_SCANCODE_RGUI] = 0x5C;
  return t;
}

// Built at compile time, so each lookup is one index.
constexpr Table kTable = MakeTable();

// The keypad without Num Lock: keys 0-9 and the decimal point.
int32_t KeypadCursorKey(int32_t scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return vk::kInsert;
    case SDL_SCANCODE_KP_1: return vk::kEnd;
    case SDL_SCANCODE_KP_2: return vk::kDown;
    case SDL_SCANCODE_KP_3: return vk::kNext;
    case SDL_SCANCODE_KP_4: return vk::kLeft;
    case SDL_SCANCODE_KP_5: return 0x0C;  // VK_CLEAR
    case SDL_SCANCODE_KP_6: return vk::kRight;
    case SDL_SCANCODE_KP_7: return vk::kHome;
    case SDL_SCANCODE_KP_8: return vk::kUp;
    case SDL_SCANCODE_KP_9: return vk::kPrior;
    case SDL_SCANCODE_KP_PERIOD: return vk::kDelete;
    default: return 0;
  }
}

}  // namespace

int32_t ScancodeToVirtualKey(int32_t scancode, bool num_lock) {
  // Out-of-range scancodes give 0 rather than a read past the table.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  if (!num_lock) {
    // Checked before the table, which holds the keypad's Num Lock-on codes: keypad 8 gives vk::kUp
    // with Num Lock off and the table's keypad entry with it on.
    if (int32_t key = KeypadCursorKey(scancode)) return key;
  }
  return kTable[scancode];
}

std::vector<int32_t> ScancodesForVirtualKey(int32_t virtual_key, bool num_lock) {
  std::vector<int32_t> scancodes;
  // 0 and values above 255 give an empty list.
  if (virtual_key <= 0 || virtual_key > 255) return scancodes;
  // A scan of every scancode; the display's Inverse table runs it once per key and lock state.
  for (int32_t scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    if (ScancodeToVirtualKey(scancode, num_lock) == virtual_key) scancodes.push_back(scancode);
  }
  return scancodes;
}

int32_t ControlCharacter(int32_t virtual_key, bool ctrl, bool alt) {
  // With Alt held no character is produced.
  if (alt) return 0;
  switch (virtual_key) {
    case vk::kReturn: return ctrl ? 10 : 13;
    case vk::kBackspace: return ctrl ? 127 : 8;
    // Ctrl+Tab gives 0, so no character follows its key down; Escape gives 27 with or without
    // Ctrl.
    case vk::kTab: return ctrl ? 0 : 9;
    case vk::kEscape: return 27;
    default: break;
  }
  // Ctrl with a letter gives its alphabet position: Ctrl+C is 3.
  if (ctrl && virtual_key >= 'A' && virtual_key <= 'Z') return virtual_key - 'A' + 1;
  return 0;
}

InputEvent::Kind ButtonDownKind(int32_t clicks) {
  // Clicks 2 and 4 give double-clicks, 1 and 3 plain presses, so a triple click is a double-click
  // then a press.
  return clicks >= 2 && clicks % 2 == 0 ? InputEvent::Kind::kDoubleClick : InputEvent::Kind::kButtonDown;
}

int32_t ButtonCode(int32_t sdl_button) {
  if (sdl_button == SDL_BUTTON_LEFT) return 0;
  if (sdl_button == SDL_BUTTON_RIGHT) return 1;
  return -1;
}

int32_t WheelDistance(int32_t notches, bool flipped) {
  // Negating a flipped device's notches restores the usual direction before scaling.
  return (flipped ? -notches : notches) * kWheelDelta;
}

}  // namespace vorlax::platform
