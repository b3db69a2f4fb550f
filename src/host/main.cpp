// The program entry: the command line belongs to the game; the environment
// (VORLAX_HEADLESS, VORLAX_MAX_FRAMES, ...) steers automated runs.
#include "host/command_line.h"
#include "host/startup.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
  vorlax::SetExecutablePath(argc > 0 ? argv[0] : "");
  vorlax::Startup startup;
  startup.Run(vorlax::JoinArguments(argc, argv));
  return 0;
}
