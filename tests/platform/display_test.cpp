// The display backends: which one a run gets, the headless one's behaviour,
// and the SDL one on SDL's offscreen driver where that can start.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "platform/display.h"
#include "platform/process_state.h"
#include "platform/scoped_state.h"

namespace vorlax::platform {
namespace {

using testing::ScopedEnvironment;
using Kind = InputEvent::Kind;

// Each case must give the headless backend: one where VORLAX_HEADLESS asks for it, one where SDL's
// dummy or offscreen driver is set, one with no DISPLAY at all, and one with a DISPLAY that nobody
// answers on.
TEST(CreateDisplay, PicksHeadlessWithoutAReachableScreen) {
  struct Case {
    // std::nullopt unsets the variable for that case rather than setting it empty.
    std::optional<std::string> headless, driver, display;
  };
  const Case cases[] = {
      {"1", std::nullopt, ":0"},
      {std::nullopt, "dummy", ":0"},
      {std::nullopt, "offscreen", ":0"},
      {std::nullopt, std::nullopt, std::nullopt},
      // A display is named but nothing answers there: still headless.
      {std::nullopt, "x11", ":97531"},
  };
  // Unset for the whole test so a Wayland session cannot supply a screen.
  ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
  // Without a session bus address libdbus would try to start one through the
  // X display (and leak a buffer when that fails); a desktop session has one.
  ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlax-test-bus");
  for (const Case& c : cases) {
    // The three scoped variables are restored at the end of each pass, so one case's settings
    // never carry into the next.
    ScopedEnvironment headless("VORLAX_HEADLESS", c.headless);
    ScopedEnvironment driver("SDL_VIDEODRIVER", c.driver);
    ScopedEnvironment display("DISPLAY", c.display);
    std::unique_ptr<Display> chosen = CreateDisplay();
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->Name(), "headless") << c.headless.value_or("-") << " " << c.driver.value_or("-");
  }
}

// The headless display reports a fixed 1920 × 1080 work area with no frame border. It keeps the
// window position from the spec, allows full screen only while open, and never gives input.
TEST(HeadlessDisplay, KeepsTheWindowsSettingsAndGivesNoInput) {
  std::unique_ptr<Display> display = CreateHeadlessDisplay();
  EXPECT_STREQ(display->Name(), "headless");
  EXPECT_EQ(display->WorkArea().width, 1920);
  EXPECT_EQ(display->WorkArea().height, 1080);
  EXPECT_EQ(display->FrameExtra().width, 0);
  EXPECT_EQ(display->FrameExtra().height, 0);
  EXPECT_FALSE(display->IsOpen());
  EXPECT_FALSE(display->SetFullScreen(true));  // no window to make full screen

  // Title, width, height, x and y, with the remaining field left at its default.
  WindowSpec spec{"Game", 320, 240, 40, 50, {}};
  ASSERT_TRUE(display->Open(spec));
  EXPECT_TRUE(display->IsOpen());
  EXPECT_EQ(display->WindowPosition().x, 40);
  EXPECT_EQ(display->WindowPosition().y, 50);

  // 320 × 240 pixels of 16 bits each; the pitch of 640 is 320 pixels × 2 bytes.
  std::vector<uint16_t> frame(320 * 240, 0xF800);
  display->Present(frame.data(), 640);
  display->SetLoadIndicator(true);
  display->SetCursor(CursorKind::kWait);
  display->SetTitle("Other");
  std::vector<InputEvent> events;
  display->PollEvents(events);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(display->KeyHeld(vk::kShift));
  EXPECT_FALSE(display->ButtonHeld(0));

  EXPECT_TRUE(display->SetFullScreen(true));
  EXPECT_TRUE(display->IsFullScreen());
  EXPECT_TRUE(display->SetFullScreen(false));
  EXPECT_FALSE(display->IsFullScreen());
  // Left full screen before closing, so the checks below show that Close clears it.
  EXPECT_TRUE(display->SetFullScreen(true));

  // Close forgets both the full-screen flag and the position given at Open.
  display->Close();
  EXPECT_FALSE(display->IsOpen());
  EXPECT_FALSE(display->IsFullScreen());
  EXPECT_EQ(display->WindowPosition().x, 0);
  EXPECT_EQ(display->WindowPosition().y, 0);
}

// The SDL backend on the offscreen driver: a real SDL window that nobody sees.
class SdlOffscreen : public ::testing::Test {
 protected:
  // Opens one SDL window for each test, or skips the test where the driver cannot start. The
  // window is read back from the process state, where the open display records it as the message
  // box owner.
  void SetUp() override {
    display_ = CreateSdlDisplay();
    WindowSpec spec{"Caf\xE9", 320, 240, 10, 20, {}};
    if (!display_->Open(spec)) GTEST_SKIP() << "SDL's offscreen video driver cannot start here: " << SDL_GetError();
    window_ = static_cast<SDL_Window*>(ProcessState::Instance().message_box_owner);
    // Whatever opening the window queued (shown, exposed, focus) is not under test.
    std::vector<InputEvent> ignored;
    display_->PollEvents(ignored);
  }
  void TearDown() override {
    if (display_) display_->Close();
    // Closing must also clear the message box owner that opening set.
    EXPECT_EQ(ProcessState::Instance().message_box_owner, nullptr);
  }

