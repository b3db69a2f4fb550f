// Frames, the two run loops and nested calls.
#include "vm/interpreter.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#include "vm/debug_hooks.h"
#include "messages/messages.h"
#include "platform/clock.h"
#include "text/format.h"
#include "vm/class_file.h"
#include "vm/describe_value.h"
#include "vm/opcodes.h"
#include "vm/value_rules.h"
#include "vm/array_record.h"

namespace vorlax {
namespace {

void ExecuteIllegal(Interpreter& in) {
  // Running off the end of the code lands in the padding behind it.
  CallFrame& frame = in.frame();
  uint8_t* opcode = in.ip - 1;
  if (opcode < frame.code_base || opcode >= frame.code_base + frame.code_size) {
    FatalError("Code ptr %p out of range (%p..%p)", static_cast<void*>(opcode), static_cast<void*>(frame.code_base),
               static_cast<void*>(frame.code_base + frame.code_size));
    in.AbandonFrame();
    return;
  }
  FatalError("Illegal opcode");
}

void TraceIllegal(Interpreter& in) { in.TraceText("Illegal opcode"); }

void TraceGeneric(Interpreter& in) { in.TraceText(in.TraceLine(in.ip[-1])); }

}  // namespace

Interpreter::Interpreter(VmState& state) : vm(state), stack(state.stack), threads(*this) {
  millisecond_clock = [] { return static_cast<uint32_t>(MillisecondClock()); };
  vm.runner = this;
  vm.frame_roots = this;
  InitOpcodeTable();
}

Interpreter::~Interpreter() {
  if (vm.runner == this) vm.runner = nullptr;
  if (vm.frame_roots == this) vm.frame_roots = nullptr;
}

// --- The opcode table ---------------------------------------------------------

void Interpreter::InitOpcodeTable() {
  for (OpcodeEntry& entry : opcode_table_) entry = OpcodeEntry{ExecuteIllegal, TraceIllegal};
  RegisterControlOps(*this);
  RegisterArithmeticOps(*this);
  RegisterStringOps(*this);
  RegisterNativeCallOps(*this);
  RegisterVariableOps(*this);
  RegisterArrayOps(*this);
  RegisterObjectOps(*this);
  RegisterThreadOps(*this);
}

void Interpreter::SetOpcode(uint8_t opcode, OpExecute execute, OpTrace trace) {
  opcode_table_[opcode] = OpcodeEntry{execute, trace ? trace : TraceGeneric};
}

std::string Interpreter::TraceLine(uint8_t opcode) const {
  const OpcodeInfo& info = GetOpcodeInfo(opcode);
  if (!info.defined) return "Illegal opcode";
  switch (info.trace_operand) {
    case TraceOperand::kNONE: return info.trace;
    case TraceOperand::kWORD: return FormatText(info.trace, PeekWord());
    case TraceOperand::kBYTE: return FormatText(info.trace, static_cast<int>(*ip));
    case TraceOperand::kFLOAT: {
      float f;
      std::memcpy(&f, ip, sizeof f);
      return FormatText(info.trace, static_cast<double>(f));
    }
  }
  return info.trace;
}

// --- Frames -------------------------------------------------------------------

bool Interpreter::Activate(CallFrame& frame, int32_t class_handle, int32_t me, int32_t code) {
  frame.code_base = nullptr;
  frame.code_size = 0;
  frame.next = nullptr;
  frame.status = FrameStatus::kContinue;
  ClassRecord* record = vm.classes.Find(class_handle);
  if (!record) {
    // Only a number outside the table is reported (as Lookup does).
    vm.classes.ClassIndex(class_handle);
    return false;
  }
  const int32_t count = record->CodeCount();
  if (code <= 0 || code > count) {
    FatalError("Code index %d out of range (%d..%d)", code, 0, count);
    return false;
  }
  const CodeEntry& entry = record->code_entries[static_cast<size_t>(code)];
  if (entry.defining_class == -1 || !entry.locals.valid() || !entry.code_base) {
    FatalError("Code entry %d in class %d not fixed up correctly", code, class_handle);
    return false;
  }
  const int32_t local_count = entry.locals.LocalCount();
  const int32_t arg_count = entry.locals.ArgCount();
  if (local_count < 0 || arg_count < 0 || arg_count > local_count || local_count > kMaxLocalCount) {
    FatalError("localCount (%d) out of range (%d..%d)", local_count, 0, kMaxLocalCount);
    return false;
  }

  frame.slot_count = local_count + 1;
  if (frame.slot_count < kHeapSlotThreshold) {
    if (frame.heap_locals) frame.heap_locals.reset();
    frame.locals = reinterpret_cast<Value*>(frame.inline_storage);
  } else {
    frame.heap_locals.reset(new Value[static_cast<size_t>(frame.slot_count)]);
    frame.locals = frame.heap_locals.get();
  }
  Value* slots = frame.locals;
  new (&slots[0]) Value{OBJECT, me};
  for (int32_t j = 1; j <= local_count; ++j) new (&slots[j]) Value{entry.locals.LocalType(j), 0};
  frame.me = me;
  for (int32_t i = arg_count; i >= 1; --i) StoreTyped(slots[i], stack.Pop());

  frame.pc = entry.start_offset;
  frame.code_base = const_cast<uint8_t*>(entry.code_base);
  frame.code_size = entry.code_size;
  frame.class_handle = entry.defining_class;
  frame.class_record = entry.defining_class == class_handle ? record : vm.classes.Find(entry.defining_class);
  frame.method_id = entry.method_id;
  return frame.class_record != nullptr;
}

void Interpreter::ReleaseFrame(CallFrame& frame) {
  frame.heap_locals.reset();
  frame.locals = nullptr;
  // Frames of nested calls live on the native stack of the calls that run
  // them; their calls release them as they return.
  frame.next = nullptr;
}

FrameStatus Interpreter::Run(CallFrame& frame, ScriptThread& thread) {
  const bool profiling = static_cast<bool>(profiler);
  const int64_t started = profiling ? MillisecondClock() : 0;
  frame.thread = &thread;
  frame.class_record = vm.classes.Find(frame.class_handle);
  if (!frame.code_base || !frame.class_record) {
    frame.status = FrameStatus::kDone;
    return frame.status;
  }
  if (frame.pc < 0 || static_cast<size_t>(frame.pc) >= frame.code_size) {
    uint8_t* at = frame.code_base + frame.pc;
    FatalError("Code ptr %p out of range (%p..%p)", static_cast<void*>(at), static_cast<void*>(frame.code_base),
               static_cast<void*>(frame.code_base + frame.code_size));
    frame.status = FrameStatus::kDone;
    return frame.status;
  }

  CallFrame* saved_frame = current_frame;
  uint8_t* saved_ip = ip;
  ip = frame.code_base + frame.pc;
  current_frame = &frame;
  frame.status = FrameStatus::kContinue;
  if (debugger && debugger->enabled())
    MonitoredLoop(frame, thread);
  else
    PlainLoop(frame, thread);
  frame.pc = static_cast<int32_t>(ip - frame.code_base);
  current_frame = saved_frame;
  ip = saved_ip;

  if (profiling) profiler(frame.class_handle, frame.method_id, MillisecondClock() - started);
  return frame.status;
}

namespace {

// The element place of a plain one-dimensional array of 4-byte elements
// that index i addresses, or -1 when anything about the access is unusual
// (the instruction's full form then handles it, with its messages).
int64_t PlainElementPlace(const ArrayRecord* array, int32_t i) {
  if (!array || array->dimensions != 1 || array->int_keys || array->element_size != 4) return -1;
  if (i < array->lower || i > array->upper) return -1;
  const int64_t place = array->front_slack + (static_cast<int64_t>(i) - array->lower);
  return place < array->capacity() ? place : -1;
}

// Stores a whole Value with one 8-byte write. The next instruction usually
// reads the Value back whole, and a read that spans two narrower writes
// cannot be forwarded from the store buffer: it waits for the cache.
inline void PutValue(Value* at, ValueType type, int32_t payload) {
  if constexpr (std::endian::native == std::endian::little && offsetof(Value, type) == 0) {
    const uint64_t bits = uint64_t{type} | (uint64_t{static_cast<uint32_t>(payload)} << 32);
    std::memcpy(static_cast<void*>(at), &bits, sizeof bits);
  } else {
    *at = Value{type, payload};
  }
}

// The code index of a method that the calling class defines itself, called
// through its own reference `entry` and not as a script, when the call
// needs none of the full lookup's checks: `object` 0 for a static method,
// else an object of the calling class itself for an object method. 0 sends
// the call through the full lookup (and its messages).
int32_t OwnMethodCode(const ClassRecord& caller, int32_t caller_handle, int32_t entry, bool is_static) {
  if (entry <= 0 || entry > caller.RefCount()) return 0;
  const RefEntry& ref = caller.refs[static_cast<size_t>(entry)];
  if (ref.type != REF_METHOD || ref.dataI == 0 || ref.classI != 1) return 0;
  if ((ref.flags & (METHOD_STATIC | METHOD_SCRIPT)) != (is_static ? METHOD_STATIC : 0)) return 0;
  const RefEntry& own_class = caller.refs[1];
  if (own_class.type != REF_CLASS || own_class.resolved_class != caller_handle) return 0;
  return ref.dataI;
}

// The kinds of instruction the plain loop runs inline; every other opcode is
// kSlow and goes through the opcode table.
enum FastKind : uint8_t {
  kSlow,
  kPushLocal,
  kPopLocal,
  kPushInt8,
  kPushInt32,
  kAddInt,
  kSubInt,
  kMulInt,
  kEqInt,
  kNeqInt,
  kLtInt,
  kLeqInt,
  kGtInt,
  kGeqInt,
  kJump,
  kIfEq,
  kIfNeq,
  kPushLocalIdx,
  kPopLocalIdx,
  kCallStatic,
  kCallMe,
  kReturn,
};

constexpr std::array<uint8_t, 256> kFastKinds = [] {
  std::array<uint8_t, 256> kinds{};
  kinds[OP_PUSH_LOCAL] = kPushLocal;
  kinds[OP_POP_LOCAL] = kPopLocal;
  kinds[OP_PUSH_INT8] = kPushInt8;
  kinds[OP_PUSH_INT32] = kPushInt32;
  kinds[OP_ADD_INT] = kAddInt;
  kinds[OP_SUB_INT] = kSubInt;
  kinds[OP_MUL_INT] = kMulInt;
  kinds[OP_EQ_INT] = kEqInt;
  kinds[OP_NEQ_INT] = kNeqInt;
  kinds[OP_LT_INT] = kLtInt;
  kinds[OP_LEQ_INT] = kLeqInt;
  kinds[OP_GT_INT] = kGtInt;
  kinds[OP_GEQ_INT] = kGeqInt;
  kinds[OP_JUMP] = kJump;
  kinds[OP_IF_EQ] = kIfEq;
  kinds[OP_IF_NEQ] = kIfNeq;
  kinds[OP_PUSH_LOCAL_IDX] = kPushLocalIdx;
  kinds[OP_POP_LOCAL_IDX] = kPopLocalIdx;
  kinds[OP_CALL_STATIC] = kCallStatic;
  kinds[OP_CALL_ME] = kCallMe;
  kinds[OP_END] = kReturn;
  kinds[OP_RETURN] = kReturn;
  return kinds;
}();

}  // namespace

// The plain loop runs the commonest instructions' ordinary cases inline,
// with the instruction pointer and the stack top in registers; any other
// instruction, and any case that needs a check to fail, a message or a
// call, goes through the opcode table with both written back. The inline
// cases change neither the frame's status nor the thread's state, so the
// checks between instructions only follow the table's calls.
//
// Dispatch is threaded: every instruction ends with its own indirect jump
// to the next one (GCC's and clang's labels as values), which the branch
// predictor follows far better than the single jump of a switch.
void Interpreter::PlainLoop(CallFrame& frame, ScriptThread& thread) {
  static void* const kLabels[] = {
      &&slow,   &&push_local, &&pop_local, &&push_int8, &&push_int32, &&add_int, &&sub_int,
      &&mul_int, &&eq_int,    &&neq_int,   &&lt_int,    &&leq_int,    &&gt_int,  &&geq_int,
      &&jump,   &&if_eq,      &&if_neq,    &&push_local_idx, &&pop_local_idx, &&call_static, &&call_me, &&finish,
  };
  static_assert(sizeof kLabels / sizeof kLabels[0] == kReturn + 1, "one label for each fast kind");
  // The label of every opcode byte, so that dispatch is one table load.
  static const std::array<void*, 256> kDispatch = [] {
    std::array<void*, 256> labels{};
    for (size_t opcode = 0; opcode < labels.size(); ++opcode) labels[opcode] = kLabels[kFastKinds[opcode]];
    return labels;
  }();

  const OpcodeEntry* table = opcode_table_.data();
  uint8_t* pc = ip;
  Value* sp = stack.top();
  Value* const bottom = stack.bottom();
  Value* const limit = stack.limit();
  Value* const locals = frame.locals;
  const uint32_t local_count = static_cast<uint32_t>(frame.local_count());
  uint8_t* const code_start = frame.code_base;
  uint8_t* const code_end = frame.code_base + frame.code_size;
  HandleTable<ArrayRecord>& arrays = vm.arrays.table();

#define VORLAX_NEXT() goto* kDispatch[*pc++]
  VORLAX_NEXT();

push_local: {
  const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
  if (n > local_count || sp + 1 >= limit) goto slow;
  *sp++ = locals[n];
  pc += 4;
  VORLAX_NEXT();
}
pop_local: {
  const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
  if (n > local_count || sp == bottom) goto slow;
  Value& slot = locals[n];
  if (sp[-1].type != slot.type || !IsLegalVariableType(slot.type)) goto slow;
  --sp;
  PutValue(&slot, slot.type, sp->payload);
  pc += 4;
  VORLAX_NEXT();
}
push_int8:
  if (sp + 1 >= limit) goto slow;
  PutValue(sp++, INT32, *pc++);
  VORLAX_NEXT();
push_int32:
  if (sp + 1 >= limit) goto slow;
  PutValue(sp++, INT32, ReadOperandWord(pc));
  pc += 4;
  VORLAX_NEXT();

#define VORLAX_FAST_BINARY(label, expression)                      \
  label : {                                                        \
    if (sp - bottom < 2) goto slow;                                \
    const uint32_t i = static_cast<uint32_t>(sp[-2].payload);      \
    const uint32_t j = static_cast<uint32_t>(sp[-1].payload);      \
    --sp;                                                          \
    PutValue(sp - 1, INT32, static_cast<int32_t>(expression));     \
    VORLAX_NEXT();                                                 \
  }
  VORLAX_FAST_BINARY(add_int, i + j)
  VORLAX_FAST_BINARY(sub_int, i - j)
  VORLAX_FAST_BINARY(mul_int, i * j)
#undef VORLAX_FAST_BINARY

// A comparison followed by a conditional jump (the usual pair) takes the
// jump at once, as the two instructions would, without the result's push
// and pop in between.
#define VORLAX_FAST_COMPARE(label, expression)                                      \
  label : {                                                                         \
    if (sp - bottom < 2) goto slow;                                                 \
    const int32_t i = sp[-2].payload;                                               \
    const int32_t j = sp[-1].payload;                                               \
    const int32_t result = (expression) ? 1 : 0;                                    \
    if (*pc == OP_IF_EQ || *pc == OP_IF_NEQ) {                                      \
      const bool jump = (result != 0) == (*pc == OP_IF_EQ);                         \
      uint8_t* target = jump ? pc + ReadOperandWord(pc + 1) : pc + 5;               \
      if (target >= code_start && target < code_end) {                              \
        sp -= 2;                                                                    \
        pc = target;                                                                \
        VORLAX_NEXT();                                                              \
      }                                                                             \
    }                                                                               \
    --sp;                                                                           \
    PutValue(sp - 1, INT32, result);                                                \
    VORLAX_NEXT();                                                                  \
  }
  VORLAX_FAST_COMPARE(eq_int, i == j)
  VORLAX_FAST_COMPARE(neq_int, i != j)
  VORLAX_FAST_COMPARE(lt_int, i < j)
  VORLAX_FAST_COMPARE(leq_int, i <= j)
  VORLAX_FAST_COMPARE(gt_int, i > j)
  VORLAX_FAST_COMPARE(geq_int, i >= j)
#undef VORLAX_FAST_COMPARE

jump: {
  uint8_t* target = pc - 1 + ReadOperandWord(pc);
  if (target < code_start || target >= code_end) goto slow;
  pc = target;
  VORLAX_NEXT();
}
if_eq:
if_neq: {
  if (sp == bottom) goto slow;
  const bool jump = (sp[-1].payload != 0) == (pc[-1] == OP_IF_EQ);
  uint8_t* target = jump ? pc - 1 + ReadOperandWord(pc) : pc + 4;
  if (target < code_start || target >= code_end) goto slow;
  --sp;
  pc = target;
  VORLAX_NEXT();
}
push_local_idx: {
  const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
  if (n > local_count || sp == bottom) goto slow;
  const Value& location = locals[n];
  if (!(location.type & ARRAY_FLAG) || !IsLegalVariableType(location.type)) goto slow;
  const ArrayRecord* array = arrays.Find(location.payload);
  const int64_t place = PlainElementPlace(array, sp[-1].payload);
  if (place < 0) goto slow;
  PutValue(sp - 1, ElementType(location.type), array->data[static_cast<size_t>(place)]);
  pc += 4;
  VORLAX_NEXT();
}
pop_local_idx: {
  const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
  if (n > local_count || sp - bottom < 2) goto slow;
  const Value& location = locals[n];
  if (!(location.type & ARRAY_FLAG) || !IsLegalVariableType(location.type)) goto slow;
  const Value& source = sp[-2];
  if (source.type != ElementType(location.type) || !IsLegalVariableType(source.type)) goto slow;
  ArrayRecord* array = arrays.Find(location.payload);
  const int64_t place = PlainElementPlace(array, sp[-1].payload);
  if (place < 0 || array->is_const) goto slow;
  array->data[static_cast<size_t>(place)] = source.payload;
  sp -= 2;
  pc += 4;
  VORLAX_NEXT();
}

// Calls of the calling class's own methods go straight to the nested
// call; the others, and any call while calls are traced, take the lookup.
call_static:
call_me: {
  const bool is_static = pc[-1] == OP_CALL_STATIC;
  const int32_t object = is_static ? 0 : frame.me;
  if (!is_static) {
    const ObjectRecord* receiver = vm.object_store.FindObject(object);
    if (!receiver || receiver->class_handle != frame.class_handle) goto slow;
  }
  const int32_t code = OwnMethodCode(*frame.class_record, frame.class_handle, ReadOperandWord(pc), is_static);
  if (code == 0 || (DebugFlags() & DebugHooks::TRACE)) goto slow;
  ip = pc + 4;
  stack.set_top(sp);
  CallNested(frame.class_handle, object, code);
  goto resume;
}

// The full instruction, from its operand.
slow: {
  const uint8_t opcode = pc[-1];
  ip = pc;
  stack.set_top(sp);
  table[opcode].execute(*this);
}
resume:
  pc = ip;
  sp = stack.top();
  if (frame.status != FrameStatus::kContinue) goto leave;
  if (thread.state != ThreadState::kRunning) {
    frame.status = StatusOfStoppedThread(thread.state);
    goto leave;
  }
  VORLAX_NEXT();
#undef VORLAX_NEXT

finish:
  frame.status = FrameStatus::kDone;
leave:
  ip = pc;
  stack.set_top(sp);
}

int32_t Interpreter::SourceLine(const CallFrame& frame, int32_t offset) const {
  return frame.class_record ? FindSourceLine(*frame.class_record, offset) : -1;
}

void Interpreter::MonitoredLoop(CallFrame& frame, ScriptThread& thread) {
  auto enabled = [this] { return debugger && debugger->enabled(); };
  for (;;) {
    const uint8_t opcode = *ip++;
    if (enabled()) {
      if (frame_instruction_count++ > kInfiniteLoopInstructions) {
        Warning("Possible infinite loop");
        frame_instruction_count = 0;
      }
      const int32_t offset = CurrentOffset() - 1;
      bool to_poll = false;
      if (debugger->flags() & DebugHooks::WATCH_LINES) {
        const int32_t line = SourceLine(frame, offset);
        if (line != last_watched_line_ || frame.class_handle != last_watched_class_) {
          if (debugger->Position(frame.class_handle, line) == 1 && (debugger->flags() & DebugHooks::STEP_LINE))
            Break();
        }
        last_watched_line_ = line;
        last_watched_class_ = frame.class_handle;
      } else {
        last_watched_line_ = -1;
        last_watched_class_ = -1;
      }
      if (enabled()) {
        const uint32_t flags = debugger->flags();
        if (flags & DebugHooks::TRACE) {
          TraceText(FormatText("%04d: ", offset));
          opcode_table_[opcode].trace(*this);
          TraceText("\n");
          if (debugger->flags() & DebugHooks::STEP_LINE) {
            Break();
            if (enabled() && (debugger->flags() & DebugHooks::STEP_LINE)) to_poll = true;
          }
        } else if (flags & DebugHooks::STEP_LINE) {
          to_poll = true;
        }
      }
      // Breakpoints come with the debugger's breakpoint table; without one
      // the last tested pair stays cleared.
      if (!to_poll) {
        last_tested_line_ = -1;
        last_tested_class_ = -1;
      }
      if (enabled()) {
        debugger->Poll();
        if (debugger->flags() & DebugHooks::BREAK_NEXT) Break();
      }
    }
    opcode_table_[opcode].execute(*this);
    if (enabled() && (debugger->flags() & DebugHooks::STEP_OVER))
      debugger->set_flags(debugger->flags() | DebugHooks::WATCH_LINES | DebugHooks::STEP_LINE);
    if (frame.status != FrameStatus::kContinue) return;
    if (thread.state != ThreadState::kRunning) {
      frame.status = StatusOfStoppedThread(thread.state);
      return;
    }
  }
}

void Interpreter::CallNested(int32_t class_handle, int32_t me, int32_t code) {
  CallFrame* caller = current_frame;
  if (!caller) return;
  CallFrame callee;
  if (!Activate(callee, class_handle, me, code)) return;
  if (++call_depth > kMaxCallDepth) {
    FatalError("Method calls nested too deep");
    --call_depth;
    ReleaseFrame(callee);
    return;
  }
  if (caller->next) {
    // A stop handler runs on a bottom frame whose own nested calls are
    // still open: linking another callee would hide them from the collector.
    FatalError("Calling stop: on complex nested methods.");
    --call_depth;
    ReleaseFrame(callee);
    return;
  }
  caller->next = &callee;
  // Collect only now that the callee's frame holds the receiver and the
  // arguments, so that nothing the call needs can be freed.
  vm.collector.CollectBeforeNestedCall();

  bool step_over = false;
  if (debugger && debugger->enabled() && (debugger->flags() & DebugHooks::STEP_OVER)) {
    debugger->set_flags(debugger->flags() & ~(DebugHooks::STEP_OVER | DebugHooks::WATCH_LINES));
    step_over = true;
  }
  const FrameStatus status = Run(callee, *caller->thread);
  if (status == FrameStatus::kYield) FatalError("Non script method did a breakhere");
  if (step_over && debugger) debugger->set_flags(debugger->flags() | DebugHooks::BREAK_NEXT);

  caller->next = nullptr;
  --call_depth;
  ReleaseFrame(callee);
}

int32_t Interpreter::StartThread(int32_t class_handle, int32_t me, int32_t code) {
  return threads.StartThread(class_handle, me, code);
}

void Interpreter::KillThreadsOf(int32_t object, int32_t spared_id, int32_t spared_thread) {
  threads.KillThreadsOf(object, spared_id, spared_thread);
}

void Interpreter::TraceCall(std::string_view method_name) {
  if (DebugFlags() & DebugHooks::TRACE) TraceText("Calling " + std::string(method_name) + "\n");
}

void Interpreter::MarkFrames(VmState& state) { threads.MarkThreads(state); }

// --- Instruction helpers --------------------------------------------------------

void Interpreter::JumpTo(uint8_t* target) {
  CallFrame& f = *current_frame;
  if (target < f.code_base || target >= f.code_base + f.code_size) {
    FatalError("Code ptr %p out of range (%p..%p)", static_cast<void*>(target), static_cast<void*>(f.code_base),
               static_cast<void*>(f.code_base + f.code_size));
    AbandonFrame();
    return;
  }
  ip = target;
}

uint32_t Interpreter::DebugFlags() const { return debugger ? debugger->flags() : 0; }

void Interpreter::Break() {
  if (debugger) debugger->Stop();
}

void Interpreter::TraceText(const std::string& text) {
  if (!debugger) return;
  debugger->Trace(std::string(static_cast<size_t>(call_depth > 0 ? call_depth : 0), ' ') + text);
}

// --- Names, dumps and marking ---------------------------------------------------

std::string Interpreter::MethodName(const CallFrame& frame) const {
  const ClassRecord* record = vm.classes.Find(frame.class_handle);
  if (!record) return "(unknown)";
  for (int32_t k = 1; k <= record->RefCount(); ++k) {
    const RefEntry& ref = record->refs[static_cast<size_t>(k)];
    if (ref.type == REF_METHOD && ref.classI == 1 && ref.dataI == frame.method_id) {
      const char* name = record->String(ref.nameI);
      if (name) return name;
    }
  }
  return "(unknown)";
}

void Interpreter::DumpLocals(const CallFrame& frame, int indent) const {
  const ClassRecord* record = vm.classes.Find(frame.class_handle);
  const char* class_name = vm.classes.ClassNameOf(frame.class_handle);
  const std::string method = MethodName(frame);
  const bool known = method != "(unknown)";
  for (int32_t i = 0; i < frame.slot_count && frame.locals; ++i) {
    const std::string text = DescribeValue(vm, frame.locals[i], false);
    const std::string local = known && record ? FindLocalName(*record, method, i) : std::string();
    if (!local.empty())
      DumpLine("%*s %s:%s:%s = %s\n", indent, "", class_name, method.c_str(), local.c_str(), text.c_str());
    else if (known)
      DumpLine("%*s %s:%s[%d] = %s\n", indent, "", class_name, method.c_str(), i, text.c_str());
    else
      DumpLine("%*s %s:%d[%d] = %s\n", indent, "", class_name, frame.method_id, i, text.c_str());
  }
}

void Interpreter::PrintCallStack() const {
  if (!current_frame) {
    DumpLine("No Current Method\n");
    return;
  }
  const CallFrame* frame = current_frame->thread ? &current_frame->thread->bottom : current_frame;
  for (; frame; frame = frame->next) {
    const std::string method = MethodName(*frame);
    if (frame->me != 0 && vm.object_store.IsLiveObject(frame->me))
      DumpLine("%s.%s\n", vm.collector.ObjectClassName(frame->me).c_str(), method.c_str());
    else
      DumpLine("%s:%s\n", vm.classes.ClassNameOf(frame->class_handle), method.c_str());
  }
}

void Interpreter::MarkFrame(const CallFrame& frame, VmState& state) const {
  if (state.collector_log) LogPlain("Garbage collecting method\n");
  if (!frame.locals) return;
  const bool debug = debugger != nullptr;
  const std::string method = debug ? MethodName(frame) : std::string();
  for (int32_t i = 0; i < frame.slot_count; ++i) {
    const Value& slot = frame.locals[i];
    if (slot.payload == 0) continue;
    if (debug) {
      const std::string place =
          FormatText("in %s:%s local %d", vm.classes.ClassNameOf(frame.class_handle), method.c_str(), i);
      state.MarkValue(slot, place.c_str());
    } else {
      state.MarkValue(slot, "methods");
    }
  }
}

}  // namespace vorlax
