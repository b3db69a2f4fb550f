/*
 * Routes the engine's messages through one process-wide Messages object whose hooks (sink, quit
 * routine, core dump writer, message box, exit) start-up or tests install. Each function prefers
 * its hook and falls back to the platform call. A fatal error runs FatalError, then FatalReport,
 * and then either the sink or a core dump, a system box and the quit routine, which ends the
 * process through EndProcess. The logging calls do nothing without a sink.
 */
#include "messages/messages.h"

#include <cstdarg>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace vorlax {

Messages& Messages::Instance() {
  // A function-local static is built on the first call and shared by every caller afterwards.
  static Messages messages;
  return messages;
}

// Returns every hook to null and every flag to false, so a test starts from the state of a fresh
// process.
void Messages::Reset() {
  sink = nullptr;
  error_flag = false;
  shutting_down = false;
  core_dump = false;
  core_dump_file.clear();
  quit_routine = nullptr;
  write_core_dump = nullptr;
  leave_full_screen = nullptr;
  dump_line_target = nullptr;
  show_message_box = nullptr;
  exit_process = nullptr;
}

void EndProcess(int code) {
  Messages& messages = Messages::Instance();
  // When the exit_process hook returns, EndProcess returns too, so callers must cope with carrying
  // on after asking to end.
  if (messages.exit_process) {
    messages.exit_process(code);
    return;
  }
  ExitProcess(code);
}

void CallQuitRoutine(int code, const std::string& confirmation) {
  Messages& messages = Messages::Instance();
  // Before Startup::Run installs the routine, or after Reset, the process ends at once with the
  // code, and nothing is asked.
  if (messages.quit_routine) {
    messages.quit_routine(code, confirmation);
    return;
  }
  EndProcess(code);
}

namespace {

void ShowSystemBox(const std::string& caption, const std::string& text) {
  Messages& messages = Messages::Instance();
  // A full-screen display would hide the box, so return to a window first.
  if (messages.leave_full_screen) messages.leave_full_screen();
  if (messages.show_message_box) {
    messages.show_message_box(caption, text);
    return;
  }
  ShowMessageBox(caption, text, MessageIcon::kExclamation);
}

void SendToSink(uint32_t colour, const std::string& text) {
  MessageSink* sink = Messages::Instance().sink;
  if (sink) sink->Print(colour, text);
}

}  // namespace

void FatalError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);

  Messages& messages = Messages::Instance();
  // An error while the engine is being torn down cannot be shown or
  // debugged any more: leave at once.
  if (messages.shutting_down) {
    // Returns only when the exit_process hook intercepted the exit.
    EndProcess(1);
    return;
  }
  // The flag is set before reporting, so code run during the report (such as removing map objects
  // in the teardown) sees the error and leaves script objects alone.
  messages.error_flag = true;
  FatalReport(text);
}

void FatalReport(const std::string& text) {
  Messages& messages = Messages::Instance();
  if (messages.sink) {
    // Under a front-end this never returns; without one the caller goes on
    // with its fallback.
    messages.sink->Error(text);
    return;
  }
  if (messages.core_dump && messages.write_core_dump) {
    // An earlier file at the configured path is deleted before the hook writes the new dump.
    if (!messages.core_dump_file.empty()) DeleteFile(messages.core_dump_file);
    messages.write_core_dump(text);
  }
  ShowSystemBox("System Error", text);
  // Exit code 1 marks failure. A quit already under way keeps this code for the exit.
  CallQuitRoutine(1);
}

void Warning(const char* format, ...) {
  MessageSink* sink = Messages::Instance().sink;
  if (!sink) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  sink->Warning(text);
}

void LogColoured(uint32_t colour, const char* format, ...) {
  // The sink is checked before formatting, so nothing is formatted when no sink would print it.
  if (!Messages::Instance().sink) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  SendToSink(colour, text);
}

void LogLoading(const char* format, ...) {
  if (!Messages::Instance().sink) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  SendToSink(kColourLoading, text);
}

void LogPlain(const char* format, ...) {
  if (!Messages::Instance().sink) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  SendToSink(kColourPlain, text);
}

void DumpLine(const char* format, ...) {
  // Unlike the logging calls, this always formats, because the dump target may want the text even
  // without a sink.
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  Messages& messages = Messages::Instance();
  if (messages.dump_line_target) messages.dump_line_target(text);
  SendToSink(kColourPlain, text);
}

void SystemMessageBox(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  // A null caption falls back to the same "System Error" caption that FatalReport uses.
  ShowSystemBox(caption ? caption : "System Error", text);
}

}  // namespace vorlax
