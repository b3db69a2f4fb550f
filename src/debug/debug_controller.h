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
#include "messages/messages.h"
#include "text/format.h"
#include "vm/debug_hooks.h"

namespace vorlax {

// The flags word and its bits come from DebugHooks, the script machine's
// view of the debugger.
class DebugController : public MessageSink, public DebugHooks {
 public:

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
  // DebugHooks: the machine's trace text, in the trace colour.
  void Trace(const std::string& text) override;

  // Detaches the current host (if any), then attaches this one (may be null).
  void Attach(DebugHost* host);
  DebugHost* host() const { return host_; }

  // Enters the stopped state and stays there until a command resumes.
  void Stop() override;
  void CommandText(const std::string& word);
  void CommandNumber(int number);
  // Forwards to the host when enabled: 1, else 0.
  int Position(int32_t class_handle, int32_t line) override;
  // Called by the interpreter: pumps messages and takes the asynchronous break request.
  int Poll() override;
  void RegisterPage(const std::string& name, const char* title, int flag, PageCallback callback);
  // The per-frame call of the frame step.
  void Frame();

  // Asks for a break at the next poll; may be set from another thread.
  void RequestBreak() { break_request_ = true; }
  bool break_requested() const { return break_request_; }

  void set_position_source(PositionSource source) { position_source_ = std::move(source); }
  void set_message_pump(MessagePumpHook pump) { message_pump_ = std::move(pump); }

 private:
  void StopLoop();
  bool PumpAndCheckQuit();

  std::atomic<bool> break_request_{false};
  DebugHost* host_ = nullptr;
  PositionSource position_source_;
  MessagePumpHook message_pump_;
};

}  // namespace vorlax
