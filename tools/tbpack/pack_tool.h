// The commands of the pack tool (tbpack): create, list, extract and verify
// packs. Kept in the library so that the tests drive exactly what the tool
// runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vorlax {

struct PackToolOutput {
  std::function<void(const std::string&)> out;  // results and progress
  std::function<void(const std::string&)> err;  // errors and warnings
};

// Runs one command line (without the program name); returns the exit code:
// 0 done, 1 failed (a fault in a pack, a file that cannot be read or
// written), 2 bad usage.
int RunPackTool(const std::vector<std::string>& args, const PackToolOutput& output);

std::string PackToolUsage();

}  // namespace vorlax
