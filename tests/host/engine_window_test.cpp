// The engine's window, display and input: window creation and placement,
// the window procedure, the key queue with its hot keys, the input poll,
// the frame's render order, screenshots, virtual time and the frame dump.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/image_decode.h"
#include "host/class_files.h"
#include "host/engine.h"
#include "host/fake_display.h"
#include "messages/messages.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using platform::InputEvent;
namespace vk = platform::vk;
using Kind = InputEvent::Kind;

class EngineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    PathVariables::Instance().Clear();
    SetPathVariable("userINI", temp / "game.ini");
    SetPathVariable("desktop", temp.path());
    temp.Write("Main.zcl", testing::AssembleClassText(testing::kQuietMain, "Main"));
    engine.pack_mode = false;
    engine.search_path = temp.path();
    engine.UseDisplay(std::make_unique<testing::FakeDisplay>(display));
    engine.Initialise();
    // The quit routine records its calls; the player declines.
    Messages::Instance().quit_routine = [this](int code, const std::string& text) {
      quits.push_back(std::to_string(code) + ":" + text);
    };
  }
  void TearDown() override {
    engine.Teardown();
    Messages::Instance().Reset();
    PathVariables::Instance().Clear();
  }

  void Hold(int32_t virtual_key) { display.held_keys.insert(virtual_key); }
  std::vector<int32_t> DrainKeys() {
    std::vector<int32_t> keys;
    while (int32_t key = engine.PopKey()) keys.push_back(key);
    return keys;
  }
  // One window event through the poll, as the window would receive it.
  void Deliver(std::vector<InputEvent> events) {
    display.events = std::move(events);
    engine.PollInput();
  }

  testing::TempFolder temp;
  testing::FakeDisplayState display;
  Engine engine;
  std::vector<std::string> quits;
};

TEST(WindowPlacementTest, PlacesAsTheWindowRulesSay) {
  // Work area 1000 x 800; outer window 330 x 270 for a 320 x 240 client.
  struct Case {
    int32_t x, y;
    bool centre;
    int32_t want_x, want_y;
  };
  const Case cases[] = {
      {0, 0, true, 335, 265},     // a centre request
      {5, -20, false, 5, 50},     // above the screen: y = 50
      {-161, 40, false, 335, 40}, // more than half the client width off the left
      {-160, 40, false, -160, 40},
      {836, 40, false, 335, 40},  // x beyond work width - outer width / 2
      {835, 40, false, 835, 40},
      {40, 666, false, 40, 265},  // y beyond work height - outer height / 2
  };
  for (const Case& c : cases) {
    platform::ScreenPoint at = PlaceWindow({.x = c.x, .y = c.y, .centre = c.centre,
                                            .client_width = 320, .outer_width = 330,
                                            .outer_height = 270, .work_width = 1000,
                                            .work_height = 800});
    EXPECT_EQ(at.x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(at.y, c.want_y) << c.x << "," << c.y;
  }
}

TEST(KeyTranslationTest, NavigationAndFunctionKeysBecomeEngineKeys) {
  EXPECT_EQ(EngineKeyOfVirtualKey(vk::kPrior), 200);
  EXPECT_EQ(EngineKeyOfVirtualKey(vk::kDown), 207);
  EXPECT_EQ(EngineKeyOfVirtualKey(vk::kDelete), 209);
  EXPECT_EQ(EngineKeyOfVirtualKey(vk::kF1), 210);
  EXPECT_EQ(EngineKeyOfVirtualKey(vk::kF12), 221);
  EXPECT_EQ(EngineKeyOfVirtualKey('A'), 0);  // its character comes as a character
  EXPECT_EQ(EngineKeyOfVirtualKey(vk::kReturn), 0);
  // Key states: letters by their capitals, 200-209 by the navigation keys,
  // 210-221 not remapped.
  EXPECT_EQ(VirtualKeyOfEngineKey('a'), 'A');
  EXPECT_EQ(VirtualKeyOfEngineKey(204), vk::kLeft);
  EXPECT_EQ(VirtualKeyOfEngineKey(209), vk::kDelete);
  EXPECT_EQ(VirtualKeyOfEngineKey(210), 210);
  EXPECT_EQ(VirtualKeyOfEngineKey('1'), '1');
}

TEST_F(EngineWindowTest, CreatesOneWindowWithItsSurfaces) {
  EXPECT_EQ(engine.background(), nullptr);
  EXPECT_EQ(engine.ClientWidth(), 0);
  ASSERT_EQ(engine.CreateGameWindow(5, -20, 641, 100, false), 0);
  EXPECT_TRUE(display.open);
  EXPECT_EQ(display.spec.width, 641);
  EXPECT_EQ(display.spec.x, 5);
  EXPECT_EQ(display.spec.y, 50);
  EXPECT_EQ(engine.window()->pitch(), 1284);
  ASSERT_NE(engine.back_buffer(), nullptr);
  EXPECT_EQ(engine.back_buffer()->pitch, 1284);
  EXPECT_EQ(engine.background()->width, 641);
  EXPECT_EQ(engine.background()->Row(99)[640], 0);
  EXPECT_EQ(engine.ClientWidth(), 641);
  EXPECT_EQ(engine.ClientHeight(), 100);
  // A second window is refused and changes nothing.
  EXPECT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 1);
  EXPECT_EQ(engine.ClientWidth(), 641);
}

