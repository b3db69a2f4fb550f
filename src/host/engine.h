// The Engine: the one object that ties the program together. Start-up fills
// its start-up values, initialises and boots it, and drives it from the main
// loop; the quit routine tears it down.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assets/asset_manager.h"
#include "debug/console_host.h"
#include "debug/debug_controller.h"
#include "debug/debug_host.h"
#include "graphics/drawable_list.h"
#include "graphics/sprite_stage.h"
#include "graphics/surface.h"
#include "graphics/tile_map_stage.h"
#include "host/game_window.h"
#include "host/key_queue.h"
#include "host/map_script_objects.h"
#include "natives/native_services.h"
#include "platform/audio_device.h"
#include "prefs/prefs_document.h"
#include "prefs/prefs_table.h"
#include "scriptlib/file_streams.h"
#include "sound/sound_objects.h"
#include "sound/sound_system.h"
#include "vm/virtual_machine.h"

namespace vorlax {

// The asset definitions read in local-assets mode, from the current folder.
inline constexpr const char* kAssetDefinitionsFile = "Assets.def";

class Engine : public EngineCalls, private WindowOwner {
 public:
  // The first class handle, sent to the front-end once after boot.
  static constexpr int32_t kBootNotification = 2000001;

  Engine();
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Before the debugger is set up: the loop flags, the timing defaults, and
  // the asset catalogue (the packs in pack mode, "Assets.def" otherwise).
  void Initialise();
  // The display backend the window will use (CreateDisplay() unless a test
  // gives one); call before Initialise.
  void UseDisplay(std::unique_ptr<platform::Display> display);
  // Replayed input, delivered at the input polls before the frames it names.
  void UseInputReplay(std::unique_ptr<platform::ReplayPlayer> replay);
  // Tick clocks that start at 0 and move only at frame steps, by the tick length.
  void UseVirtualTime();
  bool virtual_time() const { return virtual_time_; }
  // Each rendered frame is written as DIR/frame-NNNNNN.png.
  void DumpFramesTo(const std::string& folder) { frame_dump_folder_ = folder; }

  // --- Sound.
  // The audio output the boot opens (CreateAudioDevice() unless a test
  // gives one); call before Boot.
  void UseAudioDevice(std::unique_ptr<platform::AudioDevice> device) { audio_ = std::move(device); }
  // The mixed output is written to FILE as a WAV file (headless output).
  void DumpAudioTo(const std::string& file) { audio_dump_file_ = file; }
  // Exists from initialisation until teardown.
  SoundSystem* sound() const { return sound_.get(); }

  // Boots the game with its boot class and boot arguments; returns true.
  bool Boot(const std::string& boot_class_name, const std::string& boot_arguments);
  // One frame; returns the milliseconds to sleep (may be zero or negative).
  int64_t FrameStep();
  void PollInput();
  // The engine's microsecond clock (virtual time keeps it in step with `clock`).
  int64_t MicrosecondsNow() const;
  // Called by the quit routine.
  void Teardown();
  // rate > 0 gives a tick of 1000 / rate milliseconds, otherwise no sleeping.
  void SetFrameRate(int32_t rate) override;
  int64_t MillisecondsNow() const override { return clock(); }
  int64_t FrameClock() const override { return frame_clock; }
  int64_t LastSleepTime() const override { return last_sleep_time; }
  void SetFullScreenHotKey(int32_t code) override { full_screen_hot_key = code; }
  void SetQuitConfirmationText(const std::string& text) override { quit_confirmation_text = text; }
  void Suspend() override { active = 0; }
  // The window gained or lost the focus: without a debugger the boot class's
  // "focus(I)V" decides; a game without one pauses while unfocused.
  void Focus(bool gained);
  // The quit routine's first step: the boot class's unboot script (nothing
  // after a script error or before the machine exists).
  void UnbootVM();

  // --- Input, window and display (also what the native calls see).
  MouseState& mouse() override { return mouse_; }
  int32_t shift_state() const override { return shift_down_; }
  int32_t ctrl_state() const override { return ctrl_down_; }
  bool KeyState(int32_t code) override;
  int32_t PopKey() override { return key_queue_.Pop(); }
  void PushKey(int32_t code) override;
  int32_t CreateGameWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                           bool full_screen) override;
  bool HasWindow() const override { return window_created_; }
  void SetWindowTitle(const std::string& title) override;
  int32_t WindowLeft() const override;
  int32_t WindowTop() const override;
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  int32_t EnterFullScreen() override;
  void LeaveFullScreen() override;
  bool IsFullScreen() const override;
  void SetCursor(int32_t kind) override;
  Surface* background() override { return window_created_ ? &background_ : nullptr; }
  Surface* back_buffer() override { return window_created_ ? &back_buffer_ : nullptr; }
  void SetSkipBackground(bool skip) override { skip_background_ = skip; }
  void ShowBackgroundNow() override;
  void ToggleFullScreen();
  // The last phase of a frame step: background, drawables, performance bar,
  // screenshot, presentation (and the frame dump of automated runs).
  void RenderAndPresent();
  // Writes the back buffer as a JPEG screenshot; number 0 takes the next free one.
  void TakeScreenshot(int32_t number);

