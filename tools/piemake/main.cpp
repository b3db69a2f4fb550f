// piemake: the tile-map builder. See docs/piemake.md or run piemake --help.
#include <string>
#include <vector>

#include "piemake/piemake_tool.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  vorlax::PiemakeOutput output;
  output.out = [](const std::string& text) { vorlax::WriteStdout(text); };
  output.err = [](const std::string& text) { vorlax::WriteStderr(text); };
  int code = vorlax::RunPiemake(args, output);
  vorlax::FlushStdout();
  return code;
}