TEST_F(EngineWindowTest, TheDebuggerKeepsTheWindowAtItsCorner) {
  engine.debug_mode = 2;
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 0);
  EXPECT_EQ(display.spec.x, 15);
  EXPECT_EQ(display.spec.y, 10);
}

TEST_F(EngineWindowTest, FullScreenIsRecordedInTheSettings) {
  engine.Boot("Main", "");
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, true), 0);
  EXPECT_TRUE(engine.IsFullScreen());
  EXPECT_EQ(engine.user_settings.Get("Status", "FullScreen", ""), "OK");
  engine.LeaveFullScreen();
  EXPECT_FALSE(engine.IsFullScreen());
  display.full_screen_fails = true;
  EXPECT_EQ(engine.EnterFullScreen(), 1);
  EXPECT_EQ(engine.user_settings.Get("Status", "FullScreen", ""), "FAILED");
}

TEST_F(EngineWindowTest, TypedKeysComeBackNewestFirstAndTheQueueHoldsAThousandAndOne) {
  for (int32_t key : {'a', 'b', 'c'}) engine.PushKey(key);
  EXPECT_EQ(DrainKeys(), (std::vector<int32_t>{'c', 'b', 'a'}));
  EXPECT_EQ(engine.PopKey(), 0);
  for (int i = 0; i < 1005; ++i) engine.PushKey(1 + i % 100);
  EXPECT_EQ(engine.queued_keys(), 1001);
  engine.PushKey(0);  // ignored
  EXPECT_EQ(engine.queued_keys(), 1001);
}

TEST_F(EngineWindowTest, HotKeysActAndSomeAreQueuedAsWell) {
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 0);
  // F11 alone is a key; with Shift it toggles full screen.
  engine.PushKey(220);
  EXPECT_EQ(DrainKeys(), std::vector<int32_t>{220});
  Hold(vk::kShift);
  engine.PushKey(220);
  EXPECT_TRUE(engine.IsFullScreen());
  EXPECT_EQ(DrainKeys(), std::vector<int32_t>{});
  // F5 with Alt and Shift toggles the performance bar.
  Hold(vk::kMenu);
  engine.PushKey(214);
  EXPECT_TRUE(engine.performance_bar);
  EXPECT_EQ(DrainKeys(), std::vector<int32_t>{});
  // Alt+F4 asks to quit; declined, the key is queued.
  engine.quit_confirmation_text = "Really?";
  engine.PushKey(213);
  EXPECT_EQ(quits, std::vector<std::string>{"0:Really?"});
  // Alt+F7 asks for a screenshot and is queued too.
  engine.PushKey(216);
  EXPECT_TRUE(engine.screenshot_requested);
  EXPECT_EQ(DrainKeys(), (std::vector<int32_t>{216, 213}));
  // Without a debugger F6 and a plain F5 are keys like any other.
  display.held_keys.clear();
  engine.PushKey(215);
  engine.PushKey(214);
  EXPECT_EQ(DrainKeys(), (std::vector<int32_t>{214, 215}));
}

