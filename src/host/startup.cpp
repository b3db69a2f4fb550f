#include "host/startup.h"

#include "messages/messages.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/message_box.h"

namespace vorlax {

std::optional<uint64_t> ParseMaxFrames(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 18) return std::nullopt;
  uint64_t value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

Startup::Startup()
    : quit_routine_(QuitSteps{
          // Full screen arrives with the window; until then the window never is.
          .is_full_screen = nullptr,
          .confirmation_text = [this] { return engine_.quit_confirmation_text; },
          .ask =
              [](const QuitQuestion& question) {
                return AskYesNo(question.caption, question.message, MessageIcon::kInformation);
              },
          .shut_down_vm =
              [this] {
                if (shut_down_vm) shut_down_vm();
              },
          .tear_down_engine = [this] { engine_.Teardown(); },
          .unload_front_end =
              [this] {
                engine_.debug_host = nullptr;
                front_end_.Unload();
              },
          .release_console = [this] { engine_.ReleaseConsoleDebugger(); },
          .end_process = [](int code) { EndProcess(code); },
      }) {
  // The quit routine's first step runs the boot class's unboot script.
  shut_down_vm = [this] { engine_.UnbootVM(); };
}

void Startup::Quit(int code, const std::string& confirmation) {
  quit_routine_.Quit(code, confirmation);
}

int Startup::Run(const std::string& command_line) {
  Messages& messages = Messages::Instance();
  messages.quit_routine = [this](int code, const std::string& confirmation) {
    Quit(code, confirmation);
  };

  // Game name and command line: the executable's name selects the game
  // unless the line names one.
  std::string executable_name = BaseNameOf(ExecutablePath());
  options_ = ParseCommandLine(command_line, executable_name);

  // Boot options, read for the named class or else the executable.
  boot_options_ = BootOptions{};
  boot_options_.boot_class_name = options_.boot_class_name;
  std::string options_name =
      options_.boot_class_name.empty() ? executable_name : options_.boot_class_name;
  if (options_.pack_mode) {
    ReadPackBootOptions(options_name, boot_options_);
  } else {
    ReadBootOptionsFile(kLocalBootOptionsFile, boot_options_);
  }
  if (boot_options_.boot_class_name.empty()) boot_options_.boot_class_name = executable_name;

  // User folders and path variables.
  folders_ = SetUpUserFolders(FolderSources::Standard(), boot_options_.company_name,
                              options_.base_name);
  window_class_name_ = options_.base_name + "Win";
  messages.core_dump = boot_options_.core_dump != 0;
  messages.core_dump_file = CoreDumpPath(boot_options_.core_dump_file, folders_);

  // Single instance: one copy of a game at a time. When the lock file cannot
  // even be made the game runs rather than refusing for a reason the user
  // cannot see.
  if (!options_.allow_several_instances) {
    if (!instance_lock_.Acquire(folders_.user + options_.base_name + ".lock") &&
        !instance_lock_.IsError())
      return 0;
  }

  // Engine initialisation.
  engine_.pack_mode = options_.pack_mode;
  engine_.break_at_start = options_.break_at_start;
  engine_.debug_mode = options_.debug_mode;
  engine_.base_name = options_.base_name;
  engine_.search_path = options_.search_path;
  engine_.Initialise();

  // The debugger front-end.
  if (options_.debug_mode == 1) {
    engine_.debug_host = front_end_.Load(FolderOf(ExecutablePath()));
  } else if (options_.debug_mode == 2) {
    engine_.UseConsoleDebugger();
  }

  // Boot, the main loop, and the end through the quit routine.
  engine_.Boot(boot_options_.boot_class_name, options_.boot_arguments);
  MainLoop(ParseMaxFrames(GetEnvironmentVariable("VORLAX_MAX_FRAMES")));
  CallQuitRoutine(0);
  return 0;
}

void Startup::MainLoop(std::optional<uint64_t> max_frames) {
  uint64_t frame_steps = 0;
  while (engine_.running) {
    // Automated runs end after a set number of frame steps.
    if (max_frames && frame_steps >= *max_frames) return;
    if (engine_.active) {
      int64_t sleep = engine_.FrameStep();
      ++frame_steps;
      if (sleep > 0) SleepMilliseconds(sleep);
    }
    engine_.PollInput();
  }
}

}  // namespace vorlax
