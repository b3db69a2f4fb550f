// The window through SDL2: a resizable, high-DPI aware window whose renderer
// shows the RGB565 frame from a streaming texture, scaled by FitFrame, and
// whose events are turned into the messages a Windows window receives.
#include <SDL.h>

#include <array>
#include <vector>

#include "platform/display.h"
#include "platform/frame_fit.h"
#include "platform/message_box.h"
#include "platform/sdl/display_sdl.h"
#include "platform/sdl/sdl_input_map.h"
#include "platform/sdl/sdl_video.h"
#include "platform/windows1252.h"

namespace vorlax::platform {
namespace {

using Kind = InputEvent::Kind;

// Virtual key to the scancodes that give it, with Num Lock off ([0]) and on
// ([1]); built once from the forward table so the two cannot disagree.
using InverseTable = std::array<std::array<std::vector<int32_t>, 256>, 2>;
// Built on the first call (static initialisation is thread-safe) by scanning every scancode for
// each of keys 1 to 255 in both Num Lock states, so KeyHeld later needs only a lookup.
const InverseTable& Inverse() {
  static const InverseTable table = [] {
    InverseTable t;
    for (int lock = 0; lock < 2; ++lock) {
      // Key 0 is left with no scancodes; KeyHeld rejects it before looking.
      for (int32_t key = 1; key < 256; ++key) t[lock][key] = ScancodesForVirtualKey(key, lock == 1);
    }
    return t;
  }();
  return table;
}

// kArrow, and any value not listed, gives SDL's arrow cursor.
SDL_SystemCursor SystemCursor(CursorKind kind) {
  switch (kind) {
    case CursorKind::kWait: return SDL_SYSTEM_CURSOR_WAIT;
    case CursorKind::kHand: return SDL_SYSTEM_CURSOR_HAND;
    case CursorKind::kCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorKind::kNotAllowed: return SDL_SYSTEM_CURSOR_NO;
    case CursorKind::kTextBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorKind::kArrow: break;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

// Thickness in pixels of the window decorations around the client area; all zero until a window
// has been measured.
struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Owns one window with its renderer, streaming texture and cursors. Video is started at most once
// per object and stopped in the destructor, so Open and Close can alternate without restarting
// SDL.
class SdlDisplay final : public Display {
 public:
  // StopSdlVideo only balances a start this object made.
  ~SdlDisplay() override {
    Close();
    for (SDL_Cursor*& cursor : cursors_) {
      if (cursor) SDL_FreeCursor(cursor);
      cursor = nullptr;
    }
    if (video_) StopSdlVideo();
  }

  // A success is kept; after a failure the next call tries again.
  bool StartVideo() {
    if (!video_) video_ = StartSdlVideo();
    return video_;
  }

  const char* Name() const override { return "sdl"; }

  ScreenSize WorkArea() const override {
    SDL_Rect area;
    // With no window, or when SDL cannot tell which display holds it (a negative index), the first
    // display is asked.
    int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (video_ && SDL_GetDisplayUsableBounds(index < 0 ? 0 : index, &area) == 0) return {area.w, area.h};
    return {1920, 1080};  // nothing to ask: a common desktop size
  }

  // Known once a window has been shown; until then the frame is taken as none.
  ScreenSize FrameExtra() const override {
    // Borders of 30 top, 1 left, 1 bottom and 1 right give 2 extra wide and 31 extra high.
    return {borders_.left + borders_.right, borders_.top + borders_.bottom};
  }

  bool Open(const WindowSpec& spec) override {
    // Refuses a second window, an empty or negative size, and a machine where video cannot start.
    if (window_ || spec.width <= 0 || spec.height <= 0 || !StartVideo()) return false;
    // The game size fixes the texture size; later resizes only change how FitFrame scales it.
    game_ = {spec.width, spec.height};
    options_ = spec.options;
    title_ = spec.title;
    // Alt+Tab away from full screen leaves the window as it is, as the
    // windowed desktop full screen does on Windows.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL places the client area; the caller gives the outer corner.
    window_ = SDL_CreateWindow(Windows1252ToUtf8(title_).c_str(), spec.x + borders_.left, spec.y + borders_.top,
                               spec.width, spec.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    // borders_ is zero at the first open, so the client corner was placed at spec.x, spec.y; once
    // measured, the window is moved so its outer corner lands there, and later opens place it
    // right at once. Only top and left decide the position.
    Borders measured;
    if (SDL_GetWindowBordersSize(window_, &measured.top, &measured.left, &measured.bottom, &measured.right) == 0 &&
        (measured.top != borders_.top || measured.left != borders_.left)) {
      borders_ = measured;
      SDL_SetWindowPosition(window_, spec.x + borders_.left, spec.y + borders_.top);
    }

    // The default renderer first, then SDL's software renderer.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, spec.width,
                                   spec.height);
    }
    // Close destroys whichever of renderer and window exist; video stays started.
    if (!texture_) {
      Close();
      return false;
    }
    // Linear filtering smooths the scaled frame; nearest keeps hard pixel edges.
    SDL_SetTextureScaleMode(texture_, options_.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // The frame starts black, as a fresh bitmap does.
    std::vector<uint16_t> black(static_cast<size_t>(spec.width) * spec.height, 0);
    // The pitch is in bytes: two per RGB565 pixel.
    SDL_UpdateTexture(texture_, nullptr, black.data(), spec.width * 2);

    // Message boxes are owned by this window until Close clears it, before the window is
    // destroyed.
    SetMessageBoxOwner(window_);
    SDL_StartTextInput();
    // Applies a cursor chosen before the window existed.
    SetCursor(cursor_kind_);
    Redraw();
    return true;
  }

  bool IsOpen() const override { return window_ != nullptr; }

  // Video keeps running so a window can be opened again; texture and renderer go before the window
  // they belong to.
  void Close() override {
    if (!window_) return;
    SetMessageBoxOwner(nullptr);
    SDL_StopTextInput();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    full_screen_ = false;
  }

  // SDL takes UTF-8 while the game's text is Windows-1252.
  void SetTitle(const std::string& title) override {
    title_ = title;
    if (window_) SDL_SetWindowTitle(window_, Windows1252ToUtf8(title_).c_str());
  }

  ScreenPoint WindowPosition() const override {
    if (!window_) return {};
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    // The reverse of Open's offset: with a 1-pixel left and 30-pixel top border, a client at 101,
    // 130 gives 100, 100.
    return {x - borders_.left, y - borders_.top};
  }

  // The kind is remembered even without video so Open can apply it; each SDL cursor is made on
  // first use, cached per kind and freed only in the destructor.
  void SetCursor(CursorKind kind) override {
    cursor_kind_ = kind;
    if (!video_) return;
    SDL_Cursor*& cursor = cursors_[static_cast<size_t>(kind)];
    if (!cursor) cursor = SDL_CreateSystemCursor(SystemCursor(kind));
    if (cursor) SDL_SetCursor(cursor);
  }

  bool SetFullScreen(bool on) override {
    // With no window only a request for windowed counts as done.
    if (!window_) return !on;
    if (on == full_screen_) return true;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    full_screen_ = on;
    // A window maximised by the user went full screen; coming back it must
    // not be maximised again, or the next maximise message would re-enter.
    if (!on && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(window_);
    // The drawable size has changed, so the frame is placed again.
    Redraw();
    return true;
  }
  bool IsFullScreen() const override { return full_screen_; }

  // pitch is the caller's row length in bytes; the pixels must cover the game-sized texture.
  void Present(const uint16_t* pixels, int32_t pitch) override {
    if (!texture_) return;
    SDL_UpdateTexture(texture_, nullptr, pixels, pitch);
    Redraw();
  }

  // Redraws at once so the square changes even while no new frame arrives.
  void SetLoadIndicator(bool on) override {
    load_indicator_ = on;
    Redraw();
  }

  // Drains every pending SDL event and appends the translations in order. closed lives for one
  // call, so a window close followed by SDL's quit in the same batch gives one request.
  void PollEvents(std::vector<InputEvent>& events) override {
    if (!video_) return;
    SDL_Event ev;
    bool closed = false;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          // The quit SDL may add after the last window's close is the same request.
          if (!closed) events.push_back({Kind::kQuit});
          break;
        case SDL_WINDOWEVENT:
          WindowEvent(ev.window, events, closed);
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          KeyEvent(ev.key, events);
          break;
        case SDL_TEXTINPUT:
          // One character event per Windows-1252 byte; characters with no byte there are dropped
          // by the conversion.
          for (char c : Utf8ToWindows1252(ev.text.text)) {
            events.push_back({Kind::kCharacter, static_cast<unsigned char>(c)});
          }
          break;
        case SDL_MOUSEMOTION: {
          ScreenPoint p = ToGame(ev.motion.x, ev.motion.y);
          events.push_back({Kind::kMouseMove, 0, p.x, p.y});
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          int32_t code = ButtonCode(ev.button.button);
          // Only the left and right buttons are reported.
          if (code < 0) break;
          // SDL counts successive clicks, so a quick second press becomes a double-click.
          Kind kind = ev.type == SDL_MOUSEBUTTONUP ? Kind::kButtonUp : ButtonDownKind(ev.button.clicks);
          ScreenPoint p = ToGame(ev.button.x, ev.button.y);
          events.push_back({kind, code, p.x, p.y});
          break;
        }
        case SDL_MOUSEWHEEL:
          // Horizontal-only wheel motion has y of 0 and is ignored.
          if (ev.wheel.y != 0) {
            events.push_back({Kind::kWheel, WheelDistance(ev.wheel.y, ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)});
          }
          break;
        default:
          break;
      }
    }
  }

  // For keys, true when any scancode giving the key under the current Num Lock state is down:
  // either Shift answers for VK_SHIFT.
  bool KeyHeld(int32_t virtual_key) const override {
    if (virtual_key == vk::kLeftButton) return ButtonHeld(0);
    if (virtual_key == vk::kRightButton) return ButtonHeld(1);
    if (!video_ || virtual_key <= 0 || virtual_key > 255) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    const bool num_lock = (SDL_GetModState() & KMOD_NUM) != 0;
    for (int32_t scancode : Inverse()[num_lock ? 1 : 0][virtual_key]) {
      // The count check keeps the lookup inside SDL's array.
      if (scancode < count && state[scancode]) return true;
    }
    return false;
  }

  bool ButtonHeld(int32_t button) const override {
    if (!video_ || (button != 0 && button != 1)) return false;
    Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    return (held & SDL_BUTTON(button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT)) != 0;
  }

 private:
  // Real pixels, which can exceed the window size on a high-DPI screen; zero when there is no
  // renderer or SDL fails.
  ScreenSize DrawableSize() const {
    ScreenSize size;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &size.width, &size.height) != 0) size = {};
    return size;
  }

