/*
 * Keeps a window's 16-bit frame buffer and its display backend, and turns the backend's events
 * into the owner's callbacks. Create sizes and zeroes the frame, places the window and opens the
 * display, and Present hands the frame to the backend. PumpEvents gathers live events plus
 * replayed ones for a frame. HandleEvent maps keys to engine codes for the WindowOwner and stores
 * the pointer and the one-shot clicks and wheel notches that TakeMouseState hands out and clears.
 */
#include "host/game_window.h"

#include <algorithm>

namespace vorlax {

namespace vk = platform::vk;
using platform::InputEvent;

// The ten navigation keys map to consecutive engine codes from kEngineKeyPageUp in table order, so
// Home gives kEngineKeyPageUp + 3, and F1 to F12 map to consecutive codes from kEngineKeyF1. Any
// other key gives 0, which HandleEvent drops; typed characters arrive as character events instead.
int32_t EngineKeyOfVirtualKey(int32_t virtual_key) {
  // Page Up, Page Down, End, Home, Left, Up, Right, Down, Insert, Delete.
  static constexpr int32_t kNavigation[] = {vk::kPrior, vk::kNext,  vk::kEnd,  vk::kHome,
                                            vk::kLeft,  vk::kUp,    vk::kRight, vk::kDown,
                                            vk::kInsert, vk::kDelete};
  for (int32_t i = 0; i < 10; ++i) {
    if (kNavigation[i] == virtual_key) return kEngineKeyPageUp + i;
  }
  if (virtual_key >= vk::kF1 && virtual_key <= vk::kF12) return kEngineKeyF1 + (virtual_key - vk::kF1);
  return 0;
}

int32_t VirtualKeyOfEngineKey(int32_t code) {
  static constexpr int32_t kNavigation[] = {vk::kPrior, vk::kNext,  vk::kEnd,  vk::kHome,
                                            vk::kLeft,  vk::kUp,    vk::kRight, vk::kDown,
                                            vk::kInsert, vk::kDelete};
  // A lower-case letter becomes its upper-case code ('q' gives 'Q'), the ten navigation codes go
  // back through the same table, and every other code is returned unchanged.
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code >= kEngineKeyPageUp && code < kEngineKeyPageUp + 10) return kNavigation[code - kEngineKeyPageUp];
  return code;
}

// Centring uses the work area less the outer size, so a 1920 by 1040 area and a 656 by 519 window
// give (632, 260). A requested spot is kept unless it lies too far off any edge: a negative top
// becomes y 50, and each other case centres that coordinate.
platform::ScreenPoint PlaceWindow(const WindowPlacementInput& in) {
  int32_t centre_x = (in.work_width - in.outer_width) / 2;
  int32_t centre_y = (in.work_height - in.outer_height) / 2;
  if (in.centre) return {centre_x, centre_y};
  platform::ScreenPoint at{in.x, in.y};
  if (at.x < -(in.client_width / 2)) at.x = centre_x;
  if (at.y < 0) at.y = 50;
  if (at.x > in.work_width - in.outer_width / 2) at.x = centre_x;
  if (at.y > in.work_height - in.outer_height / 2) at.y = centre_y;
  return at;
}

GameWindow::GameWindow(WindowOwner& owner, std::unique_ptr<platform::Display> display)
    : owner_(owner), display_(std::move(display)) {}

GameWindow::~GameWindow() { Destroy(); }

bool GameWindow::Create(int32_t x, int32_t y, bool centre, int32_t width, int32_t height,
                        const platform::DisplayOptions& options) {
  if (created_) return false;
  // A frame the size of the packed pictures' limits is the most any game draws.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  width_ = width;
  height_ = height;
  // Two bytes per pixel, rounded up to a multiple of four bytes: a width of 641 gives 1282 and
  // then a pitch of 1284.
  pitch_ = (width * 2 + 3) & ~3;
  frame_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height), 0);
  press_event_ = left_double_click_ = right_double_click_ = wheel_steps_ = 0;

  platform::ScreenSize work = display_->WorkArea();
  platform::ScreenSize extra = display_->FrameExtra();
  platform::ScreenPoint at = PlaceWindow({.x = x,
                                          .y = y,
                                          .centre = centre,
                                          .client_width = width,
                                          .outer_width = width + extra.width,
                                          .outer_height = height + extra.height,
                                          .work_width = work.width,
                                          .work_height = work.height});
  platform::WindowSpec spec{.title = title_,
                            .width = width,
                            .height = height,
                            .x = at.x,
                            .y = at.y,
                            .options = options};
  if (!display_->Open(spec)) {
    // A failed open leaves no frame and zero sizes, so the object is as before the call and Create
    // can be retried.
    frame_.clear();
    width_ = height_ = pitch_ = 0;
    return false;
  }
  created_ = true;
  // The first paint shows the (black) frame.
  Present();
  return true;
}

void GameWindow::Destroy() {
  if (!created_) return;
  // Full screen is left before closing; the destructor calls this too, and the created_ check
  // makes a repeat call do nothing.
  if (display_->IsFullScreen()) display_->SetFullScreen(false);
  display_->Close();
  created_ = false;
}

void GameWindow::SetTitle(const std::string& title) {
  title_ = title;
  if (created_) display_->SetTitle(title_);
}

platform::ScreenPoint GameWindow::Position() const {
  return created_ ? display_->WindowPosition() : platform::ScreenPoint{};
}

