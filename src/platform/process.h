// Ending this process, and starting others.
#pragma once
#include <string>
#include <vector>

namespace vorlax {

// Flushes the standard streams and ends the process with the code.
[[noreturn]] void ExitProcess(int code);

// Runs a command line through the system's command interpreter and waits for
// it; the result is its exit status, or -1 when it could not be run. Running
// the given command is the point of this call: callers pass what the game
// asked to run, never text built from other input.
int RunCommandLine(const std::string& command_line);

// Splits a command line into words at blanks; double quotes group blanks
// into a word and are removed ("a b" c gives two words).
std::vector<std::string> SplitCommandLine(const std::string& command_line);

// Starts the program named by the first word of the command line with the
// other words as its arguments, directly (no command interpreter), without
// waiting. True when the process was started.
bool StartProcess(const std::string& command_line);

// Asks the desktop to open a document or folder with its usual program
// (xdg-open on POSIX). True when the request was handed over.
bool OpenDocument(const std::string& path);

}  // namespace vorlax