TEST_F(EngineWindowTest, KeyStatesReadTheVirtualKeys) {
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 0);
  Hold('A');
  Hold(vk::kLeft);
  Hold(210);
  EXPECT_TRUE(engine.KeyState('a'));
  EXPECT_TRUE(engine.KeyState('A'));
  EXPECT_TRUE(engine.KeyState(204));
  EXPECT_TRUE(engine.KeyState(210));  // asks virtual key 210, not F1
  EXPECT_FALSE(engine.KeyState(206));
  EXPECT_FALSE(engine.KeyState(300));
  EXPECT_FALSE(engine.KeyState(-1));
}

TEST_F(EngineWindowTest, ThePollGathersTheMouseAndClearsItsEvents) {
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 0);
  display.held_buttons.insert(0);
  Deliver({{Kind::kButtonDown, 0, 30, 40},
           {Kind::kDoubleClick, 1, 31, 41},
           {Kind::kWheel, -240},
           {Kind::kWheel, 60},  // a partial notch counts nothing
           {Kind::kKeyDown, vk::kF1},
           {Kind::kCharacter, 0x1E9}});  // the low byte of a character message
  MouseState& mouse = engine.mouse();
  EXPECT_EQ(mouse.x, 31);
  EXPECT_EQ(mouse.y, 41);
  EXPECT_EQ(mouse.left_down, 1);
  EXPECT_EQ(mouse.right_down, 0);
  EXPECT_EQ(mouse.press_event, 1);
  EXPECT_EQ(mouse.second_press_event, 0);
  EXPECT_EQ(mouse.left_double_click, 0);
  EXPECT_EQ(mouse.right_double_click, 1);
  EXPECT_EQ(mouse.wheel_steps, -2);
  EXPECT_EQ(DrainKeys(), (std::vector<int32_t>{0xE9, 210}));
  // The pointer outside the client area is clamped; events last one poll.
  Deliver({{Kind::kMouseMove, 0, -5, 900}});
  EXPECT_EQ(mouse.x, 0);
  EXPECT_EQ(mouse.y, 240);
  EXPECT_EQ(mouse.press_event, 0);
  EXPECT_EQ(mouse.right_double_click, 0);
  EXPECT_EQ(mouse.wheel_steps, 0);
}

TEST_F(EngineWindowTest, ShiftAndCtrlAreReadAtEveryPoll) {
  engine.PollInput();
  EXPECT_EQ(engine.shift_state(), 0);
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 0);
  Hold(vk::kShift);
  Hold(vk::kControl);
  engine.PollInput();
  EXPECT_EQ(engine.shift_state(), 0x8000);
  EXPECT_EQ(engine.ctrl_state(), 0x8000);
}

TEST_F(EngineWindowTest, MinimisingPausesAGameWithoutAFocusHandler) {
  engine.Boot("Main", "");
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 0);
  Deliver({{Kind::kMinimised}});
  EXPECT_EQ(engine.active, 0);
  // Activation while minimised does not wake it; restoring does.
  Deliver({{Kind::kFocus, 1}});
  EXPECT_EQ(engine.active, 0);
  Deliver({{Kind::kRestored}});
  EXPECT_EQ(engine.active, 1);
  Deliver({{Kind::kFocus, 0}});
  EXPECT_EQ(engine.active, 0);
  Deliver({{Kind::kFocus, 1}});
  EXPECT_EQ(engine.active, 1);
  // Maximising enters full screen.
  Deliver({{Kind::kMaximised}});
  EXPECT_TRUE(engine.IsFullScreen());
}