  // Shows the texture's frame again (after a present, an exposure, a resize
  // or a change of the load indicator).
  void Redraw() {
    // Clearing first leaves black bars wherever the fitted frame does not reach.
    if (!texture_) return;
    const FrameRect placed = FitFrame(game_, DrawableSize(), options_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target = {placed.x, placed.y, placed.width, placed.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    if (load_indicator_) {
      // A 10 by 10 square at game position 10, 10, scaled with the frame.
      const FrameRect square = GameToDrawable({10, 10, 10, 10}, placed, game_);
      const SDL_Rect fill = {square.x, square.y, square.width, square.height};
      SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
      SDL_RenderFillRect(renderer_, &fill);
    }
    SDL_RenderPresent(renderer_);
  }

  ScreenPoint ToGame(int32_t x, int32_t y) const {
    ScreenSize window;
    // Events use window units while the frame is placed in drawable pixels, so both sizes are
    // passed.
    SDL_GetWindowSize(window_, &window.width, &window.height);
    const ScreenSize drawable = DrawableSize();
    return WindowToGame({x, y}, window, drawable, FitFrame(game_, drawable, options_), game_);
  }

  // An exposure or resize only redraws and reaches the game as no event.
  void WindowEvent(const SDL_WindowEvent& ev, std::vector<InputEvent>& events, bool& closed) {
    switch (ev.event) {
      case SDL_WINDOWEVENT_CLOSE:
        events.push_back({Kind::kClose});
        // Lets PollEvents drop the quit SDL may add after it.
        closed = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: events.push_back({Kind::kFocus, 1}); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: events.push_back({Kind::kFocus, 0}); break;
      case SDL_WINDOWEVENT_MINIMIZED: events.push_back({Kind::kMinimised}); break;
      case SDL_WINDOWEVENT_RESTORED: events.push_back({Kind::kRestored}); break;
      case SDL_WINDOWEVENT_MAXIMIZED: events.push_back({Kind::kMaximised}); break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED: Redraw(); break;
      default: break;
    }
  }

  void KeyEvent(const SDL_KeyboardEvent& ev, std::vector<InputEvent>& events) {
    const Uint16 mod = ev.keysym.mod;
    const int32_t key = ScancodeToVirtualKey(ev.keysym.scancode, (mod & KMOD_NUM) != 0);
    // Keys with no virtual-key code are dropped, down and up.
    if (key == 0) return;
    if (ev.type == SDL_KEYUP) {
      events.push_back({Kind::kKeyUp, key});
      return;
    }
    // Repeats included: Windows sends a key down for each.
    events.push_back({Kind::kKeyDown, key});
    // Ctrl+A gives a key down for 'A' and then character 1.
    const int32_t character = ControlCharacter(key, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0);
    if (character != 0) events.push_back({Kind::kCharacter, character});
  }

  // True while this object holds one successful StartSdlVideo.
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // One cached cursor per CursorKind, null until first used.
  std::array<SDL_Cursor*, 6> cursors_ = {};
  Borders borders_;
  ScreenSize game_;
  DisplayOptions options_;
  std::string title_;
  CursorKind cursor_kind_ = CursorKind::kArrow;
  bool full_screen_ = false;
  bool load_indicator_ = false;
};

}  // namespace

// Does not start video; Open starts it.
std::unique_ptr<Display> CreateSdlDisplay() { return std::make_unique<SdlDisplay>(); }

// A null result tells the caller this backend cannot run; the failed object stops no video, since
// it started none.
std::unique_ptr<Display> TryCreateSdlDisplay() {
  auto display = std::make_unique<SdlDisplay>();
  if (!display->StartVideo()) return nullptr;
  return display;
}

}  // namespace vorlax::platform
