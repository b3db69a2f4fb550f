// Standard streams of the process, for the console debugger and the tools.
#pragma once
#include <string>
#include <string_view>

namespace vorlax {

void WriteStdout(std::string_view text);
void WriteStderr(std::string_view text);
void FlushStdout();
bool StdoutIsTerminal();
// Reads one line without its end (CR LF or LF). False at end of input.
bool ReadStdinLine(std::string& line);

}  // namespace vorlax
