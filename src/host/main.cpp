// The program entry: the command line belongs to the game; the environment
// (VORLAX_HEADLESS, VORLAX_MAX_FRAMES, ...) steers automated runs.
#include "host/command_line.h"
#include "host/startup.h"
#include "host/usage.h"
#include "platform/console.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
  vorlax::SetExecutablePath(argc > 0 ? argv[0] : "");
  if (argc > 1) {
    if (std::optional<std::string> text = vorlax::InformationRequest(argv[1])) {
      vorlax::WriteStdout(*text);
      return 0;
    }
  }
  vorlax::Startup startup;
  return startup.Run(vorlax::JoinArguments(argc, argv));
}
