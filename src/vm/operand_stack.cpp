/*
 * Holds the out-of-line parts of the operand stack: the cold error reports, the string and array
 * pushes and pops that go through the array store, and the dump and collector scans. The stack is
 * one fixed block of kSize Values whose bottom never moves.
 */
#include "vm/operand_stack.h"

#include <cstring>

#include "messages/messages.h"
#include "vm/array_store.h"
#include "vm/vm_state.h"

namespace vorlax {

// The block is allocated once; an empty stack has top equal to bottom, and limit_ points at entry
// kLimit.
OperandStack::OperandStack(ArrayStore& arrays)
    : arrays_(arrays), storage_(new Value[kSize]), bottom_(storage_.get()), top_(bottom_),
      limit_(bottom_ + kLimit) {}

void OperandStack::ReportOverflow() { FatalError("Stack overflow"); }

void OperandStack::ReportUnderflow() { FatalError("Stack underflow"); }

void OperandStack::ReportWrongType(ValueType popped, ValueType expected) {
  FatalError("Popped wrong type %s, expected %s", TypeName(popped), TypeName(expected));
}

std::string OperandStack::PopString(const char* fallback) {
  int32_t handle = PopTyped(STRING_TYPE);
  // Handle 0 gives the fallback text, and a null fallback gives the empty string.
  if (handle == 0) return fallback ? fallback : "";
  return arrays_.StringData(handle);
}

void OperandStack::PushString(const char* text) {
  if (!text) {
    Push(STRING_TYPE, 0);
    return;
  }
  PushString(std::string_view(text));
}

void OperandStack::PushString(std::string_view text) { Push(STRING_TYPE, arrays_.CreateString(text)); }

void OperandStack::PushNewArray(ValueType element_type, const void* data, int32_t count) {
  // Only a plain CHAR element type, not an array or nested type, gets one extra element for the
  // closing 0; for example, count 5 gives bounds 1..6.
  bool string = BaseCode(element_type) == CHAR && !(element_type & (ARRAY_FLAG | NESTED_FLAG));
  int64_t upper = static_cast<int64_t>(count) + (string ? 1 : 0);
  int32_t handle = 0;
  // The upper bound is checked in 64 bits so that a string of INT32_MAX characters cannot wrap. On
  // failure the error is reported and handle 0 is pushed.
  if (count >= 0 && upper <= INT32_MAX) {
    handle = arrays_.CreateArray(element_type, 1, static_cast<int32_t>(upper));
  } else {
    FatalError("Can't dim array [%d..%lld]", 1, static_cast<long long>(upper));
  }
  // Only count elements are copied, so the extra CHAR element is not written here.
  if (handle && data && count > 0) {
    ArrayRecord& array = *arrays_.FindArray(handle);
    std::memcpy(array.bytes(), data, static_cast<size_t>(count) * static_cast<size_t>(array.element_size));
  }
  // The pushed type carries ARRAY_FLAG even when the handle is 0.
  Push(ARRAY_FLAG | element_type, handle);
}

void OperandStack::DumpStack() const {
  int32_t position = 0;
  for (const Value* entry = bottom_; entry != top_; ++entry, ++position)
    LogPlain("%d: (%s) %d\n", position, TypeName(entry->type), entry->payload);
  LogPlain("Total Stack Entries = %d\n", depth());
}

void OperandStack::MarkStack(VmState& vm) const {
  if (vm.collector_log) LogPlain("Garbage collecting stack\n");
  for (const Value* entry = bottom_; entry != top_; ++entry) vm.MarkValue(*entry, "on the stack");
}

}  // namespace vorlax
