// The window and presentation service: one window showing the game's RGB565
// frame, its input, its cursor and full screen. Backends: SDL2 (a real
// window) and headless (nothing on screen); a Win32 backend will stand
// beside them. Nothing outside platform/ sees how a backend does its work.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_event.h"

namespace vorlax::platform {

enum class CursorKind : uint8_t { kArrow, kWait, kHand, kCross, kNotAllowed, kTextBeam };

// How the frame fills a window larger than the game (the `Display` section
// of the user settings).
enum class ScaleMode : uint8_t {
  kInteger,  // the largest whole factor that fits, centred (default)
  kStretch,  // as large as fits, aspect kept, letterboxed
};
struct DisplayOptions {
  ScaleMode scale = ScaleMode::kInteger;
  bool smooth = false;  // linear filtering instead of nearest
};

struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
};
struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct WindowSpec {
  std::string title;
  // The game's frame (client area at scale 1).
  int32_t width = 0;
  int32_t height = 0;
  // Outer top-left corner in screen pixels, already placed by the caller.
  int32_t x = 0;
  int32_t y = 0;
  DisplayOptions options;
};

class Display {
 public:
  virtual ~Display() = default;

  // "sdl" or "headless".
  virtual const char* Name() const = 0;
  // The usable screen area and the window frame's extra size around a
  // client area, for placing a window before it opens.
  virtual ScreenSize WorkArea() const = 0;
  virtual ScreenSize FrameExtra() const = 0;

  // Opens the one window; false when it cannot (the caller stays windowless).
  virtual bool Open(const WindowSpec& spec) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;

  virtual void SetTitle(const std::string& title) = 0;
  virtual ScreenPoint WindowPosition() const = 0;
  virtual void SetCursor(CursorKind kind) = 0;
  // Desktop full screen, the frame scaled and letterboxed; true when the
  // window is in the asked state afterwards.
  virtual bool SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() const = 0;

  // Shows a frame of the window's size: rows `pitch` bytes apart.
  virtual void Present(const uint16_t* pixels, int32_t pitch) = 0;
  // The load indicator: a white 10 × 10 square at (10, 10) of the frame while on.
  virtual void SetLoadIndicator(bool on) = 0;

  // Takes every pending window event, in order, appending to `events`.
  virtual void PollEvents(std::vector<InputEvent>& events) = 0;
  // Live state: a virtual key held now, a mouse button (0 left, 1 right) held now.
  virtual bool KeyHeld(int32_t virtual_key) const = 0;
  virtual bool ButtonHeld(int32_t button) const = 0;
};

// The backend for this run: headless when VORLAX_HEADLESS=1, when
// SDL_VIDEODRIVER is "dummy" or "offscreen", or when no display can be
// reached; SDL otherwise.
std::unique_ptr<Display> CreateDisplay();
// The two backends by name, for tests and benchmarks.
std::unique_ptr<Display> CreateHeadlessDisplay();
std::unique_ptr<Display> CreateSdlDisplay();

}  // namespace vorlax::platform