  std::vector<InputEvent> Poll() {
    std::vector<InputEvent> events;
    display_->PollEvents(events);
    return events;
  }

  // SDL_PushEvent returns 1 when the event was queued; anything else fails the test with SDL's
  // reason.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  // Builds a key event addressed to the test window; a repeat of 1 marks an auto-repeated press.
  void PushKey(Uint32 type, SDL_Scancode scancode, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event e{};
    e.key.type = type;
    e.key.windowID = SDL_GetWindowID(window_);
    // The pressed state follows the type, as on key events SDL produces itself.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    Push(e);
  }

  void PushButton(Uint32 type, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event e{};
    e.button.type = type;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }

  void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.window.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = what;
    Push(e);
  }

  std::unique_ptr<Display> display_;
  SDL_Window* window_ = nullptr;
};

// Compares kind, code and position. Both lists must be the same length before any event is
// checked.
void ExpectEvents(const std::vector<InputEvent>& got, const std::vector<InputEvent>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << "#" << i;
    EXPECT_EQ(got[i].code, want[i].code) << "#" << i;
    EXPECT_EQ(got[i].x, want[i].x) << "#" << i;
    EXPECT_EQ(got[i].y, want[i].y) << "#" << i;
  }
}

// A title given in a single-byte encoding appears on the window as UTF-8, both at Open and through
// SetTitle. A second Open while the window exists is refused.
TEST_F(SdlOffscreen, OpensPresentsAndOwnsMessageBoxes) {
  EXPECT_STREQ(display_->Name(), "sdl");
  EXPECT_TRUE(display_->IsOpen());
  ASSERT_NE(window_, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window_), "Caf\xC3\xA9");  // the title in UTF-8
  display_->SetTitle("\x80 5");
  EXPECT_STREQ(SDL_GetWindowTitle(window_), "\xE2\x82\xAC 5");
  EXPECT_FALSE(display_->Open({"Again", 320, 240, 0, 0, {}}));  // one window only

  // Presents a frame both with and without the load indicator, then toggles full screen both ways.
  std::vector<uint16_t> frame(320 * 240, 0x07E0);
  display_->Present(frame.data(), 640);
  display_->SetLoadIndicator(true);
  display_->Present(frame.data(), 640);
  display_->SetLoadIndicator(false);
  display_->SetCursor(CursorKind::kHand);
  EXPECT_TRUE(display_->SetFullScreen(true));
  EXPECT_TRUE(display_->IsFullScreen());
  EXPECT_TRUE(display_->SetFullScreen(false));
  EXPECT_FALSE(display_->IsFullScreen());
}

