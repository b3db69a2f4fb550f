// What the native calls reach outside the script machine: the engine's
// window, display surfaces and input, and the assets. The host fills this
// in and hands it to the machine; handlers get it from NativeCall::services().
#pragma once
#include <cstdint>
#include <string>

#include "graphics/surface.h"
#include "scriptlib/math_numbers.h"

namespace vorlax {

class AssetManager;
class SpriteStage;
class TileMapStage;
class PrefsTable;
class PrefsDocument;
class SoundSystem;
class SoundObjects;
class FileStreams;

// The mouse state scripts read: taken at the last input poll.
struct MouseState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t left_down = 0;
  int32_t right_down = 0;
  // Per-frame events, 0 or 1 (the second press event is never set).
  int32_t press_event = 0;
  int32_t second_press_event = 0;
  int32_t left_double_click = 0;
  int32_t right_double_click = 0;
  int32_t wheel_steps = 0;

  void ClearEvents() {
    press_event = second_press_event = left_double_click = right_double_click = 0;
    wheel_steps = 0;
  }
};

// The engine's side of the input, window and drawing calls.
class EngineCalls {
 public:
  virtual ~EngineCalls() = default;

  // --- Input, as the last poll left it.
  virtual MouseState& mouse() = 0;
  // 0x8000 when held at the last poll, else 0.
  virtual int32_t shift_state() const = 0;
  virtual int32_t ctrl_state() const = 0;
  // Whether the key of an engine key code is held now.
  virtual bool KeyState(int32_t code) = 0;
  // The newest queued key, 0 when none.
  virtual int32_t PopKey() = 0;
  // As if typed: the hot keys act, other codes are queued.
  virtual void PushKey(int32_t code) = 0;

  // --- The window. Returns 0 on success, 1 on failure (also for a second window).
  virtual int32_t CreateGameWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                   bool full_screen) = 0;
  virtual bool HasWindow() const = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  virtual int32_t WindowLeft() const = 0;
  virtual int32_t WindowTop() const = 0;
  virtual int32_t ClientWidth() const = 0;
  virtual int32_t ClientHeight() const = 0;
  // 0 on success, 1 on failure.
  virtual int32_t EnterFullScreen() = 0;
  virtual void LeaveFullScreen() = 0;
  virtual bool IsFullScreen() const = 0;
  virtual void SetCursor(int32_t kind) = 0;

  // --- The display surfaces: null without a window.
  virtual Surface* background() = 0;
  virtual Surface* back_buffer() = 0;
  // Set: the back buffer keeps its content from frame to frame.
  virtual void SetSkipBackground(bool skip) = 0;
  // Copies the background over the back buffer and presents at once.
  virtual void ShowBackgroundNow() = 0;

  // --- Timing and the engine's own settings (the system library).
  // rate > 0: a tick of 1000 / rate milliseconds; otherwise no sleeping.
  virtual void SetFrameRate(int32_t rate) = 0;
  // The engine's millisecond clock now.
  virtual int64_t MillisecondsNow() const = 0;
  // The clock as the current frame step read it before the scripts ran.
  virtual int64_t FrameClock() const = 0;
  // The sleep time the last frame step computed (may be 0 or negative).
  virtual int64_t LastSleepTime() const = 0;
  virtual void SetFullScreenHotKey(int32_t code) = 0;
  virtual void SetQuitConfirmationText(const std::string& text) = 0;
  // Frame steps stop until the window regains the focus.
  virtual void Suspend() = 0;
};

// What the script libraries keep from call to call, one set per game.
struct LibraryState {
  // The unit of every angle of the mathematics calls; scripts start in degrees.
  AngleUnit angle_unit = AngleUnit::kDegrees;
  // The method started on an object or class when the engine shuts down;
  // a new one replaces the last.
  std::string exit_method;
  int32_t exit_handle = 0;
};

struct NativeServices {
  EngineCalls* engine = nullptr;
  AssetManager* assets = nullptr;
  SpriteStage* sprites = nullptr;
  TileMapStage* tile_maps = nullptr;
  PrefsTable* prefs_documents = nullptr;
  // The engine's user settings, which readPref and writePref use without a file.
  PrefsDocument* user_settings = nullptr;
  // The engine's sound system and the scripts' sound objects (group 80000).
  SoundSystem* sound = nullptr;
  SoundObjects* sound_objects = nullptr;
  // The scripts' open files and streams.
  FileStreams* file_streams = nullptr;
  LibraryState library;
};

}  // namespace vorlax
