// Control flow, yields, constants, stack shuffling and diagnostics.
#include <cmath>
#include <cstdint>
#include <string>

#include "messages/messages.h"
#include "vm/interpreter.h"
#include "vm/opcodes.h"
#include "vm/ops_string_util.h"

namespace vorlax {
namespace {

// Colour of the assert message in the debugger's log.
constexpr uint32_t kColourAssert = 0x8000;

// The address `distance` bytes from the jump's opcode byte, computed on the
// integer value so that a wild distance never forms an out-of-bounds
// pointer by arithmetic; JumpTo checks it against the code block.
uint8_t* JumpTarget(uint8_t* opcode, int32_t distance) {
  uintptr_t address = reinterpret_cast<uintptr_t>(opcode) + static_cast<uintptr_t>(static_cast<intptr_t>(distance));
  return reinterpret_cast<uint8_t*>(address);
}

void ExecuteNop(Interpreter&) {}

void ExecuteBreakhere(Interpreter& in) { in.frame().status = FrameStatus::kYield; }

void ExecuteBreakmany(Interpreter& in) {
  int32_t k = in.stack.PopInt();
  if (k <= 0) return;
  // The thread runs again in the k-th tick from now: k - 1 ticks are skipped.
  in.thread().wait_frames = k - 1;
  in.frame().status = FrameStatus::kYield;
}

// Seconds to whole milliseconds, truncated toward zero. Values beyond the
// 32-bit range saturate and NaN counts as 0, instead of the undefined
// conversion.
int64_t SecondsToMilliseconds(float seconds) {
  double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
  if (std::isnan(ms)) return 0;
  if (ms > static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (ms < static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int64_t>(ms);
}

void ExecuteBreaktime(Interpreter& in) {
  float seconds = in.stack.PopFloat();
  uint32_t now = in.millisecond_clock ? in.millisecond_clock() : 0;
  int64_t delay = SecondsToMilliseconds(seconds);
  uint32_t wake = now + static_cast<uint32_t>(delay);
  // A wake time that lies before now means "the next tick". A negative delay
  // longer than the clock's reading would wrap to a time far in the future,
  // so it is caught here as well.
  if (delay < 0 || wake < now) wake = 1;
  ScriptThread& thread = in.thread();
  thread.wake_time = wake;
  thread.wait_frames = 0;
  in.frame().status = FrameStatus::kYield;
}

void ExecuteJump(Interpreter& in) {
  uint8_t* opcode = in.ip - 1;
  in.JumpTo(JumpTarget(opcode, in.FetchWord()));
}

void ExecuteIfEq(Interpreter& in) {
  uint8_t* opcode = in.ip - 1;
  int32_t distance = in.FetchWord();
  if (in.stack.PopPayload() != 0) in.JumpTo(JumpTarget(opcode, distance));
}

void ExecuteIfNeq(Interpreter& in) {
  uint8_t* opcode = in.ip - 1;
  int32_t distance = in.FetchWord();
  if (in.stack.PopPayload() == 0) in.JumpTo(JumpTarget(opcode, distance));
}

// The top payload without popping; false (and no jump) on an empty stack.
bool PeekTopPayload(Interpreter& in, int32_t& payload) {
  if (in.stack.empty()) {
    FatalError("Stack underflow");
    return false;
  }
  payload = in.stack.Peek().payload;
  return true;
}

void ExecuteIftopEq(Interpreter& in) {
  uint8_t* opcode = in.ip - 1;
  int32_t distance = in.FetchWord();
  int32_t payload = 0;
  if (PeekTopPayload(in, payload) && payload != 0) in.JumpTo(JumpTarget(opcode, distance));
}

void ExecuteIftopNeq(Interpreter& in) {
  uint8_t* opcode = in.ip - 1;
  int32_t distance = in.FetchWord();
  int32_t payload = 0;
  if (PeekTopPayload(in, payload) && payload == 0) in.JumpTo(JumpTarget(opcode, distance));
}

void ExecuteEnd(Interpreter& in) { in.frame().status = FrameStatus::kDone; }

void ExecutePushInt8(Interpreter& in) { in.stack.PushInt(in.FetchByte()); }

void ExecutePushInt32(Interpreter& in) { in.stack.PushInt(in.FetchWord()); }

// The operand's bits go onto the stack unchanged (a NaN keeps its payload).
void ExecutePushFloat(Interpreter& in) { in.stack.Push(FLOAT, in.FetchWord()); }

void ExecutePop(Interpreter& in) { in.stack.Pop(); }

void ExecuteSwap(Interpreter& in) {
  if (in.stack.depth() < 2) {
    FatalError("Stack underflow");
    return;
  }
  Value top = in.stack.Peek(0);
  in.stack.Peek(0) = in.stack.Peek(1);
  in.stack.Peek(1) = top;
}

void ExecuteDup(Interpreter& in) {
  if (in.stack.empty()) {
    FatalError("Stack underflow");
    return;
  }
  in.stack.Push(in.stack.Peek());
}

void ExecuteDebugprint(Interpreter& in) {
  Value v = in.stack.Pop();
  if (v.type == STRING_TYPE) {
    std::string text(StringHandleChars(in.vm.arrays, v.payload));
    DumpLine("%s", text.c_str());
  } else if (IsArrayType(v.type)) {
    DumpLine("(ARRAY)%d", v.payload);
  } else if (v.type <= INT32) {
    DumpLine("%d", v.payload);
  } else if (v.type == OBJECT) {
    DumpLine("(OBJECT)%d", v.payload);
  } else {
    DumpLine("(UNKNOWN)%d", v.payload);
  }
}

void ExecuteDebug(Interpreter& in) {
  // The channel number has no effect.
  in.stack.Pop();
  if (in.debugger) in.Break();
}

void ExecuteAssert(Interpreter& in) {
  int32_t condition = in.stack.PopPayload();
  Value message = in.stack.Pop();
  if (!in.debugger || condition != 0) return;
  if (message.payload != 0) {
    std::string text(StringHandleChars(in.vm.arrays, message.payload));
    LogColoured(kColourAssert, "Assert: %s\n", text.c_str());
  } else {
    Warning("Assert break");
  }
  in.Break();
}

void ExecuteQuit(Interpreter& in) { CallQuitRoutine(in.stack.PopInt()); }

// Opcodes 29 and 31 were never implemented: their trace text is written
// whether tracing is on or not, then the error follows.
void ExecuteUnimplemented(Interpreter& in) {
  in.TraceText(GetOpcodeInfo(in.ip[-1]).trace);
  FatalError("Unimplemented opcode");
}

}  // namespace

void RegisterControlOps(Interpreter& in) {
  in.SetOpcode(OP_NOP, ExecuteNop);
  in.SetOpcode(OP_BREAKHERE, ExecuteBreakhere);
  in.SetOpcode(OP_BREAKMANY, ExecuteBreakmany);
  in.SetOpcode(OP_BREAKTIME, ExecuteBreaktime);
  in.SetOpcode(OP_JUMP, ExecuteJump);
  in.SetOpcode(OP_IF_EQ, ExecuteIfEq);
  in.SetOpcode(OP_IF_NEQ, ExecuteIfNeq);
  in.SetOpcode(OP_IFTOP_EQ, ExecuteIftopEq);
  in.SetOpcode(OP_IFTOP_NEQ, ExecuteIftopNeq);
  in.SetOpcode(OP_END, ExecuteEnd);
  in.SetOpcode(OP_RETURN, ExecuteEnd);
  in.SetOpcode(OP_PUSH_INT8, ExecutePushInt8);
  in.SetOpcode(OP_PUSH_INT32, ExecutePushInt32);
  in.SetOpcode(OP_PUSH_FLOAT, ExecutePushFloat);
  in.SetOpcode(OP_POP, ExecutePop);
  in.SetOpcode(OP_SWAP, ExecuteSwap);
  in.SetOpcode(OP_DUP, ExecuteDup);
  in.SetOpcode(OP_DEBUGPRINT, ExecuteDebugprint);
  in.SetOpcode(OP_DEBUG, ExecuteDebug);
  in.SetOpcode(OP_ASSERT, ExecuteAssert);
  in.SetOpcode(OP_QUIT, ExecuteQuit);
  in.SetOpcode(OP_CALL_STATIC_ME, ExecuteUnimplemented);
  in.SetOpcode(OP_START_STATIC_ME, ExecuteUnimplemented);
}

}  // namespace vorlax
