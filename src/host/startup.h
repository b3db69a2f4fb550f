// Start-up: decides which game to run and how, prepares the folders, creates
// and boots the engine, runs the main loop and owns the quit routine. One
// Startup exists per process; it owns everything process-wide of the host.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/boot_options.h"
#include "host/command_line.h"
#include "host/engine.h"
#include "host/front_end_library.h"
#include "host/quit.h"
#include "host/user_folders.h"
#include "platform/instance_lock.h"

namespace vorlax {

// VORLAX_MAX_FRAMES as a number of frame steps; nullopt when unset or not a
// non-negative number.
std::optional<uint64_t> ParseMaxFrames(const std::optional<std::string>& text);

class Startup {
 public:
  Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // Runs the program; returns 0 when it ends without the quit routine (a
  // second instance). Otherwise the quit routine ends the process.
  int Run(const std::string& command_line);

  // The quit routine, also installed as Messages::quit_routine.
  void Quit(int code, const std::string& confirmation);

  Engine& engine() { return engine_; }
  const CommandLineOptions& options() const { return options_; }
  const BootOptions& boot_options() const { return boot_options_; }
  const UserFolders& folders() const { return folders_; }
  // The base name followed by "Win": what the window registers under.
  const std::string& window_class_name() const { return window_class_name_; }

  // The VM's shutdown call, run first by the quit routine (set by the VM layer).
  std::function<void()> shut_down_vm;

 private:
  // VORLAX_INPUT, VORLAX_VIRTUAL_TIME and VORLAX_FRAME_DUMP; false (after
  // saying why on standard error) when the replay file is bad.
  bool SetUpAutomatedRun();
  void MainLoop(std::optional<uint64_t> max_frames);

  CommandLineOptions options_;
  BootOptions boot_options_;
  UserFolders folders_;
  std::string window_class_name_;
  InstanceLock instance_lock_;
  FrontEndLibrary front_end_;
  Engine engine_;
  QuitRoutine quit_routine_;
};

}  // namespace vorlax
