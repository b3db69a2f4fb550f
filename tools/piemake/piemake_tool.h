// The commands of the tile-map builder (piemake): build a PIE map from a
// Tiled map or a text description, or print one back as that text. Kept in
// the library so that the tests drive exactly what the tool runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vorlax {

struct PiemakeOutput {
  std::function<void(const std::string&)> out;  // the printed description when no -o is given
  std::function<void(const std::string&)> err;  // errors
};

// Runs one command line (without the program name); returns the exit code:
// 0 done, 1 failed (a fault in the input, a file that cannot be read or
// written), 2 bad usage.
int RunPiemake(const std::vector<std::string>& args, const PiemakeOutput& output);

std::string PiemakeUsage();

}  // namespace vorlax
