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
#include "prefs/prefs_document.h"
#include "vm/virtual_machine.h"

namespace vorlax {

// The asset definitions read in local-assets mode, from the current folder.
inline constexpr const char* kAssetDefinitionsFile = "Assets.def";

class Engine {
 public:
  // The first class handle, sent to the front-end once after boot.
  static constexpr int32_t kBootNotification = 2000001;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Before the debugger is set up: the loop flags, the timing defaults, and
  // the asset catalogue (the packs in pack mode, "Assets.def" otherwise).
  void Initialise();
  // Boots the game with its boot class and boot arguments; returns true.
  bool Boot(const std::string& boot_class_name, const std::string& boot_arguments);
  // One frame; returns the milliseconds to sleep (may be zero or negative).
  int64_t FrameStep();
  void PollInput();
  // Called by the quit routine.
  void Teardown();
  // rate > 0 gives a tick of 1000 / rate milliseconds, otherwise no sleeping.
  void SetFrameRate(int32_t rate);
  // The window gained or lost the focus: without a debugger the boot class's
  // "focus(I)V" decides; a game without one pauses while unfocused.
  void Focus(bool gained);
  // The quit routine's first step: the boot class's unboot script (nothing
  // after a script error or before the machine exists).
  void UnbootVM();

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
  // Microseconds the scripts took in the last frame step (performance bar).
  int64_t script_time_us = 0;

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

  // The game's assets: catalogue, cache and preloads.
  AssetManager assets;

  bool shutting_down = false;

  // The millisecond clock; tests give their own.
  std::function<int64_t()> clock;

 private:
  void CreateVirtualMachine();

  std::unique_ptr<DebugController> debug_controller_;
  std::unique_ptr<ConsoleHost> console_;
  // Declared after the assets, which its class table reads through, so that
  // it goes first.
  std::unique_ptr<VirtualMachine> vm_;
};

}  // namespace vorlax
