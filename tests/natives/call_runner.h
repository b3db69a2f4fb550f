// What the tests of the native call groups share: a message sink that keeps
// every line, and a runner that calls one handler of a group on its
// arguments and collects what it pushed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "natives/native_groups.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax::testing {

// Errors and warnings with their kind in front, prints as they stand.
class KeepMessages : public MessageSink {
 public:
  void Error(const std::string& text) override { lines.push_back("Error: " + text); }
  void Warning(const std::string& text) override { lines.push_back("Warning: " + text); }
  void Print(uint32_t, const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

// Pushes the arguments (in script order) and runs the table's call `id`,
// which the table must hold exactly once.
inline void PushAndRun(VmState& vm, NativeCallTable table, SyscallId id, const std::vector<Value>& arguments) {
  for (const Value& value : arguments) vm.stack.Push(value);
  int found = 0;
  for (const NativeCallEntry& entry : table) {
    if (entry.id != id) continue;
    NativeCall call(vm);
    entry.handler(call);
    ++found;
  }
  EXPECT_EQ(found, 1) << id;
}

// Runs the call on the arguments; returns everything on the stack
// afterwards, bottom first.
inline std::vector<Value> RunNativeCall(VmState& vm, NativeCallTable table, SyscallId id,
                                        const std::vector<Value>& arguments) {
  PushAndRun(vm, table, id, arguments);
  std::vector<Value> results;
  while (vm.stack.depth() > 0) results.insert(results.begin(), vm.stack.Pop());
  return results;
}

// As RunNativeCall over a marker pushed below the arguments, which the call
// must leave: a call that pops more than its arguments fails the test.
inline std::vector<Value> RunNativeCallOverMarker(VmState& vm, NativeCallTable table, SyscallId id,
                                                  const std::vector<Value>& arguments, const Value& marker) {
  vm.stack.Push(marker);
  PushAndRun(vm, table, id, arguments);
  std::vector<Value> results;
  while (vm.stack.depth() > 1) results.insert(results.begin(), vm.stack.Pop());
  EXPECT_EQ(vm.stack.depth(), 1) << id << " popped more than its arguments";
  if (vm.stack.depth() == 1) {
    EXPECT_EQ(vm.stack.Pop(), marker) << id;
  }
  return results;
}

// Integer arguments as INT32 values.
inline std::vector<Value> IntValues(const std::vector<int32_t>& numbers) {
  std::vector<Value> values;
  for (int32_t n : numbers) values.push_back(Value{INT32, n});
  return values;
}

inline std::vector<int32_t> Payloads(const std::vector<Value>& values) {
  std::vector<int32_t> payloads;
  for (const Value& value : values) payloads.push_back(value.payload);
  return payloads;
}

}  // namespace vorlax::testing
