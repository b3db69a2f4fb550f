// The clipboard through SDL where a display exists, else in this process.
#include <SDL.h>

#include <mutex>

#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/sdl/sdl_video.h"
#include "platform/windows1252.h"

namespace vorlax::platform {
namespace {

std::mutex& ClipboardMutex() {
  static std::mutex mutex;
  return mutex;
}

// The process's own clipboard, for runs without a display.
std::string& LocalClipboard() {
  static std::string text;
  return text;
}

// SDL's clipboard needs its video started; started once, it stays for the
// process (the window's own start and stop balance separately).
bool SdlClipboardReady() {
  if (!HasDisplay()) return false;
  static const bool started = StartSdlVideo();
  return started;
}

}  // namespace

bool SetClipboardText(const std::string& text) {
  std::lock_guard<std::mutex> lock(ClipboardMutex());
  if (!SdlClipboardReady()) {
    LocalClipboard() = text;
    return true;
  }
  return SDL_SetClipboardText(Windows1252ToUtf8(text).c_str()) == 0;
}

std::string ClipboardText() {
  std::lock_guard<std::mutex> lock(ClipboardMutex());
  if (!SdlClipboardReady()) return LocalClipboard();
  if (!SDL_HasClipboardText()) return {};
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return {};
  std::string text = Utf8ToWindows1252(utf8);
  SDL_free(utf8);
  return text;
}

}  // namespace vorlax::platform
