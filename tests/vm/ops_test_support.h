// The instruction tests' fixture: runs one instruction from a small code
// block on a stack given bottom first, without a class file, and reads the
// stack back; scripts assembled with vasm cover what needs a class.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "interpreter_test_support.h"
#include "vm/opcodes.h"

namespace vorlax {
// Values print as "(TYPE)payload" in test failures.
inline void PrintTo(const Value& v, std::ostream* out) { *out << "(" << TypeName(v.type) << ")" << v.payload; }
}  // namespace vorlax

namespace vorlax::test {

using Values = std::vector<Value>;
using Bytes = std::vector<uint8_t>;


inline Value Int(int32_t n) { return Value{INT32, n}; }
inline Value Float(float f) { return FloatValue(f); }
inline Value Typed(ValueType type, int32_t payload) { return Value{type, payload}; }

// An instruction's bytes: the opcode and a little-endian 32-bit operand.
inline Bytes WithWord(uint8_t opcode, int32_t word) {
  Bytes code{opcode, 0, 0, 0, 0};
  std::memcpy(code.data() + 1, &word, sizeof word);
  return code;
}

class OpsTest : public InterpreterTest {
 protected:
  // Runs the instruction at the start of `code` with `stack` pushed (bottom
  // first) in a frame of the fixture's own thread record; returns the stack
  // afterwards, bottom first. The code is padded as linked code is.
  Values Execute(Bytes code, Values stack = {}) {
    vm.stack.Clear();
    for (const Value& v : stack) vm.stack.Push(v);
    code_ = std::move(code);
    code_size_ = code_.size();
    code_.insert(code_.end(), kCodePadding, kCodePaddingByte);
    thread = ScriptThread{};
    thread.handle = 4999999;
    frame = CallFrame{};
    frame.thread = &thread;
    frame.code_base = code_.data();
    frame.code_size = code_size_;
    in.current_frame = &frame;
    in.ip = code_.data() + 1;
    in.opcode_entry(code_[0]).execute(in);
    ip_offset = static_cast<int32_t>(in.ip - code_.data());
    in.current_frame = nullptr;
    in.ip = nullptr;
    return StackValues();
  }
  Values Execute(uint8_t opcode, Values stack = {}) { return Execute(Bytes{opcode}, std::move(stack)); }

  // The look-up's message for a handle outside the array handle range.
  std::string OutOfRange(int32_t handle) const {
    return FormatText("Array handle %d out of range (%d..%d)", handle, vm.arrays.table().base(),
                      vm.arrays.table().highest_handle());
  }

  Values StackValues() const { return Values(vm.stack.begin(), vm.stack.end()); }

  // The code block of the last Execute (rewritten instructions show here).
  const Bytes& code() const { return code_; }

  ScriptThread thread;
  CallFrame frame;
  // Where the instruction pointer stood after the instruction.
  int32_t ip_offset = 0;

 private:
  Bytes code_;
  size_t code_size_ = 0;
};

}  // namespace vorlax::test
