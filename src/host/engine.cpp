#include "host/engine.h"

#include "debug/console_host.h"
#include "debug/debug_controller.h"
#include "host/boot_options.h"
#include "host/messages.h"
#include "platform/clock.h"
#include "platform/message_pump.h"

namespace vorlax {

Engine::Engine() : clock([] { return MillisecondClock(); }) {}

Engine::~Engine() {
  // A controller still registered as the message sink must not outlive us.
  Messages& messages = Messages::Instance();
  if (debug_controller_ && messages.sink == debug_controller_.get()) messages.sink = nullptr;
}

void Engine::Initialise() {
  shutting_down = false;
  running = 1;
  active = 1;
  tick_length = 16;
  target_frame_rate = 60;
  // A missing pack or "Assets.def" leaves the catalogue empty; loads then
  // fail where a script asks for them.
  assets.SetPackMode(pack_mode);
  assets.SetSearchPath(search_path);
  if (pack_mode) {
    assets.ScanPacks(base_name);
  } else {
    assets.LoadDefinitions(kAssetDefinitionsFile);
  }
}

bool Engine::Boot(const std::string& class_name, const std::string& arguments) {
  boot_class_name = class_name;
  boot_arguments = arguments;

  // Steps 1-2: the settings document counts the runs.
  user_settings.LoadFile("$userINI");
  uint32_t runs = static_cast<uint32_t>(user_settings.GetInteger("General", "Tick", 0));
  user_settings.SetInteger("General", "Tick", static_cast<int32_t>(runs + 1));

  // Step 3.
  assets.SetPreloadLimit(user_settings.GetInteger("General", "PreLoading", 5));
  assets.SetLoadLogging(user_settings.GetInteger("Debug", "ShowLoads", 0) != 0);
  show_debug_lights = user_settings.GetInteger("Debug", "ShowDebugLights", 0) != 0;
  load_speed = int64_t{user_settings.GetInteger("Debug", "LoadSpeed", 0)} * 1024;
  assets.SetLoadSpeed(load_speed);

  // Step 4: a core dump asked for by the boot options wins.
  Messages& messages = Messages::Instance();
  messages.core_dump = ResolveCoreDump(messages.core_dump ? 1 : 0, [this] {
                         return user_settings.GetInteger("General", "CoreDump", 0);
                       }) != 0;

  // Step 5: the debugger, attached to the front-end library's host or to
  // the console front-end.
  if (debug_mode != 0) {
    debug_controller_ = std::make_unique<DebugController>();
    if (break_at_start) debug_controller_->set_flags(DebugController::BREAK_NEXT);
    debug_controller_->set_enabled(true);
    if (debug_host) {
      debug_controller_->Attach(debug_host);
    } else if (console_) {
      debug_controller_->Attach(console_.get());
    }
    messages.sink = debug_controller_.get();
  }

  // Step 8.
  if (!pack_mode) LogColoured(kColourSystem, "SYS: Using local Assets\n");

  // Step 12.
  if (debug_controller_ && debug_controller_->host())
    debug_controller_->host()->Notify(kBootNotification);
  return true;
}

int64_t Engine::FrameStep() {
  // Step 1.
  ++frame_counter;
  int64_t start = clock();
  frame_start = start;

  // Step 5.
  assets.WorkOffPreloadQueue();

  // Step 6: the front-end's per-frame call.
  if (debug_controller_) debug_controller_->Frame();

  // Step 11.
  int64_t now = clock();
  frame_duration = now - start;

  // Step 12: no catch-up; an overrun only shortens or removes the next sleep.
  int64_t sleep = 0;
  if (tick_length != 0 && now >= start) sleep = start - now + tick_length;
  last_sleep_time = sleep;
  return sleep;
}

void Engine::PollInput() {
  // Until a window exists there is no mouse or keyboard to read; window
  // messages still count (a quit message ends the program).
  if (!PumpMessages()) CallQuitRoutine(0);
}

void Engine::Teardown() {
  // Step 1: from here an error ends the process at once.
  shutting_down = true;
  Messages::Instance().shutting_down = true;
  // Steps 2-5 (scripts, sprites, window, sound) arrive with their subsystems.
  // Step 6.
  if (debug_controller_) {
    Messages& messages = Messages::Instance();
    if (messages.sink == debug_controller_.get()) messages.sink = nullptr;
    debug_controller_.reset();
  }
  // Step 7.
  user_settings.Close();
}

void Engine::SetFrameRate(int32_t rate) {
  tick_length = rate > 0 ? 1000 / rate : 0;
  target_frame_rate = rate;
}

void Engine::UseConsoleDebugger(std::unique_ptr<ConsoleHost> console) {
  console_ = console ? std::move(console) : std::make_unique<ConsoleHost>();
}

void Engine::ReleaseConsoleDebugger() {
  // The controller may still point at the console when teardown was skipped.
  if (debug_controller_ && debug_controller_->host() == console_.get())
    debug_controller_->Attach(nullptr);
  console_.reset();
}

}  // namespace vorlax
