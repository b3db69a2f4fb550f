// What the object and class layers need from the interpreter and the thread
// scheduler: running a method as a nested call or as a new script thread,
// ending an object's threads, and the frames that the collector must treat
// as roots. The interpreter implements both interfaces and installs them in
// VmState; without them nothing runs and there are no frames.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlax {

class VmState;

class MethodRunner {
 public:
  virtual ~MethodRunner() = default;

  // True while a script method executes (there is a current frame).
  virtual bool MethodRunning() const = 0;
  // The class handle of the running frame (the class whose code it runs);
  // 0 when no method runs.
  virtual int32_t RunningClass() const = 0;

  // Runs code entry `code` of class `class_handle` on `me` (0 for a static
  // method) as a nested call of the running method. The arguments are on
  // the operand stack; a result is left there.
  virtual void CallNested(int32_t class_handle, int32_t me, int32_t code) = 0;
  // Starts a script thread on code entry `code` and runs it until it first
  // gives up control. Returns the thread's handle, or 0 when it ended in
  // that first run.
  virtual int32_t StartThread(int32_t class_handle, int32_t me, int32_t code) = 0;
  // Ends every thread whose bottom frame runs on `object` (running its stop
  // handler first), except threads whose id is `spared_id` (0 spares none)
  // and the thread `spared_thread` (0: none).
  virtual void KillThreadsOf(int32_t object, int32_t spared_id, int32_t spared_thread) = 0;

  // Writes "Calling %s\n" to the trace when tracing is on.
  virtual void TraceCall(std::string_view method_name) = 0;
};

// The frames of every script thread that is not dead, for the collector:
// each marks every frame of each chain with VmState::MarkValue.
class FrameRootSource {
 public:
  virtual ~FrameRootSource() = default;
  virtual void MarkFrames(VmState& vm) = 0;
};

}  // namespace vorlax
