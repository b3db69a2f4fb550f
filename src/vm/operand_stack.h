// The machine's single operand stack: instructions push and pop on it, native
// calls take their arguments from it and push their results through the
// typed helpers. Pushes and pops are on every instruction's path, so they
// stay inline: a store or load of two words and one comparison.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vm/value.h"

namespace vorlax {

class ArrayStore;
class VmState;

class OperandStack {
 public:
  static constexpr int kSize = 1000;
  // The top may never reach this entry: 998 Values fit.
  static constexpr int kLimit = 999;

  explicit OperandStack(ArrayStore& arrays);
  OperandStack(const OperandStack&) = delete;
  OperandStack& operator=(const OperandStack&) = delete;

  // A push that would reach the limit stores nothing and reports "Stack
  // overflow": the stack is never written past, even when the error returns.
  void Push(ValueType type, int32_t payload) {
    if (top_ + 1 >= limit_) {
      ReportOverflow();
      return;
    }
    top_->type = type;
    top_->payload = payload;
    ++top_;
  }
  void Push(const Value& value) { Push(value.type, value.payload); }

  // A pop from the empty stack reports "Stack underflow" and returns NONE 0;
  // the stack stays empty and usable.
  Value Pop() {
    if (top_ == bottom_) {
      ReportUnderflow();
      return Value{};
    }
    return *--top_;
  }
  int32_t PopPayload() { return Pop().payload; }

  // A non-zero payload whose type differs from the expected one (neither
  // being ANY) reports "Popped wrong type %s, expected %s"; the payload is
  // returned either way.
  int32_t PopTyped(ValueType expected) {
    Value value = Pop();
    if (value.payload != 0 && value.type != expected && value.type != ANY && expected != ANY)
      ReportWrongType(value.type, expected);
    return value.payload;
  }
  int32_t PopInt() { return PopTyped(INT32); }
  // The payload's bits read as a float, whatever the type.
  float PopFloat() { return PayloadAsFloat(PopPayload()); }
  // The text of a popped CHAR[]; handle 0 gives the fallback.
  std::string PopString(const char* fallback = "");

  void PushInt(int32_t n) { Push(INT32, n); }
  void PushFloat(float f) { Push(FLOAT, FloatAsPayload(f)); }
  void PushAny(int32_t x) { Push(ANY, x); }
  // A new string holding the text; a missing text pushes CHAR[] handle 0.
  void PushString(const char* text);
  void PushString(std::string_view text);
  // A new array of element_type with bounds 1..count (CHAR: 1..count + 1 and
  // a 0 after the characters) filled from data, which holds count elements in
  // the array's layout (1 byte for BYTE and CHAR, else 4 bytes per word).
  void PushNewArray(ValueType element_type, const void* data, int32_t count);

  // Every entry from the bottom, then the count, through the plain log.
  void DumpStack() const;
  // The collector's root scan: every entry is marked as found "on the stack".
  void MarkStack(VmState& vm) const;

  int32_t depth() const { return static_cast<int32_t>(top_ - bottom_); }
  bool empty() const { return top_ == bottom_; }
  // Moves the top back to the bottom (the scheduler's clean-up between threads).
  void Clear() { top_ = bottom_; }
  // The entry n places below the top (0 is the top); n must be below depth().
  Value& Peek(int32_t n = 0) { return top_[-1 - n]; }
  const Value* begin() const { return bottom_; }
  const Value* end() const { return top_; }

  // The interpreter's plain loop keeps the top in a register while it runs
  // its fast paths, and hands it back before anything else may look.
  Value* top() const { return top_; }
  void set_top(Value* top) { top_ = top; }
  Value* bottom() const { return bottom_; }
  Value* limit() const { return limit_; }

 private:
  [[gnu::cold]] void ReportOverflow();
  [[gnu::cold]] void ReportUnderflow();
  [[gnu::cold]] void ReportWrongType(ValueType popped, ValueType expected);

  ArrayStore& arrays_;
  std::unique_ptr<Value[]> storage_;
  Value* bottom_;
  Value* top_;
  Value* limit_;
};

}  // namespace vorlax
