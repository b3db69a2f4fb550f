// The game's one window: its frame memory (the back buffer's pixels), its
// placement, the window procedure that turns window events into engine keys,
// focus changes and quit requests, the mouse state gathered between polls,
// and presentation through the platform's display service.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "natives/native_services.h"
#include "platform/display.h"
#include "platform/input_replay.h"

namespace vorlax {

// What the window procedure asks of the engine.
class WindowOwner {
 public:
  virtual ~WindowOwner() = default;
  virtual void OnKey(int32_t engine_key) = 0;
  virtual void OnFocus(bool gained) = 0;
  // The close button: quit, asking with the confirmation text unless full screen.
  virtual void OnClose() = 0;
  // The application's quit message: quit without asking.
  virtual void OnQuit() = 0;
  // A maximise request.
  virtual void OnMaximise() = 0;
};

// Engine key codes of the keys without characters.
inline constexpr int32_t kEngineKeyPageUp = 200;
inline constexpr int32_t kEngineKeyF1 = 210;
inline constexpr int32_t kEngineKeyF4 = 213;
inline constexpr int32_t kEngineKeyF5 = 214;
inline constexpr int32_t kEngineKeyF6 = 215;
inline constexpr int32_t kEngineKeyF7 = 216;
inline constexpr int32_t kEngineKeyF11 = 220;

// The key translation of key-down messages: Page Up .. Delete and F1-F12 to
// 200-221; 0 for every other virtual key (their characters come as such).
int32_t EngineKeyOfVirtualKey(int32_t virtual_key);
// The virtual key whose state tells whether an engine key is held: letters
// map to their capitals, 200-209 to Page Up .. Delete, the rest to itself.
int32_t VirtualKeyOfEngineKey(int32_t code);

// Where a window of this outer size goes: (0, 0) is a centre request; a
// position too far out is pulled back. Coordinates of the outer window.
struct WindowPlacementInput {
  int32_t x = 0;
  int32_t y = 0;
  bool centre = false;
  int32_t client_width = 0;
  int32_t outer_width = 0;
  int32_t outer_height = 0;
  int32_t work_width = 0;
  int32_t work_height = 0;
};
platform::ScreenPoint PlaceWindow(const WindowPlacementInput& in);

class GameWindow {
 public:
  // The display backend (headless, SDL) is chosen by the caller.
  GameWindow(WindowOwner& owner, std::unique_ptr<platform::Display> display);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Opens the window with a client area of width × height. `centre` asks for
  // a centred window. False when the size is not usable or the display fails.
  bool Create(int32_t x, int32_t y, bool centre, int32_t width, int32_t height,
              const platform::DisplayOptions& options);
  bool created() const { return created_; }
  void Destroy();

  // The frame: rows of RGB565, pitch = width × 2 rounded up to 4 bytes.
  uint8_t* frame_pixels() { return frame_.data(); }
  int32_t pitch() const { return pitch_; }
  int32_t client_width() const { return width_; }
  int32_t client_height() const { return height_; }

  void SetTitle(const std::string& title);
  const std::string& title() const { return title_; }
  platform::ScreenPoint Position() const;
  void SetCursor(int32_t kind);
  bool EnterFullScreen();
  void LeaveFullScreen();
  bool full_screen() const;

  void Present();
  void SetLoadIndicator(bool on);

  // Replayed input joins the window's own events at each pump.
  void SetReplay(std::unique_ptr<platform::ReplayPlayer> replay) { replay_ = std::move(replay); }
  // Takes and handles every pending event, and with `replay_frame` the
  // replayed events up to that frame step. False after a quit message.
  bool PumpEvents(std::optional<uint64_t> replay_frame = std::nullopt);
  // One event through the window procedure (replay and tests).
  void HandleEvent(const platform::InputEvent& event);

  // The mouse as the engine's poll takes it: position clamped to the client
  // area, live button states and the events gathered since the last take
  // (which are then cleared).
  void TakeMouseState(MouseState& mouse);
  // Live state of a virtual key (the window's keyboard or the replay).
  bool KeyHeld(int32_t virtual_key) const;
  bool focus() const { return focus_; }
  bool minimised() const { return minimised_; }

 private:
  WindowOwner& owner_;
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<platform::ReplayPlayer> replay_;
  bool created_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pitch_ = 0;
  std::vector<uint8_t> frame_;
  std::string title_ = "Vorlax";
  // Gathered between polls.
  int32_t pointer_x_ = 0;
  int32_t pointer_y_ = 0;
  int32_t press_event_ = 0;
  int32_t left_double_click_ = 0;
  int32_t right_double_click_ = 0;
  int32_t wheel_steps_ = 0;
  bool focus_ = true;
  bool minimised_ = false;
};

}  // namespace vorlax
