// SDL's keyboard and mouse vocabulary turned into what a Windows window
// receives. Plain integers in and out (SDL scancode numbers, virtual-key
// codes), so the tables are tested without a display.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/input_event.h"

namespace vorlax::platform {

// The virtual-key code of a physical key (US layout, as Windows assigns
// them); 0 for keys Windows has no code for. With Num Lock off the keypad's
// digit keys act as the cursor keys printed on them, as on Windows.
int32_t ScancodeToVirtualKey(int32_t scancode, bool num_lock);
// Every scancode that gives `virtual_key` (both Shift keys give VK_SHIFT).
std::vector<int32_t> ScancodesForVirtualKey(int32_t virtual_key, bool num_lock);

// The character a key down produces on Windows where SDL gives no text:
// Enter 13 (Ctrl: 10), Backspace 8 (Ctrl: 127), Tab 9, Escape 27 and
// Ctrl+letter 1..26. 0 for none; with Alt held the system menu takes these.
int32_t ControlCharacter(int32_t virtual_key, bool ctrl, bool alt);

// The second click of a pair (and the fourth, ...) is a double-click.
InputEvent::Kind ButtonDownKind(int32_t clicks);
// SDL's button number (1 left, 3 right) to the event code (0, 1); -1 for others.
int32_t ButtonCode(int32_t sdl_button);
// Wheel notches to Windows' distance: positive away from the user.
int32_t WheelDistance(int32_t notches, bool flipped);

}  // namespace vorlax::platform
