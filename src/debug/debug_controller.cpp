#include "debug/debug_controller.h"

#include <cstdarg>

#include "platform/clock.h"
#include "platform/message_pump.h"

namespace vorlax {

namespace {

// A command word matches when it begins with the pattern's part before the
// asterisk; the letters after it are only there to read.
struct CommandPattern {
  const char* pattern;
  int command;
};

constexpr CommandPattern kCommandPatterns[] = {
    {"s*tep", DebugController::kStep},  {"t*race", DebugController::kTrace},
    {"T*RACE", DebugController::kTrace}, {"r*un", DebugController::kRun},
    {"f*rame", DebugController::kFrame}, {"x*it", DebugController::kQuit},
    {"exit", DebugController::kQuit},    {"quit", DebugController::kQuit},
};

bool MatchesPattern(const std::string& word, const std::string& pattern) {
  std::string prefix = pattern.substr(0, pattern.find('*'));
  return word.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

DebugController::DebugController() = default;

DebugController::~DebugController() {
  // The host must not call a controller that is gone.
  Attach(nullptr);
}

void DebugController::Error(const std::string& text) {
  Print(kColourError, "Error: " + text + "\n");
  // Without a front-end nobody could resume or quit: the caller goes on
  // with its fallback.
  if (!host_) return;
  // The failed operation has no sound result, so the script must never run
  // on: every resume stops again, until the user quits.
  for (;;) {
    StopLoop();
    Print(kColourError, "Can't continue after an error\n");
  }
}

void DebugController::Warning(const std::string& text) {
  Print(kColourWarning, "Warning: " + text + "\n");
}

void DebugController::Print(uint32_t colour, const std::string& text) {
  if (host_) host_->Print(colour, text);
}

void DebugController::ColouredPrint(uint32_t colour, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  Print(colour, text);
}

void DebugController::PlainPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  Print(kColourPlain, text);
}

void DebugController::TracePrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  Print(kColourTrace, text);
}

void DebugController::Trace(const std::string& text) { TracePrint("%s", text.c_str()); }

void DebugController::SilentPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  (void)text;
}

void DebugController::Attach(DebugHost* host) {
  if (host_) {
    DebugHost* old = host_;
    host_ = nullptr;
    old->Detach();
  }
  host_ = host;
  if (host_) host_->Attach(this);
}

void DebugController::Stop() {
  if (!enabled_) return;
  StopLoop();
}

void DebugController::StopLoop() {
  std::pair<int32_t, int32_t> position{-1, -1};
  if (position_source_) position = position_source_();
  Position(position.first, position.second);
  flags_ &= ~(TRACE | BREAK_NEXT);
  flags_ |= WATCH_LINES | IN_BREAK;
  if (host_) host_->Stopped();
  // Only a command (from the host or a script) clears IN_BREAK.
  while (flags_ & IN_BREAK) {
    if (host_) {
      host_->WaitForInput();
    } else {
      SleepMilliseconds(10);
    }
    PumpAndCheckQuit();
  }
}

bool DebugController::PumpAndCheckQuit() {
  bool running = message_pump_ ? message_pump_() : PumpMessages();
  if (!running) CallQuitRoutine(0);
  return running;
}

void DebugController::CommandText(const std::string& word) {
  if (word.empty()) return;
  if (word == "`") {
    CommandNumber(kStep);
    return;
  }
  for (const CommandPattern& entry : kCommandPatterns) {
    if (MatchesPattern(word, entry.pattern)) {
      CommandNumber(entry.command);
      return;
    }
  }
  PlainPrint("Unknown debug command\n");
}

void DebugController::CommandNumber(int number) {
  switch (number) {
    case kBreak:
      flags_ |= BREAK_NEXT;
      break;
    case kRun:
      flags_ &= ~(TRACE | BREAK_FRAME | WATCH_LINES | STEP_LINE | IN_BREAK);
      if (host_) {
        host_->Position(-1, -1);
        host_->Resumed();
      }
      break;
    case kTrace:
      flags_ &= ~(STEP_LINE | IN_BREAK);
      flags_ |= BREAK_FRAME;
      break;
    case kFrame:
      flags_ &= ~(TRACE | WATCH_LINES | STEP_LINE | IN_BREAK);
      flags_ |= BREAK_FRAME;
      if (host_) {
        host_->Position(-1, -1);
        host_->Resumed();
      }
      break;
    case kStep:
      flags_ &= ~IN_BREAK;
      flags_ |= STEP_LINE;
      break;
    case kQuit:
      CallQuitRoutine(0);
      break;
    case kStepOver:
      flags_ |= STEP_OVER;
      flags_ &= ~(STEP_LINE | IN_BREAK);
      break;
    default:
      break;
  }
}

int DebugController::Position(int32_t class_handle, int32_t line) {
  if (!enabled_) return 0;
  if (host_) host_->Position(class_handle, line);
  return 1;
}

int DebugController::Poll() {
  if (!enabled_) return 0;
  PumpAndCheckQuit();
  // Taken and cleared in one step, so a request made meanwhile is not lost.
  if (break_request_.exchange(false)) flags_ |= BREAK_NEXT;
  return 0;
}

void DebugController::RegisterPage(const std::string& name, const char* title, int flag,
                                   PageCallback callback) {
  if (host_) host_->RegisterPage(name, title, flag, std::move(callback));
}

void DebugController::Frame() {
  if (enabled_ && host_) host_->Frame();
}

}  // namespace vorlax
