// A display backend for tests: remembers what the engine asked of it, hands
// out the events a test queues and answers key states from a table.
#pragma once
#include <cstring>
#include <set>
#include <vector>

#include "platform/display.h"

namespace vorlax::testing {

// Shared between a test and a FakeDisplay: the display records into it what the engine asked for,
// and the test fills events, held_keys, held_buttons and full_screen_fails to steer what the
// display answers.
struct FakeDisplayState {
  bool open = false;
  platform::WindowSpec spec;
  std::string title;
  bool full_screen = false;
  // When set, a request to turn full screen on returns false and leaves full_screen as it was;
  // turning it off still succeeds.
  bool full_screen_fails = false;
  int presents = 0;
  std::vector<uint16_t> last_frame;  // packed rows, width pixels each
  platform::CursorKind cursor = platform::CursorKind::kArrow;
  bool load_indicator = false;
  std::vector<platform::InputEvent> events;
  std::set<int32_t> held_keys;
  std::set<int32_t> held_buttons;
};

class FakeDisplay : public platform::Display {
 public:
  // Keeps a reference, so the state must outlive the display.
  explicit FakeDisplay(FakeDisplayState& state) : s_(state) {}
  const char* Name() const override { return "fake"; }
  platform::ScreenSize WorkArea() const override { return {1000, 800}; }
  platform::ScreenSize FrameExtra() const override { return {10, 30}; }
  bool Open(const platform::WindowSpec& spec) override {
    s_.open = true;
    s_.spec = spec;
    s_.title = spec.title;
    return true;
  }
  bool IsOpen() const override { return s_.open; }
  void Close() override { s_.open = false; }
  void SetTitle(const std::string& title) override { s_.title = title; }
  // Reports the position from the spec stored by Open, so before Open it gives the default spec's
  // x and y.
  platform::ScreenPoint WindowPosition() const override { return {s_.spec.x, s_.spec.y}; }
  void SetCursor(platform::CursorKind kind) override { s_.cursor = kind; }
  bool SetFullScreen(bool on) override {
    if (on && s_.full_screen_fails) return false;
    s_.full_screen = on;
    return true;
  }
  bool IsFullScreen() const override { return s_.full_screen; }
  // Copies spec.width 16-bit pixels from each of spec.height rows, stepping pitch bytes between
  // source rows, so row padding is dropped; e.g. width 4 and pitch 16 copy 8 of every 16 bytes.
  // The size comes from the spec given to Open, not from the caller.
  void Present(const uint16_t* pixels, int32_t pitch) override {
    ++s_.presents;
    s_.last_frame.resize(static_cast<size_t>(s_.spec.width) * static_cast<size_t>(s_.spec.height));
    for (int32_t y = 0; y < s_.spec.height; ++y) {
      std::memcpy(&s_.last_frame[static_cast<size_t>(y) * static_cast<size_t>(s_.spec.width)],
                  reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                  static_cast<size_t>(s_.spec.width) * 2);
    }
  }
  void SetLoadIndicator(bool on) override { s_.load_indicator = on; }
  // Appends every queued event after those the caller already holds, then empties the queue, so
  // each event is handed out once.
  void PollEvents(std::vector<platform::InputEvent>& events) override {
    events.insert(events.end(), s_.events.begin(), s_.events.end());
    s_.events.clear();
  }
  // A key counts as held only while its code is in held_keys.
  bool KeyHeld(int32_t virtual_key) const override { return s_.held_keys.count(virtual_key) != 0; }
  bool ButtonHeld(int32_t button) const override { return s_.held_buttons.count(button) != 0; }

 private:
  FakeDisplayState& s_;
};

}  // namespace vorlax::testing
