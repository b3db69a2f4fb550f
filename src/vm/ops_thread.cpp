// Thread instructions (the scheduler does the work) and the regular
// expression instructions (the machine's pattern cache does the matching).
#include <optional>
#include <string>

#include "messages/messages.h"
#include "vm/interpreter.h"
#include "vm/opcodes.h"
#include "vm/ops_storage.h"
#include "vm/ops_string_util.h"

namespace vorlax {

namespace {

// --- Threads -----------------------------------------------------------------------

void ExecuteThread(Interpreter& in) { in.stack.PushInt(in.thread().handle); }

void ExecuteThreadId(Interpreter& in) {
  int32_t handle = in.stack.PopPayload();
  if (handle == -1) {
    in.stack.PushInt(in.thread().id);
    return;
  }
  if (handle <= kThreadHandleBase || handle > kThreadHandleLimit) {
    FatalError("Thread handle %d out of range (%d..%d)", handle, kThreadHandleBase, kThreadHandleLimit);
    in.stack.PushInt(0);
    return;
  }
  in.stack.PushInt(in.threads.IdOfThread(handle));
}

void ExecuteSetThreadId(Interpreter& in) {
  int32_t id = in.stack.PopInt();
  in.thread().id = id;
}

void ExecuteSetThreadOrder(Interpreter& in) {
  int32_t order = in.stack.PopInt();
  in.thread().order = order;
  in.threads.OrderChanged();
}

void ExecuteRunning(Interpreter& in) { in.stack.PushInt(in.threads.CountThreadsWithId(in.stack.PopPayload())); }

void ExecuteStop(Interpreter& in) {
  int32_t target = in.stack.PopPayload();
  in.threads.StopThreads(target, in.thread().handle);
}

void ExecuteStopMe(Interpreter& in) {
  in.thread().state = ThreadState::kDead;
  in.frame().status = FrameStatus::kDone;
}

template <bool kSuspend>
void ExecuteSuspend(Interpreter& in) {
  int32_t id = in.stack.PopPayload();
  in.threads.SuspendThreads(id, in.thread().handle, kSuspend);
}

// gotothread with an operand: jump target t of the current thread becomes
// this instruction's offset plus the distance (0 clears it). The target is
// used in the thread's bottom frame, so it must lie in that frame's code.
void ExecuteDefineGoto(Interpreter& in) {
  const int64_t opcode_offset = in.CurrentOffset() - 1;
  const int32_t distance = in.FetchWord();
  const int32_t t = in.stack.PopPayload();
  if (t < 0 || t >= kJumpTargets) {
    FatalError("define goto %d out of range (1...%d)", t, kJumpTargets - 1);
    return;
  }
  ScriptThread& thread = in.thread();
  int64_t target = distance == 0 ? 0 : opcode_offset + distance;
  if (distance != 0 && (target < 0 || target >= static_cast<int64_t>(thread.bottom.code_size))) {
    const uint8_t* start = thread.bottom.code_base;
    FatalError("Code ptr %p out of range (%p..%p)", static_cast<const void*>(start + target),
               static_cast<const void*>(start), static_cast<const void*>(start + thread.bottom.code_size));
    return;
  }
  in.threads.DefineJumpTarget(thread, t, static_cast<int32_t>(target));
}

// gotothread without operand: send the threads with id k (all for 0) to
// their jump target t.
void ExecuteGotoThread(Interpreter& in) {
  const int32_t t = in.stack.PopPayload();
  const int32_t id = in.stack.PopPayload();
  if (t < 0 || t >= kJumpTargets) {
    FatalError("thread goto %d out of range (1...%d)", t, kJumpTargets - 1);
    return;
  }
  in.threads.JumpThreads(id, t);
}

// --- Regular expressions -----------------------------------------------------------

// The text of a string operand after the operand check and the checked
// look-up of its record; none after a failed one.
std::optional<std::string> StringOperand(Interpreter& in, const Value& value) {
  if (!CheckStringOperand(value)) return std::nullopt;
  ArrayRecord* array = LookupString(in.vm.arrays, value.payload);
  if (!array) return std::nullopt;
  return std::string(StringChars(*array));
}

void ExecuteRegEq(Interpreter& in) {
  Value pattern = in.stack.Pop();
  Value subject = in.stack.Pop();
  if (pattern.payload == 0 || subject.payload == 0) {
    in.stack.PushInt(pattern.payload == 0 && subject.payload == 0 ? 1 : 0);
    return;
  }
  std::optional<std::string> subject_text = StringOperand(in, subject);
  std::optional<std::string> pattern_text = subject_text ? StringOperand(in, pattern) : std::nullopt;
  if (!subject_text || !pattern_text) {
    in.stack.PushInt(0);
    return;
  }
  in.stack.PushInt(in.regex.MatchPattern(*subject_text, *pattern_text));
}

void ExecuteRegMatch(Interpreter& in) {
  int32_t group = in.stack.PopPayload();
  std::optional<std::string> text = in.regex.GroupText(group);
  if (!text) {
    in.stack.Push(STRING_TYPE, 0);
    return;
  }
  in.stack.PushString(std::string_view(*text));
}

}  // namespace

void RegisterThreadOps(Interpreter& in) {
  in.SetOpcode(OP_THREAD, ExecuteThread);
  in.SetOpcode(OP_THREADID, ExecuteThreadId);
  in.SetOpcode(OP_SETTHREADID, ExecuteSetThreadId);
  in.SetOpcode(OP_SETTHREADORDER, ExecuteSetThreadOrder);
  in.SetOpcode(OP_RUNNING, ExecuteRunning);
  in.SetOpcode(OP_STOP, ExecuteStop);
  in.SetOpcode(OP_STOP_ME, ExecuteStopMe);
  in.SetOpcode(OP_THREAD_SUSPEND, ExecuteSuspend<true>);
  in.SetOpcode(OP_THREAD_RESUME, ExecuteSuspend<false>);
  in.SetOpcode(OP_DEFINE_GOTO, ExecuteDefineGoto);
  in.SetOpcode(OP_GOTOTHREAD, ExecuteGotoThread);

  in.SetOpcode(OP_REGEQ, ExecuteRegEq);
  in.SetOpcode(OP_REGMATCH, ExecuteRegMatch);
}

}  // namespace vorlax
