// vasm: the class file assembler and disassembler. See docs/vasm.md.
#include <string>
#include <vector>

#include "vasm/vasm.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vorlax::vasm::RunVasm(args);
}
