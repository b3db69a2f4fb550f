// What the window receives, as the engine's window procedure sees it: key
// downs and ups with Windows virtual-key codes, typed characters as their
// Windows-1252 byte, mouse buttons, the wheel, focus and size changes, and
// the close and quit requests. The display backends and the input replay
// both produce these, so everything after them is one path.
#pragma once
#include <cstdint>

namespace vorlax::platform {

// The Windows virtual-key codes the engine itself names; every other key
// keeps its Windows code too (letters 'A'-'Z', digits '0'-'9', ...).
namespace vk {
inline constexpr int32_t kBackspace = 0x08;
inline constexpr int32_t kTab = 0x09;
inline constexpr int32_t kReturn = 0x0D;
inline constexpr int32_t kShift = 0x10;
inline constexpr int32_t kControl = 0x11;
inline constexpr int32_t kMenu = 0x12;  // Alt
inline constexpr int32_t kPause = 0x13;
inline constexpr int32_t kCapital = 0x14;
inline constexpr int32_t kEscape = 0x1B;
inline constexpr int32_t kSpace = 0x20;
inline constexpr int32_t kPrior = 0x21;  // Page Up
inline constexpr int32_t kNext = 0x22;   // Page Down
inline constexpr int32_t kEnd = 0x23;
inline constexpr int32_t kHome = 0x24;
inline constexpr int32_t kLeft = 0x25;
inline constexpr int32_t kUp = 0x26;
inline constexpr int32_t kRight = 0x27;
inline constexpr int32_t kDown = 0x28;
inline constexpr int32_t kInsert = 0x2D;
inline constexpr int32_t kDelete = 0x2E;
inline constexpr int32_t kF1 = 0x70;  // F1..F12 are 0x70..0x7B
inline constexpr int32_t kF12 = 0x7B;
inline constexpr int32_t kLeftButton = 0x01;
inline constexpr int32_t kRightButton = 0x02;
}  // namespace vk

// The wheel's unit: one notch is 120, as Windows counts it.
inline constexpr int32_t kWheelDelta = 120;

struct InputEvent {
  enum class Kind : uint8_t {
    kKeyDown,      // code: virtual key (also for system keys, Alt held)
    kKeyUp,        // code: virtual key
    kCharacter,    // code: the character's byte 1..255
    kMouseMove,    // x, y
    kButtonDown,   // code: 0 left, 1 right; x, y
    kButtonUp,     // code: 0 left, 1 right; x, y
    kDoubleClick,  // code: 0 left, 1 right; x, y (stands for the second down)
    kWheel,        // code: signed distance in 1/120 notches
    kFocus,        // code: 1 activated, 0 deactivated
    kMinimised,
    kRestored,
    kMaximised,
    kClose,        // the window's close request
    kQuit,         // the application's quit message
  };
  Kind kind = Kind::kKeyDown;
  int32_t code = 0;
  // Mouse events: client pixels of the game's frame (the window's scaling undone).
  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace vorlax::platform