void GameWindow::SetCursor(int32_t kind) {
  using platform::CursorKind;
  CursorKind cursor = CursorKind::kArrow;
  // Kinds 2 to 6 pick wait, hand, cross, not-allowed and text beam; every other kind is the arrow.
  switch (kind) {
    case 2: cursor = CursorKind::kWait; break;
    case 3: cursor = CursorKind::kHand; break;
    case 4: cursor = CursorKind::kCross; break;
    case 5: cursor = CursorKind::kNotAllowed; break;
    case 6: cursor = CursorKind::kTextBeam; break;
    default: break;
  }
  if (created_) display_->SetCursor(cursor);
}

bool GameWindow::EnterFullScreen() {
  if (!created_) return false;
  if (display_->IsFullScreen()) return true;
  return display_->SetFullScreen(true);
}

void GameWindow::LeaveFullScreen() {
  if (created_ && display_->IsFullScreen()) display_->SetFullScreen(false);
}

bool GameWindow::full_screen() const { return created_ && display_->IsFullScreen(); }

void GameWindow::Present() {
  if (created_) display_->Present(reinterpret_cast<const uint16_t*>(frame_.data()), pitch_);
}

void GameWindow::SetLoadIndicator(bool on) {
  if (created_) display_->SetLoadIndicator(on);
}

bool GameWindow::PumpEvents(std::optional<uint64_t> replay_frame) {
  // A local list: handling an event can run scripts, and a debugger that
  // stops in them pumps again.
  std::vector<InputEvent> pending;
  if (created_) display_->PollEvents(pending);
  // Replayed events of frames without a window are dropped, as a window
  // that does not exist receives nothing.
  std::vector<InputEvent> replayed;
  // Replayed events follow the live ones of the same poll; without a frame number no replay is
  // read.
  if (replay_ && replay_frame) replay_->EventsFor(*replay_frame, replayed);
  if (created_) pending.insert(pending.end(), replayed.begin(), replayed.end());
  bool keep_running = true;
  for (const InputEvent& event : pending) {
    if (event.kind == InputEvent::Kind::kQuit) {
      keep_running = false;
      continue;
    }
    HandleEvent(event);
  }
  return keep_running;
}

void GameWindow::HandleEvent(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::kKeyDown: {
      int32_t code = EngineKeyOfVirtualKey(event.code);
      if (code != 0) owner_.OnKey(code);
      break;
    }
    case InputEvent::Kind::kKeyUp:
      break;
    case InputEvent::Kind::kCharacter:
      // Only the low byte of a character is passed on.
      owner_.OnKey(event.code & 0xFF);
      break;
    case InputEvent::Kind::kMouseMove:
      pointer_x_ = event.x;
      pointer_y_ = event.y;
      break;
    case InputEvent::Kind::kButtonDown:
      // Both buttons set the one press event.
      pointer_x_ = event.x;
      pointer_y_ = event.y;
      press_event_ = 1;
      break;
    case InputEvent::Kind::kButtonUp:
      pointer_x_ = event.x;
      pointer_y_ = event.y;
      break;
    case InputEvent::Kind::kDoubleClick:
      pointer_x_ = event.x;
      pointer_y_ = event.y;
      if (event.code == 0) left_double_click_ = 1;
      else right_double_click_ = 1;
      break;
    case InputEvent::Kind::kWheel:
      // Each message adds its own notches, a partial notch counting nothing.
      wheel_steps_ += event.code / platform::kWheelDelta;
      break;
    case InputEvent::Kind::kFocus:
      focus_ = event.code != 0;
      // Gaining the focus while minimised is not forwarded; the owner hears of it when the window
      // is restored.
      if (event.code != 0) {
        if (!minimised_) owner_.OnFocus(true);
      } else {
        owner_.OnFocus(false);
      }
      break;
    case InputEvent::Kind::kMinimised:
      minimised_ = true;
      owner_.OnFocus(false);
      break;
    case InputEvent::Kind::kRestored:
      minimised_ = false;
      owner_.OnFocus(true);
      break;
    case InputEvent::Kind::kMaximised:
      minimised_ = false;
      owner_.OnMaximise();
      break;
    case InputEvent::Kind::kClose:
      owner_.OnClose();
      break;
    case InputEvent::Kind::kQuit:
      owner_.OnQuit();
      break;
  }
}

// The pointer is clamped to 0..width and 0..height inclusive; the press, double-click and wheel
// values are cleared here, so each is reported once.
void GameWindow::TakeMouseState(MouseState& mouse) {
  mouse.x = std::clamp(pointer_x_, 0, width_);
  mouse.y = std::clamp(pointer_y_, 0, height_);
  mouse.left_down = KeyHeld(platform::vk::kLeftButton) ? 1 : 0;
  mouse.right_down = KeyHeld(platform::vk::kRightButton) ? 1 : 0;
  mouse.press_event = press_event_;
  mouse.second_press_event = 0;
  mouse.left_double_click = left_double_click_;
  mouse.right_double_click = right_double_click_;
  mouse.wheel_steps = wheel_steps_;
  press_event_ = left_double_click_ = right_double_click_ = wheel_steps_ = 0;
}

// A key or button counts as held when either the replay or the live backend holds it; buttons need
// an open window, but other keys are asked of the backend even before Create.
bool GameWindow::KeyHeld(int32_t virtual_key) const {
  if (virtual_key < 0 || virtual_key > 255) return false;
  if (virtual_key == platform::vk::kLeftButton || virtual_key == platform::vk::kRightButton) {
    int32_t button = virtual_key == platform::vk::kLeftButton ? 0 : 1;
    if (replay_ && replay_->ButtonHeld(button)) return true;
    return created_ && display_->ButtonHeld(button);
  }
  if (replay_ && replay_->KeyHeld(virtual_key)) return true;
  return display_->KeyHeld(virtual_key);
}

}  // namespace vorlax
