// The engine as the native calls see it, for tests of the calls alone: the
// window, surfaces and input of a small 8 x 4 frame, clocks the test sets,
// and a log of what the calls asked for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "natives/native_services.h"

namespace vorlax::testing {

class EngineStandIn : public EngineCalls {
 public:
  EngineStandIn() {
    // frame holds 8 × 4 pixels of 16 bits each. It must not be resized later, because
    // surface.pixels points into its storage.
    frame.assign(8 * 4, 0);
    surface.pixels = reinterpret_cast<uint8_t*>(frame.data());
    surface.width = 8;
    surface.height = 4;
    // The pitch is 8 pixels × 2 bytes = 16 bytes per row, so row 1 starts at frame[8].
    surface.pitch = 16;
    // The surface borrows frame's memory. The vector owns the pixels, not the surface.
    surface.storage = SurfaceStorage::kBorrowed;
  }
  MouseState& mouse() override { return mouse_state; }
  int32_t shift_state() const override { return 0x8000; }
  int32_t ctrl_state() const override { return 0; }
  // Only 'a' reads as held, which lets a test check both a held key and a free one.
  bool KeyState(int32_t code) override { return code == 'a'; }
  // Keys come out last-in first-out, and an empty queue gives 0.
  int32_t PopKey() override {
    if (keys.empty()) return 0;
    int32_t key = keys.back();
    keys.pop_back();
    return key;
  }
  void PushKey(int32_t code) override { keys.push_back(code); }
  int32_t CreateGameWindow(int32_t x, int32_t y, int32_t width, int32_t height, bool full) override {
    log.push_back("create " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
                  " " + std::to_string(height) + (full ? " full" : ""));
    window = true;
    return 0;
  }
  bool HasWindow() const override { return window; }
  void SetWindowTitle(const std::string& title) override { log.push_back("title " + title); }
  int32_t WindowLeft() const override { return 11; }
  int32_t WindowTop() const override { return 12; }
  // Without a window the client size is 0 × 0, which the display calls report as having no window.
  int32_t ClientWidth() const override { return window ? 8 : 0; }
  int32_t ClientHeight() const override { return window ? 4 : 0; }
  int32_t EnterFullScreen() override {
    full_screen = true;
    return 0;
  }
  void LeaveFullScreen() override { full_screen = false; }
  bool IsFullScreen() const override { return full_screen; }
  void SetCursor(int32_t kind) override { log.push_back("cursor " + std::to_string(kind)); }
  // Drawing has a target only once a window exists. The back buffer is always null, so surface 2
  // draws nothing here.
  Surface* background() override { return window ? &surface : nullptr; }
  Surface* back_buffer() override { return nullptr; }
  void SetSkipBackground(bool skip) override { log.push_back(skip ? "skip" : "copy"); }
  void ShowBackgroundNow() override { log.push_back("show"); }
  void SetFrameRate(int32_t rate) override { log.push_back("rate " + std::to_string(rate)); }
  int64_t MillisecondsNow() const override { return now; }
  int64_t FrameClock() const override { return frame_clock; }
  int64_t LastSleepTime() const override { return sleep; }
  void SetFullScreenHotKey(int32_t code) override { log.push_back("hot key " + std::to_string(code)); }
  void SetQuitConfirmationText(const std::string& text) override { log.push_back("quit text [" + text + "]"); }
  void Suspend() override { log.push_back("suspend"); }

  MouseState mouse_state;
  std::vector<int32_t> keys;
  std::vector<std::string> log;
  bool window = false;
  bool full_screen = false;
  int64_t now = 0;
  int64_t frame_clock = 0;
  int64_t sleep = 0;
  std::vector<uint16_t> frame;
  Surface surface;
};

}  // namespace vorlax::testing