// Keys come out as virtual-key codes, and an auto-repeat is another key down. Return and Ctrl+C
// also give characters 13 and 3, keypad 8 gives 0x26 or 0x68 depending on Num Lock, and Alt+F4
// still arrives as 0x73. The text input yields 'a' and 0x80; its last character yields no event.
TEST_F(SdlOffscreen, KeysAsAWindowsWindowGetsThem) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1);  // auto-repeat
  PushKey(SDL_KEYUP, SDL_SCANCODE_A, KMOD_NONE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NONE);  // Num Lock off: Up
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NUM);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
  SDL_Event text{};
  text.text.type = SDL_TEXTINPUT;
  text.text.windowID = SDL_GetWindowID(window_);
  SDL_strlcpy(text.text.text, "a\xE2\x82\xAC\xF0\x9F\x98\x80", sizeof text.text.text);
  Push(text);
  ExpectEvents(Poll(), {
                           {Kind::kKeyDown, 'A'},
                           {Kind::kKeyDown, 'A'},
                           {Kind::kKeyUp, 'A'},
                           {Kind::kKeyDown, 0x0D},
                           {Kind::kCharacter, 13},
                           {Kind::kKeyDown, 'C'},
                           {Kind::kCharacter, 3},
                           {Kind::kKeyDown, 0x26},
                           {Kind::kKeyDown, 0x68},
                           {Kind::kKeyDown, 0x73},
                           {Kind::kCharacter, 'a'},
                           {Kind::kCharacter, 0x80},
                       });
}

// With the window at 640 × 480 and the game at 320 × 240, positions are halved: (101, 51) becomes
// (50, 25), and (639, 479) becomes (319, 239).
TEST_F(SdlOffscreen, MouseInGamePixelsAndWindowRequests) {
  // The window at twice the game's size: the frame fills it at factor 2.
  SDL_SetWindowSize(window_, 640, 480);
  // Drains what the resize queued, so only the events pushed below are compared.
  Poll();
  SDL_Event motion{};
  motion.motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(window_);
  motion.motion.x = 101;
  motion.motion.y = 51;
  Push(motion);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 20, 40);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 20, 40);
  // A left press with clicks 2 becomes one double click, not a second button down.
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 20, 40);
  // The middle button gives no event, and the right button comes out as button 1.
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 20, 40);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 639, 479);
  SDL_Event wheel{};
  wheel.wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = SDL_GetWindowID(window_);
  wheel.wheel.y = -1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(wheel);
  // Each wheel step is 120: y = -1 gives -120, and y = 2 with the flipped direction is negated to
  // -240.
  wheel.wheel.y = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(wheel);
  // Focus lost and focus gained become kFocus with codes 0 and 1.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
  ExpectEvents(Poll(), {
                           {Kind::kMouseMove, 0, 50, 25},
                           {Kind::kButtonDown, 0, 10, 20},
                           {Kind::kButtonUp, 0, 10, 20},
                           {Kind::kDoubleClick, 0, 10, 20},
                           {Kind::kButtonDown, 1, 319, 239},
                           {Kind::kWheel, -120},
                           {Kind::kWheel, -240},
                           {Kind::kFocus, 0},
                           {Kind::kFocus, 1},
                           {Kind::kMinimised},
                           {Kind::kRestored},
                           {Kind::kMaximised},
                       });
}

// A window close followed by a quit collapses into one kClose in the same poll.
TEST_F(SdlOffscreen, OneCloseClickIsOneCloseRequest) {
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  ExpectEvents(Poll(), {{Kind::kClose}});
  // A quit on its own is the application's quit.
  Push(quit);
  ExpectEvents(Poll(), {{Kind::kQuit}});
}

}  // namespace
}  // namespace vorlax::platform
