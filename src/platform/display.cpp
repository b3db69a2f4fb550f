// The choice of display backend for this run.
#include "platform/display.h"

#include "platform/message_box.h"
#include "platform/sdl/display_sdl.h"

namespace vorlax::platform {

std::unique_ptr<Display> CreateDisplay() {
  // HasDisplay applies the same rules the message boxes follow:
  // VORLAX_HEADLESS, a dummy or offscreen SDL driver, no X11 or Wayland.
  if (!HasDisplay()) return CreateHeadlessDisplay();
  // A display is named but cannot be reached: the game still runs, unseen.
  if (std::unique_ptr<Display> sdl = TryCreateSdlDisplay()) return sdl;
  return CreateHeadlessDisplay();
}

}  // namespace vorlax::platform