TEST_F(EngineWindowTest, CloseAsksWithTheConfirmationTextAndQuitDoesNot) {
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 320, 240, false), 0);
  engine.quit_confirmation_text = "Leave?";
  Deliver({{Kind::kClose}});
  EXPECT_EQ(quits, std::vector<std::string>{"0:Leave?"});
  engine.EnterFullScreen();
  Deliver({{Kind::kClose}});
  EXPECT_EQ(quits.back(), "0:");
  Deliver({{Kind::kQuit}});
  EXPECT_EQ(quits.back(), "0:");
  EXPECT_EQ(quits.size(), 3u);
}

// Records its calls and draws one pixel of its colour at its own column.
class RecordingDrawable : public Drawable {
 public:
  RecordingDrawable(std::string name, int32_t column, std::vector<std::string>& log)
      : name_(std::move(name)), column_(column), log_(log) {}
  void Draw(Surface& target) override {
    log_.push_back("draw " + name_);
    Plot(target, column_, 0, 0xFFFFFF);
    Plot(target, 0, 0, column_ == 1 ? 0xFF0000 : 0x0000FF);  // the later one wins
  }
  void Update() override { log_.push_back("update " + name_); }
  void Prepare() override { log_.push_back("prepare " + name_); }
  void TakeDepth(int32_t depth) override { log_.push_back(name_ + " at " + std::to_string(depth)); }

 private:
  std::string name_;
  int32_t column_;
  std::vector<std::string>& log_;
};

TEST_F(EngineWindowTest, AFrameStepPreparesUpdatesAndDrawsInDepthOrder) {
  std::vector<std::string> log;
  RecordingDrawable front("front", 1, log), back("back", 2, log);
  engine.drawables.Add(&front, 5);
  engine.drawables.Add(&back, -3);
  // Without a window the drawables are updated only.
  engine.FrameStep();
  EXPECT_EQ(log, (std::vector<std::string>{"front at 5", "back at -3", "update back", "update front"}));
  log.clear();
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 8, 4, false), 0);
  FillSurface(*engine.background(), 0x00FF00);
  int presents = display.presents;
  engine.FrameStep();
  EXPECT_EQ(log, (std::vector<std::string>{"prepare back", "prepare front", "update back",
                                           "update front", "draw back", "draw front"}));
  EXPECT_EQ(display.presents, presents + 1);
  // The background covered the frame before the drawables drew on it.
  EXPECT_EQ(display.last_frame[0], 0xF800);  // front drew last
  EXPECT_EQ(display.last_frame[1], 0xFFFF);
  EXPECT_EQ(display.last_frame[3], 0x07E0);
  // With the background copy skipped, the frame keeps what was drawn.
  engine.SetSkipBackground(true);
  FillSurface(*engine.background(), 0x000000);
  engine.FrameStep();
  EXPECT_EQ(display.last_frame[3], 0x07E0);
  engine.drawables.Remove(&front, true);
  engine.drawables.Remove(&back, true);
}

TEST_F(EngineWindowTest, ScreenshotsTakeTheNextFreeNumberAndStopAtNinetyNine) {
  engine.Boot("Main", "");
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 16, 8, false), 0);
  for (int n : {1, 2, 7}) temp.Write("snap-0" + std::to_string(n) + ".jpg", "old");
  engine.TakeScreenshot(0);
  EXPECT_TRUE(FileExists(temp / "snap-08.jpg"));
  std::string jpeg = temp.Read("snap-08.jpg");
  EXPECT_TRUE(LoadJpeg(std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size())));
  // With snap-99 there is no free number: nothing is written or overwritten.
  temp.Write("snap-99.jpg", "kept");
  engine.TakeScreenshot(0);
  EXPECT_FALSE(FileExists(temp / "snap-100.jpg"));
  EXPECT_EQ(temp.Read("snap-99.jpg"), "kept");
  // The folder and quality come from the settings.
  CreateFolders(temp / "shots");
  engine.user_settings.Set("ScreenShots", "Folder", (temp / "shots").c_str());
  engine.TakeScreenshot(0);
  EXPECT_TRUE(FileExists(temp / "shots/snap-01.jpg"));
}