  GameWindow* window() const { return window_.get(); }
  DrawableList drawables;
  // The key whose press with Shift toggles full screen.
  int32_t full_screen_hot_key = 220;
  bool performance_bar = false;
  bool screenshot_requested = false;
  int32_t queued_keys() const { return key_queue_.size(); }

  // The script machine; exists from initialisation on.
  VirtualMachine* virtual_machine() const { return vm_.get(); }

  // Debug mode 2: the console front-end stands in for a front-end library
  // (the standard streams unless one is given).
  void UseConsoleDebugger(std::unique_ptr<ConsoleHost> console = nullptr);
  void ReleaseConsoleDebugger();

  // Debugging.
  DebugController* debug_controller() const { return debug_controller_.get(); }
  DebugHost* debug_host = nullptr;  // from the front-end library
  ConsoleHost* console() const { return console_.get(); }

  // Loop control.
  int32_t running = 0;
  int32_t active = 0;
  uint32_t frame_counter = 0;
  int32_t tick_length = 0;
  int64_t frame_start = 0;
  int32_t target_frame_rate = 0;
  int64_t frame_duration = 0;
  // The last frame step's result, for the system library.
  int64_t last_sleep_time = 0;
  // The clock read just before the scripts ran, for the system library.
  int64_t frame_clock = 0;
  // Microseconds the parts of the last frame step took (performance bar).
  int64_t script_time_us = 0;
  int64_t background_time_us = 0;
  int64_t draw_time_us = 0;
  int64_t present_time_us = 0;

  // Start-up values. The core dump flag and file live in Messages, where the
  // error path reads them.
  bool pack_mode = true;
  bool break_at_start = false;
  int debug_mode = 0;
  std::string base_name;
  std::string boot_class_name;
  std::string boot_arguments;
  std::string search_path;
  std::string quit_confirmation_text;

  // Settings copied at boot.
  bool show_debug_lights = false;
  // Simulated load speed in bytes per second; 0 is full speed.
  int64_t load_speed = 0;

  // The per-user settings document ("$userINI").
  PrefsDocument user_settings;
  // The scripts' INIPrefs documents.
  PrefsTable prefs_documents;

  // The game's assets: catalogue, cache and preloads.
  AssetManager assets;
  // The scripts' open files and streams; after the assets, whose uses its
  // asset streams give back when they close.
  FileStreams file_streams;

  // The sprites; declared after the drawable list and the assets they use.
  SpriteStage sprites{drawables, assets};
  // The current tile map; its spawned sprites come from the sprite stage.
  TileMapStage tile_maps{drawables, assets, sprites};

  bool shutting_down = false;

  // The millisecond clock; tests give their own.
  std::function<int64_t()> clock;

 private:
  void CreateVirtualMachine();
  // The script's exit callback, started once as the engine shuts down.
  void RunExitCallback();
  // The window procedure's requests.
  void OnKey(int32_t engine_key) override { PushKey(engine_key); }
  void OnFocus(bool gained) override { Focus(gained); }
  void OnClose() override;
  void OnQuit() override;
  void OnMaximise() override { EnterFullScreen(); }
  void DrawPerformanceBar();
  void DumpFrame();
  // Boot's sound step: opens the audio output and starts the sound system
  // unless the user settings turn sound off; writes the status.
  void StartSound();
  // The headless output catches up with the clock (`now`), before the frame
  // step changes any sound.
  void ProduceAudioUntil(int64_t now);
  // Teardown's sound step: the output stops, then the sound system goes.
  void ShutDownSound();
  void DestroyWindow();

  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<platform::ReplayPlayer> replay_;
  std::unique_ptr<GameWindow> window_;
  bool window_created_ = false;
  bool skip_background_ = false;
  Surface back_buffer_;
  Surface background_;
  MouseState mouse_;
  int32_t shift_down_ = 0;
  int32_t ctrl_down_ = 0;
  KeyQueue key_queue_;
  NativeServices services_;
  MachineMapObjects map_objects_;
  bool virtual_time_ = false;
  int64_t virtual_now_ms_ = 0;
  std::string frame_dump_folder_;
  uint64_t dumped_frames_ = 0;
  bool frame_dump_failed_ = false;

  // Sound. The output is declared after the system it pulls from, so that
  // it stops first.
  SoundObjects sound_objects_;
  std::unique_ptr<SoundSystem> sound_;
  std::unique_ptr<platform::AudioDevice> audio_;
  bool audio_open_ = false;
  std::string audio_dump_file_;
  // The clock when the output opened: its frame 0.
  int64_t audio_clock_start_ = 0;

  std::unique_ptr<DebugController> debug_controller_;
  std::unique_ptr<ConsoleHost> console_;
  // Declared after the assets, which its class table reads through, so that
  // it goes first.
  std::unique_ptr<VirtualMachine> vm_;
};

}  // namespace vorlax
