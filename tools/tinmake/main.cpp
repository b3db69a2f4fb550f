// tinmake: the sprite-source builder. See docs/tinmake.md or run tinmake --help.
#include <string>
#include <vector>

#include "platform/console.h"
#include "tinmake/tinmake_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  vorlax::TinmakeOutput output;
  output.out = [](const std::string& text) { vorlax::WriteStdout(text); };
  output.err = [](const std::string& text) { vorlax::WriteStderr(text); };
  int code = vorlax::RunTinmake(args, output);
  vorlax::FlushStdout();
  return code;
}
