// tbpack: the asset pack tool. See README.md or run tbpack --help.
#include <string>
#include <vector>

#include "tbpack/pack_tool.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  vorlax::PackToolOutput output;
  output.out = [](const std::string& text) { vorlax::WriteStdout(text); };
  output.err = [](const std::string& text) { vorlax::WriteStderr(text); };
  int code = vorlax::RunPackTool(args, output);
  vorlax::FlushStdout();
  return code;
}