TEST_F(EngineWindowTest, ThePerformanceBarDrawsItsScalesAndTellsTheMouseInTheTitle) {
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 440, 50, false), 0);
  engine.UseVirtualTime();  // every part of the frame takes 0 microseconds
  engine.performance_bar = true;
  Deliver({{Kind::kMouseMove, 0, 12, 34}});
  engine.FrameStep();
  auto at = [this](int x, int y) { return display.last_frame[static_cast<size_t>(y) * 440 + x]; };
  EXPECT_EQ(display.title, "Mouse: 12, 34");
  EXPECT_EQ(at(10, 7), 0xFFFF);   // frame-rate scale ticks
  EXPECT_EQ(at(410, 16), 0xFFFF);
  EXPECT_EQ(at(11, 7), 0x0000);
  EXPECT_EQ(at(130, 4), 0xFFFF);  // the double marker at 2 x 60 + 10
  EXPECT_EQ(at(131, 18), 0xFFFF);
  // Virtual time takes no time within a frame: a duration of 0 counts as 1 ms,
  // 1000 frames a second, shown as the most, 300: green rows 10-13 from x = 10
  // to 610, cut at the frame's edge.
  EXPECT_EQ(at(9, 10), 0x0000);
  EXPECT_EQ(at(10, 10), 0x07E0);
  EXPECT_EQ(at(439, 13), 0x07E0);
  EXPECT_EQ(at(200, 14), 0x0000);
  EXPECT_EQ(at(30, 27), 0xFFFF);  // the timing scale
  EXPECT_EQ(at(10, 30), 0x07FF);  // zero-length bars: one pixel each, cyan..magenta
  EXPECT_EQ(at(10, 34), 0xF800);
  EXPECT_EQ(at(10, 38), 0xFFE0);
  EXPECT_EQ(at(10, 45), 0xF81F);
  EXPECT_EQ(at(11, 45), 0x0000);
}

TEST_F(EngineWindowTest, AssetLoadsLightTheIndicatorOnlyWithDebugLights) {
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 32, 32, false), 0);
  engine.assets.load_indicator(true);
  EXPECT_FALSE(display.load_indicator);
  engine.show_debug_lights = true;
  engine.assets.load_indicator(true);
  EXPECT_TRUE(display.load_indicator);
  engine.assets.load_indicator(false);
  EXPECT_FALSE(display.load_indicator);
}

TEST_F(EngineWindowTest, VirtualTimeMovesOneTickPerFrameStep) {
  engine.UseVirtualTime();
  EXPECT_EQ(engine.clock(), 0);
  EXPECT_EQ(engine.FrameStep(), 16);
  EXPECT_EQ(engine.clock(), 16);
  EXPECT_EQ(engine.MicrosecondsNow(), 16000);
  engine.SetFrameRate(7);
  engine.FrameStep();
  EXPECT_EQ(engine.clock(), 16 + 142);
}

TEST_F(EngineWindowTest, TheFrameDumpWritesEachRenderedFrame) {
  engine.DumpFramesTo(temp / "frames");
  engine.FrameStep();  // no window: nothing rendered, nothing dumped
  ASSERT_EQ(engine.CreateGameWindow(0, 0, 4, 2, false), 0);
  FillSurface(*engine.background(), 0xFFFFFF);
  engine.FrameStep();
  engine.FrameStep();
  EXPECT_TRUE(FileExists(temp / "frames/frame-000001.png"));
  EXPECT_TRUE(FileExists(temp / "frames/frame-000002.png"));
  EXPECT_FALSE(FileExists(temp / "frames/frame-000003.png"));
  std::string png = temp.Read("frames/frame-000002.png");
  std::optional<Picture32> picture =
      LoadPng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 4);
  // White widened from RGB565 keeps its low bits zero.
  EXPECT_EQ(picture->pixels[0] & 0xFFFFFF, 0xF8FCF8u);
}

}  // namespace
}  // namespace vorlax
