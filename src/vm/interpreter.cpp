// Frames, the two run loops and nested calls.
#include "vm/interpreter.h"

#include <new>

#include "debug/debug_controller.h"
#include "host/messages.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "vm/class_file.h"
#include "vm/describe_value.h"
#include "vm/opcodes.h"
#include "vm/value_rules.h"
#include "vm/vorla_array.h"

namespace vorlax {
namespace {

void ExecuteIllegal(Interpreter& in) {
  // Running off the end of the code lands in the padding behind it.
  CVorlaMethod& frame = in.frame();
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

bool Interpreter::Activate(CVorlaMethod& frame, int32_t class_handle, int32_t me, int32_t code) {
  frame.code_base = nullptr;
  frame.code_size = 0;
  frame.next = nullptr;
  frame.status = STATUS_CONTINUE;
  ClassRecord* record = vm.classes.Lookup(class_handle);
  if (!record) return false;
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
    frame.heap_locals.reset();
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
  frame.class_record = vm.classes.Find(entry.defining_class);
  frame.method_id = entry.method_id;
  return frame.class_record != nullptr;
}

void Interpreter::ReleaseFrame(CVorlaMethod& frame) {
  frame.heap_locals.reset();
  frame.locals = nullptr;
  // Frames of nested calls live on the native stack of the calls that run
  // them; their calls release them as they return.
  frame.next = nullptr;
}

int32_t Interpreter::Run(CVorlaMethod& frame, CVorlaThread& thread) {
  const bool profiling = static_cast<bool>(profiler);
  const int64_t started = profiling ? MillisecondClock() : 0;
  frame.thread = &thread;
  frame.class_record = vm.classes.Find(frame.class_handle);
  if (!frame.code_base || !frame.class_record) {
    frame.status = STATUS_DONE;
    return frame.status;
  }
  if (frame.pc < 0 || static_cast<size_t>(frame.pc) >= frame.code_size) {
    uint8_t* at = frame.code_base + frame.pc;
    FatalError("Code ptr %p out of range (%p..%p)", static_cast<void*>(at), static_cast<void*>(frame.code_base),
               static_cast<void*>(frame.code_base + frame.code_size));
    frame.status = STATUS_DONE;
    return frame.status;
  }

  CVorlaMethod* saved_frame = current_frame;
  uint8_t* saved_ip = ip;
  ip = frame.code_base + frame.pc;
  current_frame = &frame;
  frame.status = STATUS_CONTINUE;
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

int32_t ReadOperandWord(const uint8_t* at) {
  int32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The element place of a plain one-dimensional array of 4-byte elements
// that index i addresses, or -1 when anything about the access is unusual
// (the instruction's full form then handles it, with its messages).
int64_t PlainElementPlace(const CVorlaArray* array, int32_t i) {
  if (!array || array->dimensions != 1 || array->int_keys || array->element_size != 4) return -1;
  if (i < array->lower || i > array->upper) return -1;
  const int64_t place = array->front_slack + (static_cast<int64_t>(i) - array->lower);
  return place < array->capacity() ? place : -1;
}

}  // namespace

// The plain loop runs the commonest instructions' ordinary cases inline,
// with the instruction pointer and the stack top in registers; any other
// instruction, and any case that needs a check to fail, a message or a
// call, goes through the opcode table with both written back. The inline
// cases change neither the frame's status nor the thread's state, so the
// checks between instructions only follow the table's calls.
void Interpreter::PlainLoop(CVorlaMethod& frame, CVorlaThread& thread) {
  const OpcodeEntry* table = opcode_table_.data();
  uint8_t* pc = ip;
  Value* sp = stack.top();
  Value* const bottom = stack.bottom();
  Value* const limit = stack.limit();
  Value* const locals = frame.locals;
  const uint32_t local_count = static_cast<uint32_t>(frame.local_count());
  uint8_t* const code_start = frame.code_base;
  uint8_t* const code_end = frame.code_base + frame.code_size;
  HandleTable<CVorlaArray>& arrays = vm.arrays.table();

  for (;;) {
    uint8_t* const at = pc;
    const uint8_t opcode = *pc++;
    switch (opcode) {
      case OP_PUSH_LOCAL: {
        const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
        if (n > local_count || sp + 1 >= limit) break;
        *sp++ = locals[n];
        pc += 4;
        continue;
      }
      case OP_POP_LOCAL: {
        const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
        if (n > local_count || sp == bottom) break;
        Value& slot = locals[n];
        if (sp[-1].type != slot.type || !IsLegalVariableType(slot.type)) break;
        slot.payload = (--sp)->payload;
        pc += 4;
        continue;
      }
      case OP_PUSH_INT8:
        if (sp + 1 >= limit) break;
        *sp++ = Value{INT32, *pc++};
        continue;
      case OP_PUSH_INT32:
        if (sp + 1 >= limit) break;
        *sp++ = Value{INT32, ReadOperandWord(pc)};
        pc += 4;
        continue;
#define VORLAX_FAST_BINARY(op, expression)                              \
  case op: {                                                            \
    if (sp - bottom < 2) break;                                         \
    const uint32_t i = static_cast<uint32_t>(sp[-2].payload);           \
    const uint32_t j = static_cast<uint32_t>(sp[-1].payload);           \
    (void)i;                                                            \
    (void)j;                                                            \
    --sp;                                                               \
    sp[-1] = Value{INT32, static_cast<int32_t>(expression)};            \
    continue;                                                           \
  }
        VORLAX_FAST_BINARY(OP_ADD_INT, i + j)
        VORLAX_FAST_BINARY(OP_SUB_INT, i - j)
        VORLAX_FAST_BINARY(OP_MUL_INT, i * j)
        VORLAX_FAST_BINARY(OP_EQ_INT, i == j)
        VORLAX_FAST_BINARY(OP_NEQ_INT, i != j)
        VORLAX_FAST_BINARY(OP_LT_INT, static_cast<int32_t>(i) < static_cast<int32_t>(j))
        VORLAX_FAST_BINARY(OP_LEQ_INT, static_cast<int32_t>(i) <= static_cast<int32_t>(j))
        VORLAX_FAST_BINARY(OP_GT_INT, static_cast<int32_t>(i) > static_cast<int32_t>(j))
        VORLAX_FAST_BINARY(OP_GEQ_INT, static_cast<int32_t>(i) >= static_cast<int32_t>(j))
#undef VORLAX_FAST_BINARY
      case OP_JUMP: {
        uint8_t* target = at + ReadOperandWord(pc);
        if (target < code_start || target >= code_end) break;
        pc = target;
        continue;
      }
      case OP_IF_EQ:
      case OP_IF_NEQ: {
        if (sp == bottom) break;
        const bool jump = (sp[-1].payload != 0) == (opcode == OP_IF_EQ);
        uint8_t* target = jump ? at + ReadOperandWord(pc) : pc + 4;
        if (target < code_start || target >= code_end) break;
        --sp;
        pc = target;
        continue;
      }
      case OP_PUSH_LOCAL_IDX: {
        const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
        if (n > local_count || sp == bottom) break;
        const Value& location = locals[n];
        if (!(location.type & ARRAY_FLAG) || !IsLegalVariableType(location.type)) break;
        const CVorlaArray* array = arrays.Find(location.payload);
        const int64_t place = PlainElementPlace(array, sp[-1].payload);
        if (place < 0) break;
        sp[-1] = Value{ElementType(location.type), array->data[static_cast<size_t>(place)]};
        pc += 4;
        continue;
      }
      case OP_POP_LOCAL_IDX: {
        const uint32_t n = static_cast<uint32_t>(ReadOperandWord(pc));
        if (n > local_count || sp - bottom < 2) break;
        const Value& location = locals[n];
        if (!(location.type & ARRAY_FLAG) || !IsLegalVariableType(location.type)) break;
        const Value& source = sp[-2];
        if (source.type != ElementType(location.type) || !IsLegalVariableType(source.type)) break;
        CVorlaArray* array = arrays.Find(location.payload);
        const int64_t place = PlainElementPlace(array, sp[-1].payload);
        if (place < 0 || array->is_const) break;
        array->data[static_cast<size_t>(place)] = source.payload;
        sp -= 2;
        pc += 4;
        continue;
      }
      case OP_END:
      case OP_RETURN:
        frame.status = STATUS_DONE;
        ip = pc;
        stack.set_top(sp);
        return;
      default:
        break;
    }

    // The full instruction, from its operand.
    pc = at + 1;
    ip = pc;
    stack.set_top(sp);
    table[opcode].execute(*this);
    pc = ip;
    sp = stack.top();
    if (frame.status != STATUS_CONTINUE) break;
    if (thread.state != THREAD_RUNNING) {
      frame.status = thread.state;
      break;
    }
  }
  ip = pc;
  stack.set_top(sp);
}

int32_t Interpreter::SourceLine(const CVorlaMethod& frame, int32_t offset) const {
  return frame.class_record ? FindSourceLine(*frame.class_record, offset) : -1;
}

void Interpreter::MonitoredLoop(CVorlaMethod& frame, CVorlaThread& thread) {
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
      if (debugger->flags() & DebugController::WATCH_LINES) {
        const int32_t line = SourceLine(frame, offset);
        if (line != last_watched_line_ || frame.class_handle != last_watched_class_) {
          if (debugger->Position(frame.class_handle, line) == 1 && (debugger->flags() & DebugController::STEP_LINE))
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
        if (flags & DebugController::TRACE) {
          TraceText(FormatText("%04d: ", offset));
          opcode_table_[opcode].trace(*this);
          TraceText("\n");
          if (debugger->flags() & DebugController::STEP_LINE) {
            Break();
            if (enabled() && (debugger->flags() & DebugController::STEP_LINE)) to_poll = true;
          }
        } else if (flags & DebugController::STEP_LINE) {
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
        if (debugger->flags() & DebugController::BREAK_NEXT) Break();
      }
    }
    opcode_table_[opcode].execute(*this);
    if (enabled() && (debugger->flags() & DebugController::STEP_OVER))
      debugger->set_flags(debugger->flags() | DebugController::WATCH_LINES | DebugController::STEP_LINE);
    if (frame.status != STATUS_CONTINUE) return;
    if (thread.state != THREAD_RUNNING) {
      frame.status = thread.state;
      return;
    }
  }
}

void Interpreter::CallNested(int32_t class_handle, int32_t me, int32_t code) {
  CVorlaMethod* caller = current_frame;
  if (!caller) return;
  CVorlaMethod callee;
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
  if (debugger && debugger->enabled() && (debugger->flags() & DebugController::STEP_OVER)) {
    debugger->set_flags(debugger->flags() & ~(DebugController::STEP_OVER | DebugController::WATCH_LINES));
    step_over = true;
  }
  const int32_t status = Run(callee, *caller->thread);
  if (status == STATUS_YIELD) FatalError("Non script method did a breakhere");
  if (step_over && debugger) debugger->CommandNumber(DebugController::kBreak);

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

void Interpreter::TraceCall(const std::string& method_name) {
  if (DebugFlags() & DebugController::TRACE) TraceText("Calling " + method_name + "\n");
}

void Interpreter::MarkFrames(VmState& state) { threads.MarkThreads(state); }

// --- Instruction helpers --------------------------------------------------------

void Interpreter::JumpTo(uint8_t* target) {
  CVorlaMethod& f = *current_frame;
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
  debugger->TracePrint("%*s%s", call_depth, "", text.c_str());
}

// --- Names, dumps and marking ---------------------------------------------------

std::string Interpreter::MethodName(const CVorlaMethod& frame) const {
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

void Interpreter::DumpLocals(const CVorlaMethod& frame, int indent) const {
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
  const CVorlaMethod* frame = current_frame->thread ? &current_frame->thread->bottom : current_frame;
  for (; frame; frame = frame->next) {
    const std::string method = MethodName(*frame);
    if (frame->me != 0 && vm.object_store.IsLiveObject(frame->me))
      DumpLine("%s.%s\n", vm.collector.ObjectClassName(frame->me).c_str(), method.c_str());
    else
      DumpLine("%s:%s\n", vm.classes.ClassNameOf(frame->class_handle), method.c_str());
  }
}

void Interpreter::MarkFrame(const CVorlaMethod& frame, VmState& state) const {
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
