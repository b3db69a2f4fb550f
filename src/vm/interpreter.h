// The interpreter: frames (activation, the run loops, nested calls), the
// opcode table, and what instructions share: operand fetch, checked jumps,
// the debugger hooks. It owns the scheduler, the native call registry and
// the regular-expression cache, and installs itself in VmState as the
// method runner and the collector's source of frame roots.
//
// Instructions are functions `void Execute(Interpreter&)` called with the
// instruction pointer at their operand; they read their operand with the
// Fetch helpers, which keep the frame's position in step.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "text/regex_cache.h"
#include "vm/frame.h"
#include "vm/method_runner.h"
#include "vm/opcodes.h"
#include "vm/scheduler.h"
#include "vm/syscall_registry.h"
#include "vm/vm_state.h"

namespace vorlax {

class DebugHooks;
class Interpreter;

using OpExecute = void (*)(Interpreter& in);
using OpTrace = void (*)(Interpreter& in);

struct OpcodeEntry {
  OpExecute execute = nullptr;
  OpTrace trace = nullptr;
};

// The largest number of nested calls open at once, over all threads.
inline constexpr int32_t kMaxCallDepth = 500;
// Instructions per frame tick under the debugger before the warning
// "Possible infinite loop".
inline constexpr uint32_t kInfiniteLoopInstructions = 1000000;

// The 32-bit operand word at `at` (operands are unaligned).
inline int32_t ReadOperandWord(const uint8_t* at) {
  int32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

class Interpreter final : public MethodRunner, public FrameRootSource {
 public:
  explicit Interpreter(VmState& vm);
  ~Interpreter() override;
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  VmState& vm;
  OperandStack& stack;
  Scheduler threads;
  SyscallRegistry syscalls;
  RegexCache regex;
  // The debugger, when there is one (debug mode).
  DebugHooks* debugger = nullptr;
  // The engine's millisecond clock (breaktime, wake times).
  std::function<uint32_t()> millisecond_clock;
  // Where the profiler receives (class, method id, milliseconds) when on.
  std::function<void(int32_t, int32_t, int64_t)> profiler;

  // --- The machine's registers.
  CallFrame* current_frame = nullptr;
  // Address of the next code byte of current_frame.
  uint8_t* ip = nullptr;
  int32_t call_depth = 0;
  uint32_t frame_instruction_count = 0;

  // Fills the opcode table: "Illegal opcode" everywhere, then every
  // instruction group.
  void InitOpcodeTable();
  void SetOpcode(uint8_t opcode, OpExecute execute, OpTrace trace = nullptr);
  const OpcodeEntry& opcode_entry(uint8_t opcode) const { return opcode_table_[opcode]; }

  // --- Frames.
  // Prepares `frame` to run code entry `code` of `class_handle` on `me`,
  // popping the arguments. False (after the message) when the entry cannot
  // run; the frame then has no code and must not be run.
  bool Activate(CallFrame& frame, int32_t class_handle, int32_t me, int32_t code);
  FrameStatus Run(CallFrame& frame, ScriptThread& thread);
  void ReleaseFrame(CallFrame& frame);
  // The name of the frame's method ("name(args)R"), or "(unknown)".
  std::string MethodName(const CallFrame& frame) const;
  // Each slot of the frame to the diagnostic output.
  void DumpLocals(const CallFrame& frame, int indent) const;
  void PrintCallStack() const;
  void MarkFrame(const CallFrame& frame, VmState& vm) const;

  // --- MethodRunner.
  bool MethodRunning() const override { return current_frame != nullptr; }
  int32_t RunningClass() const override { return current_frame ? current_frame->class_handle : 0; }
  void CallNested(int32_t class_handle, int32_t me, int32_t code) override;
  int32_t StartThread(int32_t class_handle, int32_t me, int32_t code) override;
  void KillThreadsOf(int32_t object, int32_t spared_id, int32_t spared_thread) override;
  void TraceCall(std::string_view method_name) override;

  // --- FrameRootSource.
  void MarkFrames(VmState& vm) override;

  // --- For instructions.
  uint8_t FetchByte() { return *ip++; }
  int32_t FetchWord() {
    const int32_t word = ReadOperandWord(ip);
    ip += sizeof word;
    return word;
  }
  uint32_t FetchUWord() { return static_cast<uint32_t>(FetchWord()); }
  float FetchFloat() {
    float f;
    std::memcpy(&f, ip, sizeof f);
    ip += sizeof f;
    return f;
  }
  // The word at the instruction pointer, without moving it (traces).
  int32_t PeekWord() const { return ReadOperandWord(ip); }
  // Offset of the instruction pointer in the current frame's code.
  int32_t CurrentOffset() const { return static_cast<int32_t>(ip - current_frame->code_base); }
  CallFrame& frame() { return *current_frame; }
  ScriptThread& thread() { return *current_frame->thread; }
  ClassRecord& current_class() { return *current_frame->class_record; }

  // Moves the instruction pointer to `target` when it lies inside the
  // current frame's code block; otherwise raises "Code ptr %p out of range
  // (%p..%p)" and ends the frame.
  void JumpTo(uint8_t* target);
  // Ends the current frame after a fault that leaves no sound place to go on.
  void AbandonFrame() { current_frame->status = FrameStatus::kDone; }

  // The debugger's state flags (0 without a debugger).
  uint32_t DebugFlags() const;
  // Enters the debugger's stopped state (a break); nothing without one.
  void Break();
  // Writes to the debugger's trace print, preceded by one blank per open
  // nested call.
  void TraceText(const std::string& text);

  // The trace text of the instruction whose opcode byte was just fetched.
  std::string TraceLine(uint8_t opcode) const;

 private:
  void PlainLoop(CallFrame& frame, ScriptThread& thread);
  void MonitoredLoop(CallFrame& frame, ScriptThread& thread);
  // Source line of a code offset in the frame's class, -1 when unknown.
  int32_t SourceLine(const CallFrame& frame, int32_t offset) const;

  std::array<OpcodeEntry, 256> opcode_table_{};
  // (line, class) pairs of the debugger hooks.
  int32_t last_watched_line_ = -1;
  int32_t last_watched_class_ = -1;
  int32_t last_tested_line_ = -1;
  int32_t last_tested_class_ = -1;
};

// The instruction groups; each sets its opcodes in the table.
void RegisterControlOps(Interpreter& in);     // flow, yields, stack, constants, diagnostics
void RegisterArithmeticOps(Interpreter& in);  // integer, float, comparison, random, conversions
void RegisterStringOps(Interpreter& in);      // strings and formatting
void RegisterNativeCallOps(Interpreter& in);  // syscall instructions and their fast forms
void RegisterVariableOps(Interpreter& in);    // locals, members, statics and their elements
void RegisterArrayOps(Interpreter& in);       // array creation, queries and edits
void RegisterObjectOps(Interpreter& in);      // objects, classes, calls, starts
void RegisterThreadOps(Interpreter& in);      // thread instructions, regular expressions

}  // namespace vorlax
