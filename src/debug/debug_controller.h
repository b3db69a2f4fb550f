// The engine's side of the debugger: formats the engine's text lines for the
// front-end, keeps the stopped state and the flags word the interpreter reads,
// and turns debugger commands into flag changes.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "debug/debug_host.h"
#include "host/messages.h"
#include "platform/format.h"

namespace vorlax {

class DebugController : public MessageSink {
 public:
  // Bits of the flags word.
  static constexpr uint32_t TRACE = 0x1;
  static constexpr uint32_t BREAK_NEXT = 0x4;
  static constexpr uint32_t BREAK_FRAME = 0x8;
  static constexpr uint32_t WATCH_LINES = 0x10;
  static constexpr uint32_t STEP_LINE = 0x20;
  static constexpr uint32_t IN_BREAK = 0x40;
  static constexpr uint32_t GC_LOG = 0x80;
  static constexpr uint32_t STEP_OVER = 0x100;

  // Command numbers.
  enum Command : int {
    kBreak = 1,
    kRun = 2,
    kTrace = 3,
    kFrame = 4,
    kStep = 5,
    kQuit = 6,
    kStepOver = 7,
  };

  // The class handle and source line of the instruction being run.
  using PositionSource = std::function<std::pair<int32_t, int32_t>()>;
  // Dispatches window messages; false when a quit message was seen.
  using MessagePumpHook = std::function<bool()>;

  DebugController();
  ~DebugController() override;
  DebugController(const DebugController&) = delete;
  DebugController& operator=(const DebugController&) = delete;

  // MessageSink: the error line, then the engine stays stopped for good
  // while a front-end is attached.
  void Error(const std::string& text) override;
  void Warning(const std::string& text) override;
  void Print(uint32_t colour, const std::string& text) override;

  void ColouredPrint(uint32_t colour, const char* format, ...) VORLAX_PRINTF(3, 4);
  void PlainPrint(const char* format, ...) VORLAX_PRINTF(2, 3);
  void TracePrint(const char* format, ...) VORLAX_PRINTF(2, 3);
  void SilentPrint(const char* format, ...) VORLAX_PRINTF(2, 3);

  // Detaches the current host (if any), then attaches this one (may be null).
  void Attach(DebugHost* host);
  DebugHost* host() const { return host_; }

  // Enters the stopped state and stays there until a command resumes.
  void Stop();
  void CommandText(const std::string& word);
  void CommandNumber(int number);
  // Forwards to the host when enabled: 1, else 0.
  int Position(int32_t class_handle, int32_t line);
  // Called by the interpreter: pumps messages and takes the asynchronous break request.
  int Poll();
  void RegisterPage(const std::string& name, const char* title, int flag, PageCallback callback);
  // The per-frame call of the frame step.
  void Frame();

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }
  uint32_t flags() const { return flags_; }
  void set_flags(uint32_t flags) { flags_ = flags; }
  // Asks for a break at the next poll; may be set from another thread.
  void RequestBreak() { break_request_ = true; }
  bool break_requested() const { return break_request_; }

  void set_position_source(PositionSource source) { position_source_ = std::move(source); }
  void set_message_pump(MessagePumpHook pump) { message_pump_ = std::move(pump); }

 private:
  void StopLoop();
  bool PumpAndCheckQuit();

  bool enabled_ = false;
  uint32_t flags_ = 0;
  std::atomic<bool> break_request_{false};
  DebugHost* host_ = nullptr;
  PositionSource position_source_;
  MessagePumpHook message_pump_;
};

}  // namespace vorlax
