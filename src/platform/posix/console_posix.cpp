#include <unistd.h>

#include <cstdio>

#include "platform/console.h"

namespace vorlax {

void WriteStdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void WriteStderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void FlushStdout() { std::fflush(stdout); }

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool ReadStdinLine(std::string& line) {
  line.clear();
  // Output waiting in the buffer (a prompt) is shown before waiting for input.
  std::fflush(stdout);
  int c;
  bool any = false;
  while ((c = std::getc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace vorlax
