#include "host/startup.h"

#include "host/usage.h"
#include "messages/messages.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_io.h"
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

namespace {

std::optional<std::string> ReadTextFile(const std::string& path) {
  platform::FileHandle file;
  if (!file.Open(path, 0)) return std::nullopt;
  int64_t size = file.Size();
  if (size < 0 || size > (64 << 20)) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  if (file.Read(text.data(), size) != size) return std::nullopt;
  return text;
}

}  // namespace

Startup::Startup()
    : quit_routine_(QuitSteps{
          // In full screen the game quits without asking.
          .is_full_screen = [this] { return engine_.IsFullScreen(); },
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

  // A folder without the game gets one line that says what is missing.
  if (std::optional<std::string> missing = MissingGameText(options_, boot_options_.boot_class_name)) {
    WriteStderr(*missing);
    return 1;
  }

  // Automated runs: replayed input, virtual time, the frame dump.
  if (!SetUpAutomatedRun()) return 1;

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

bool Startup::SetUpAutomatedRun() {
  if (std::optional<std::string> replay_file = GetEnvironmentVariable("VORLAX_INPUT")) {
    std::optional<std::string> text = ReadTextFile(*replay_file);
    if (!text) {
      WriteStderr("Cannot read the input replay " + *replay_file + "\n");
      return false;
    }
    platform::InputReplay replay = platform::ParseInputReplay(*text);
    if (replay.error) {
      WriteStderr("Bad input replay line " + std::to_string(replay.error->line) + ": " +
                  replay.error->text + "\n");
      return false;
    }
    engine_.UseInputReplay(std::make_unique<platform::ReplayPlayer>(std::move(replay.events)));
  }
  if (GetEnvironmentVariable("VORLAX_VIRTUAL_TIME").value_or("") == "1") engine_.UseVirtualTime();
  if (std::optional<std::string> folder = GetEnvironmentVariable("VORLAX_FRAME_DUMP")) {
    if (!folder->empty()) engine_.DumpFramesTo(*folder);
  }
  if (std::optional<std::string> file = GetEnvironmentVariable("VORLAX_AUDIO_DUMP")) {
    if (!file->empty()) engine_.DumpAudioTo(*file);
  }
  return true;
}

void Startup::MainLoop(std::optional<uint64_t> max_frames) {
  uint64_t frame_steps = 0;
  // One poll before the first frame step, so that frame 1 sees input.
  engine_.PollInput();
  while (engine_.running) {
    // Automated runs end after a set number of frame steps.
    if (max_frames && frame_steps >= *max_frames) return;
    if (engine_.active) {
      int64_t sleep = engine_.FrameStep();
      ++frame_steps;
      // Virtual time never waits for the real clock.
      if (sleep > 0 && !engine_.virtual_time()) SleepMilliseconds(sleep);
    }
    engine_.PollInput();
  }
}

}  // namespace vorlax
