/*
 * Keeps one message pump and one idle hook in the shared process state, each replaced under its
 * mutex; PumpMessages runs the current pump and then the hook, and returns the pump's answer.
 */
#include "platform/message_pump.h"

#include <utility>

#include "platform/process_state.h"

namespace vorlax {

void SetMessagePump(MessagePump pump) {
  auto& state = platform::ProcessState::Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.message_pump = std::move(pump);
}

void SetIdleHook(std::function<void()> hook) {
  auto& state = platform::ProcessState::Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.idle_hook = std::move(hook);
}

bool PumpMessages() {
  auto& state = platform::ProcessState::Instance();
  MessagePump pump;
  std::function<void()> idle;
  {
    // Copies, so that a pump or hook may replace itself while it runs.
    std::lock_guard<std::mutex> lock(state.mutex);
    pump = state.message_pump;
    idle = state.idle_hook;
  }
  // With no pump registered there is nothing to report a quit, so running continues.
  bool keep_running = pump ? pump() : true;
  // The hook runs even when the pump has just seen a quit.
  if (idle) idle();
  return keep_running;
}

}  // namespace vorlax
