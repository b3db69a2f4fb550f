#include "host/engine.h"

#include "debug/console_host.h"
#include "debug/debug_controller.h"
#include "host/boot_options.h"
#include "messages/messages.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "natives/native_groups.h"
#include "platform/display.h"

namespace vorlax {

Engine::Engine() : clock([] { return MillisecondClock(); }) {}

Engine::~Engine() {
  // A controller still registered as the message sink must not outlive us,
  // nor may the hooks that reach the window.
  Messages& messages = Messages::Instance();
  if (debug_controller_ && messages.sink == debug_controller_.get()) messages.sink = nullptr;
  if (window_) {
    SetMessagePump(nullptr);
    messages.leave_full_screen = nullptr;
  }
}

void Engine::UseDisplay(std::unique_ptr<platform::Display> display) { display_ = std::move(display); }

void Engine::UseInputReplay(std::unique_ptr<platform::ReplayPlayer> replay) {
  replay_ = std::move(replay);
  if (window_) window_->SetReplay(std::move(replay_));
}

void Engine::UseVirtualTime() {
  virtual_time_ = true;
  virtual_now_ms_ = 0;
  clock = [this] { return virtual_now_ms_; };
}

int64_t Engine::MicrosecondsNow() const {
  return virtual_time_ ? virtual_now_ms_ * 1000 : MicrosecondClock();
}

void Engine::Initialise() {
  shutting_down = false;
  running = 1;
  active = 1;
  tick_length = 16;
  target_frame_rate = 60;
  key_queue_.Clear();
  full_screen_hot_key = kEngineKeyF11;

  // The window (opened when a script asks) and its message pump, which the
  // debugger's stop loop also turns.
  if (!window_) {
    WindowOwner& owner = *this;
    window_ = std::make_unique<GameWindow>(owner, display_ ? std::move(display_) : platform::CreateDisplay());
    if (replay_) window_->SetReplay(std::move(replay_));
    SetMessagePump([this] { return window_->PumpEvents(); });
    Messages::Instance().leave_full_screen = [this] { LeaveFullScreen(); };
  }
  services_.engine = this;
  services_.assets = &assets;
  services_.sprites = &sprites;
  services_.tile_maps = &tile_maps;
  services_.user_settings = &user_settings;
  tile_maps.set_script_objects(&map_objects_);
  services_.prefs_documents = &prefs_documents;
  // The sound system object; the boot starts it.
  if (!sound_) sound_ = std::make_unique<SoundSystem>(assets);
  services_.sound = sound_.get();
  services_.sound_objects = &sound_objects_;
  services_.file_streams = &file_streams;
  // A missing pack or "Assets.def" leaves the catalogue empty; loads then
  // fail where a script asks for them.
  assets.SetPackMode(pack_mode);
  assets.SetSearchPath(search_path);
  if (pack_mode) {
    assets.ScanPacks(base_name);
  } else {
    assets.LoadDefinitions(kAssetDefinitionsFile);
  }

  CreateVirtualMachine();
}

void Engine::CreateVirtualMachine() {
  // The script machine reads its class files through the assets and keeps
  // game time by the engine's clock.
  vm_ = std::make_unique<VirtualMachine>();
  vm_->state.classes.assets = &assets;
  vm_->interpreter.millisecond_clock = [this] { return static_cast<uint32_t>(clock()); };
  vm_->state.native_services = &services_;
  map_objects_.set_machine(vm_.get());
}

bool Engine::Boot(const std::string& class_name, const std::string& arguments) {
  boot_class_name = class_name;
  boot_arguments = arguments;

  // User settings; the document counts the runs.
  user_settings.LoadFile("$userINI");
  uint32_t runs = static_cast<uint32_t>(user_settings.GetInteger("General", "Tick", 0));
  user_settings.SetInteger("General", "Tick", static_cast<int32_t>(runs + 1));

  // Asset settings.
  assets.SetPreloadLimit(user_settings.GetInteger("General", "PreLoading", 5));
  assets.SetLoadLogging(user_settings.GetInteger("Debug", "ShowLoads", 0) != 0);
  show_debug_lights = user_settings.GetInteger("Debug", "ShowDebugLights", 0) != 0;
  load_speed = int64_t{user_settings.GetInteger("Debug", "LoadSpeed", 0)} * 1024;
  assets.SetLoadSpeed(load_speed);

  // Core dump: one asked for by the boot options wins.
  Messages& messages = Messages::Instance();
  messages.core_dump = ResolveCoreDump(messages.core_dump ? 1 : 0, [this] {
                         return user_settings.GetInteger("General", "CoreDump", 0);
                       }) != 0;

  // The debugger, attached to the front-end library's host or to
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

  // The script machine gets the debugger's hooks; then every native call group.
  if (!vm_) CreateVirtualMachine();
  vm_->InitVM(debug_controller_.get());
  RegisterAllSyscalls(vm_->interpreter.syscalls);

  // Local assets notice.
  if (!pack_mode) LogColoured(kColourSystem, "SYS: Using local Assets\n");

  // The full-screen hot key and the modifier keys as they are now.
  full_screen_hot_key = kEngineKeyF11;
  shift_down_ = KeyState(platform::vk::kShift) ? 0x8000 : 0;
  ctrl_down_ = KeyState(platform::vk::kControl) ? 0x8000 : 0;

  // Sound, unless the user settings turn it off.
  StartSound();

  // Machine boot; its result only matters to the debugger.
  vm_->state.collector.SetCollectorSetting(kCollectByAllocations);
  vm_->BootVM(boot_class_name.empty() ? std::nullopt : std::optional<std::string_view>(boot_class_name),
              boot_arguments);

  // Boot notice to a front-end library.
  if (debug_controller_ && debug_controller_->host())
    debug_controller_->host()->Notify(kBootNotification);
  return true;
}

int64_t Engine::FrameStep() {
  // Frame start. Virtual time moves by one tick before the step reads it.
  ++frame_counter;
  if (virtual_time_) virtual_now_ms_ += tick_length;
  int64_t start = clock();
  frame_start = start;
  ProduceAudioUntil(start);

  // The drawables' per-frame preparation (animation), only once there is a frame.
  if (window_created_) drawables.PrepareAll();

  // Frame clock, then the scripts' slice, timed for the performance bar.
  frame_clock = clock();
  if (vm_) {
    int64_t script_start = MicrosecondsNow();
    vm_->interpreter.threads.ScheduleFrame();
    script_time_us = MicrosecondsNow() - script_start;
  }

  // Preloads.
  assets.WorkOffPreloadQueue();

  // The debugger front-end's per-frame call.
  if (debug_controller_) debug_controller_->Frame();

  // The drawables' update (movement, fading), then the objects of a map
  // loaded since the last frame, then the sounds the scripts queued.
  drawables.UpdateAll();
  tile_maps.SpawnPendingObjects();
  if (sound_) sound_->PlayQueuedSounds();

  // The frame, when there is a window to show it.
  if (window_created_) RenderAndPresent();

  // Frame duration.
  int64_t now = clock();
  frame_duration = now - start;

  // Sleep time. No catch-up: an overrun only shortens or removes the next sleep.
  int64_t sleep = 0;
  if (tick_length != 0 && now >= start) sleep = start - now + tick_length;
  last_sleep_time = sleep;
  // A complete step: the output it produced stays in the audio dump.
  if (audio_open_) audio_->Commit();
  return sleep;
}

void Engine::PollInput() {
  // The per-frame mouse events last one poll.
  mouse_.ClearEvents();
  shift_down_ = KeyState(platform::vk::kShift) ? 0x8000 : 0;
  ctrl_down_ = KeyState(platform::vk::kControl) ? 0x8000 : 0;
  // Window messages (a quit message ends the program), with the replayed
  // input of the frame step that comes next. Other pumps (the debugger's
  // while it waits) leave the replay alone.
  if (window_ && !window_->PumpEvents(frame_counter + 1)) CallQuitRoutine(0);
  if (window_created_) window_->TakeMouseState(mouse_);
}

void Engine::Teardown() {
  // Shutting down: from here an error ends the process at once.
  shutting_down = true;
  Messages::Instance().shutting_down = true;
  // The tile map goes without its objects' onDelete calls, the script's exit
  // callback runs, then the script machine goes; the sound goes after the
  // window.
  tile_maps.Release();
  RunExitCallback();
  if (vm_) vm_->ShutdownVM();
  // The scripts' documents, written back when they changed.
  prefs_documents.DeleteAll();
  // The scripts' files close; asset streams give back their uses.
  file_streams.CloseAll();
  // The sprites leave the drawable list, then the window goes with its back
  // buffer and background.
  sprites.DestroyAll();
  DestroyWindow();
  ShutDownSound();
  // The debugger: the machine must not keep the controller that goes now.
  if (vm_) vm_->interpreter.debugger = nullptr;
  if (debug_controller_) {
    Messages& messages = Messages::Instance();
    if (messages.sink == debug_controller_.get()) messages.sink = nullptr;
    debug_controller_.reset();
  }
  // User settings, written back when they changed.
  user_settings.Close();
}

void Engine::StartSound() {
  const char* status = "Disabled";
  if (user_settings.GetInteger("General", "Sound", 1) != 0) {
    // Read as it always was; nothing is streamed from files, so it changes nothing.
    user_settings.GetInteger("General", "SoundStreaming", 1);
    if (!audio_) audio_ = platform::CreateAudioDevice(audio_dump_file_);
    SoundSystem* sound = sound_.get();
    // Output that follows the engine's clock waits for long sounds still
    // being decoded; a sound card's thread never waits.
    const bool wait_for_decoding = !audio_->RealTime();
    audio_open_ = sound && audio_->Open([sound, wait_for_decoding](int16_t* stereo, size_t frames) {
      sound->mixer().Mix(stereo, frames, wait_for_decoding);
    });
    if (audio_open_) {
      audio_clock_start_ = clock();
      sound->Start();
      status = "OK";
    } else {
      // The game runs on without sound (and without an audio dump).
      LogColoured(kColourSystem, "SYS: Sound System failed to initialize\n");
      status = "Failed";
    }
  }
  user_settings.Set("Status", "Sound", status);
}

void Engine::ProduceAudioUntil(int64_t now) {
  if (!audio_open_ || now < audio_clock_start_) return;
  // floor(T × 44100 / 1000) frames after a step at clock time T.
  const auto elapsed = static_cast<uint64_t>(now - audio_clock_start_);
  audio_->ProduceUntil(elapsed * platform::kAudioRate / 1000);
}

void Engine::ShutDownSound() {
  if (audio_) audio_->Close();
  audio_open_ = false;
  audio_.reset();
  if (sound_) sound_->Stop();
  sound_.reset();
  services_.sound = nullptr;
}

void Engine::RunExitCallback() {
  LibraryState& library = services_.library;
  if (library.exit_method.empty() || library.exit_handle == 0 || !vm_) return;
  const std::string method = library.exit_method;
  const int32_t handle = library.exit_handle;
  library.exit_method.clear();
  library.exit_handle = 0;
  ClassTable& classes = vm_->state.classes;
  if (vm_->state.object_store.IsLiveObject(handle)) {
    classes.StartMethodOf(handle, method);
  } else if (classes.IsClassHandle(handle)) {
    classes.StartStaticOf(handle, method);
  } else {
    FatalError("callback scope not a object or class");
  }
}

void Engine::SetFrameRate(int32_t rate) {
  tick_length = rate > 0 ? 1000 / rate : 0;
  target_frame_rate = rate;
}

void Engine::Focus(bool gained) {
  // The boot class's focus handler decides; with a debugger focus changes
  // never pause the game.
  if (!debug_controller_ && vm_) {
    OperandStack& stack = vm_->state.stack;
    stack.PushInt(gained ? 1 : 0);
    const std::string& boot_class = vm_->boot_class_name();
    int32_t started = boot_class.empty() ? -1 : vm_->StartStaticByName(boot_class, "focus(I)V");
    if (started == -1) {
      // No handler took the argument.
      stack.Pop();
      active = gained ? 1 : 0;
    }
  }
  // Gaining focus always makes the engine active again.
  if (active == 0 && gained) active = 1;
}

void Engine::UnbootVM() {
  if (vm_) vm_->UnbootVM();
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
