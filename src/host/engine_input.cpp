// The engine's keyboard: typed keys with the hot keys, key states, and the
// window procedure's quit requests.
#include "host/engine.h"
#include "messages/messages.h"

namespace vorlax {

bool Engine::KeyState(int32_t code) {
  if (code < 0 || code > 255 || !window_) return false;
  return window_->KeyHeld(VirtualKeyOfEngineKey(code));
}

void Engine::PushKey(int32_t code) {
  if (code == 0) return;
  bool alt = window_ && window_->KeyHeld(platform::vk::kMenu);
  bool shift = window_ && window_->KeyHeld(platform::vk::kShift);
  if (code == kEngineKeyF4 && alt) {
    // Returns only when the player declines; the key is then queued.
    CallQuitRoutine(0, quit_confirmation_text);
  } else if (code == kEngineKeyF5 && (debug_controller_ || (alt && shift))) {
    performance_bar = !performance_bar;
    return;
  } else if (code == kEngineKeyF6 && debug_controller_) {
    bool on = !assets.load_logging();
    assets.SetLoadLogging(on);
    LogPlain("Show Loading %s\n", on ? "On" : "Off");
    return;
  } else if (code == kEngineKeyF7 && alt) {
    screenshot_requested = true;
  } else if (code == full_screen_hot_key && shift) {
    ToggleFullScreen();
    return;
  }
  key_queue_.Push(code);
}

void Engine::OnClose() {
  // In full screen the game closes without asking.
  CallQuitRoutine(0, IsFullScreen() ? std::string() : quit_confirmation_text);
}

void Engine::OnQuit() { CallQuitRoutine(0); }

}  // namespace vorlax
