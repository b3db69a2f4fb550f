// Class files for the host tests, assembled from vasm text.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vasm/vasm.h"

namespace vorlax::testing {

// A boot class that ends at once and prints nothing.
inline constexpr const char* kQuietMain = R"(
.class Main
.method "boot()V" static script
  end
.end
)";

// The class file of the source; empty (after a test failure) on errors.
inline std::vector<uint8_t> AssembleClassFile(const std::string& source, const std::string& name = "Main") {
  vasm::Program program;
  std::vector<vasm::Diagnostic> diagnostics;
  bool assembled = vasm::Assemble(source, name + ".vasm", program, diagnostics);
  for (const vasm::Diagnostic& d : diagnostics) ADD_FAILURE() << d.Text();
  return assembled ? vasm::WriteClassFile(program, false) : std::vector<uint8_t>{};
}

inline std::string AssembleClassText(const std::string& source, const std::string& name = "Main") {
  std::vector<uint8_t> bytes = AssembleClassFile(source, name);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace vorlax::testing
