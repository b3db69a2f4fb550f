// Messages, errors and logging: the printf-style routines every subsystem
// reports through. In debug mode the text goes to the debugger (a
// MessageSink, which the DebugController implements); without one, logs and
// warnings are dropped and a fatal error shows a message box and quits.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "text/format.h"

namespace vorlax {

// Text colours in the 0x00BBGGRR layout the debugger front-end takes.
inline constexpr uint32_t kColourError = 200;
inline constexpr uint32_t kColourWarning = 0x008080;
inline constexpr uint32_t kColourLoading = 0x800080;
inline constexpr uint32_t kColourPlain = 0;
inline constexpr uint32_t kColourSystem = 0x00A0A0;
inline constexpr uint32_t kColourSoundFailure = 0x0000A0;
inline constexpr uint32_t kColourTrace = 0x640000;

// Where messages go in debug mode.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Prints "Error: %s\n" in red and stops for good; returns only when there is
  // no front-end to stop in (debug mode without a host).
  virtual void Error(const std::string& text) = 0;
  // Prints "Warning: %s\n".
  virtual void Warning(const std::string& text) = 0;
  // One text line in a colour. May be called from preload threads.
  virtual void Print(uint32_t colour, const std::string& text) = 0;
};

// The process-wide reporting state: one owner for the flags, the sink and the
// hooks into the layers above (quit routine, core dump, full screen).
class Messages {
 public:
  static Messages& Instance();
  // Back to the state at process start (tests).
  void Reset();

  MessageSink* sink = nullptr;
  // Set by a fatal error and never cleared.
  std::atomic<bool> error_flag{false};
  // Set at the start of engine teardown.
  std::atomic<bool> shutting_down{false};
  // Core dump settings of the start-up (boot options or user settings).
  bool core_dump = false;
  std::string core_dump_file;

  // The quit routine (exit code, confirmation text); ends the process unless
  // the user declines. Installed by start-up.
  std::function<void(int, const std::string&)> quit_routine;
  // Writes a core dump with the error text (installed by the debugger layer).
  std::function<void(const std::string&)> write_core_dump;
  // Makes the window leave full-screen mode before a message box (window layer).
  std::function<void()> leave_full_screen;
  // Appends a dump line while a core dump file is being written (core dump writer).
  std::function<void(const std::string&)> dump_line_target;

  // Seams for tests; empty means the platform's message box and process end.
  std::function<void(const std::string& caption, const std::string& text)> show_message_box;
  std::function<void(int)> exit_process;
};

// Sets the error flag and reports (ends the program without a debugger).
// During teardown it ends the process at once with code 1.
void FatalError(const char* format, ...) VORLAX_PRINTF(1, 2);
// The routing part of FatalError without touching the flags.
void FatalReport(const std::string& text);
void Warning(const char* format, ...) VORLAX_PRINTF(1, 2);
void LogColoured(uint32_t colour, const char* format, ...) VORLAX_PRINTF(2, 3);
void LogLoading(const char* format, ...) VORLAX_PRINTF(1, 2);
void LogPlain(const char* format, ...) VORLAX_PRINTF(1, 2);
void DumpLine(const char* format, ...) VORLAX_PRINTF(1, 2);
// caption may be null ("System Error").
void SystemMessageBox(const char* caption, const char* format, ...) VORLAX_PRINTF(2, 3);

// Calls the installed quit routine; without one (a tool, or before start-up
// installed it) the process ends with the code.
void CallQuitRoutine(int code, const std::string& confirmation = {});
// Ends the process at once with the code (through the exit_process seam).
void EndProcess(int code);

}  // namespace vorlax
