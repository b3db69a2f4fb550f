// fuzz-links: vorlax_natives
// The string calls with random arguments through their real handlers on a
// fresh machine. Every error is reported and returns (a message sink
// without a front-end), so a call goes on with its fallback; whatever the
// arguments, nothing may be read or written outside an array, each call
// must push exactly its results, and every string must keep its elements
// inside its data block.
//
// Input: one length byte and that many bytes of text (two strings to work
// on, zeros and all), then calls: a byte picks the call, and one byte per
// argument picks its Value from a pool of strings of every shape, other
// arrays, dead and null handles, and integers at the edges of the 32-bit
// range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "natives/native_groups.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace {

using namespace vorlax;

class IgnoreMessages : public MessageSink {
 public:
  void Error(const std::string&) override {}
  void Warning(const std::string&) override {}
  void Print(uint32_t, const std::string&) override {}
};

// A CHAR array with the given bounds holding the bytes as they are: no
// terminator is added, so strings without one, or with zeros inside, occur.
int32_t RawChars(VmState& vm, int32_t lower, std::string_view bytes) {
  int32_t handle = vm.arrays.CreateArray(CHAR, lower, lower + static_cast<int32_t>(bytes.size()) - 1);
  ArrayRecord* array = vm.arrays.FindArray(handle);
  if (array && !bytes.empty()) std::memcpy(array->bytes(), bytes.data(), bytes.size());
  return handle;
}

// Counts, positions and characters: small ones, and the edges of 32 bits.
constexpr int32_t kNumbers[] = {0,   1,   2,    3,         4,         5,         -1,
                                -2,  10,  32,   ',',       'a',       '\r',      256 + 'a',
                                300, 1 << 30, -(1 << 30), INT32_MIN, INT32_MAX, INT32_MAX - 1};

std::vector<Value> MakePool(VmState& vm, std::string_view text) {
  const std::string_view first = text.substr(0, text.size() / 2);
  const std::string_view second = text.substr(text.size() / 2);
  std::vector<Value> pool;
  auto string = [&](int32_t handle) { pool.push_back(Value{STRING_TYPE, handle}); };
  string(RawChars(vm, 1, std::string(first) + '\0'));
  string(RawChars(vm, 1, std::string(second) + '\0'));
  string(RawChars(vm, -3, std::string(first) + '\0'));  // a lower bound other than 1
  string(vm.arrays.CreateConstString("Key = Value,  a,,b\r\n"));
  string(vm.arrays.CreateString(""));
  string(vm.arrays.CreateString("  one two\t three  "));
  string(RawChars(vm, 1, std::string_view("ab\0\0", 4)));  // zeros before the last element
  string(RawChars(vm, 1, "xyz"));                           // no terminator
  string(RawChars(vm, 1, ""));                              // no elements
  pool.push_back(Value{STRING_TYPE, vm.arrays.CreateArray2D(CHAR, 1, 2, 1, 3)});
  pool.push_back(Value{ARRAY_FLAG | INT32, vm.arrays.CreateArray(INT32, 1, 3)});
  pool.push_back(Value{ARRAY_FLAG | BYTE, vm.arrays.CreateArray(BYTE, 0, 4)});
  pool.push_back(Value{ARRAY_FLAG | StructType(3), vm.arrays.CreateArray(StructType(3), 1, 2)});
  int32_t deleted = vm.arrays.CreateString("gone");
  vm.arrays.DeleteArray(deleted);
  string(deleted);
  string(0);
  pool.push_back(Value{ANY, pool[0].payload});
  pool.push_back(Value{INT32, pool[1].payload});  // a string under the wrong type
  for (int32_t n : kNumbers)
    pool.push_back(Value{INT32, n});
  pool.push_back(Value{FLOAT, FloatAsPayload(1.5f)});
  return pool;
}

// Arguments per call, in the order of the call table.
constexpr int kArgumentCounts[] = {3, 1, 2, 2, 1, 1, 2, 3, 3, 3, 2, 3, 3, 3, 2, 3, 2, 1, 2, 2, 3};
constexpr int kPushes[] = {0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, -1, 1, 1};

// Inserting a string into itself doubles it: calls on arrays past this
// size are skipped, so that an input's memory and time stay small.
constexpr int64_t kLargestArgument = 4096;

// The same goes for appendChars counts that would succeed in building a
// large string (an array handle read as a count is about four million);
// counts so large that they are refused are still tried.
bool TooLarge(VmState& vm, SyscallId id, const std::vector<Value>& arguments) {
  if (id == 140001) {
    const int32_t count = arguments[1].payload;
    if (count > kLargestArgument && count < (1 << 30) - 2 * kLargestArgument) return true;
  }
  for (const Value& value : arguments) {
    const ArrayRecord* array = vm.arrays.FindArray(value.payload);
    if (array && array->count() > kLargestArgument) return true;
  }
  return false;
}

// Every live array keeps its elements inside its data block.
void CheckArrays(VmState& vm, const std::vector<Value>& pool) {
  for (const Value& value : pool) {
    const ArrayRecord* array = vm.arrays.FindArray(value.payload);
    if (!array || array->dimensions != 1) continue;
    if (array->front_slack < 0 || array->back_slack < 0 ||
        array->count() + array->front_slack + array->back_slack > array->capacity()) {
      std::fprintf(stderr, "Array %d: %lld elements and slack %d + %d in %lld places\n", array->handle,
                   static_cast<long long>(array->count()), array->front_slack, array->back_slack,
                   static_cast<long long>(array->capacity()));
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t text_length = std::min<size_t>(data[0], size - 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), text_length);
  std::span<const uint8_t> calls(data + 1 + text_length, size - 1 - text_length);

  IgnoreMessages sink;
  Messages::Instance().Reset();
  Messages::Instance().sink = &sink;
  Messages::Instance().quit_routine = [](int, const std::string&) {};
  Messages::Instance().exit_process = [](int) {};
  {
    VmState vm;
    vm.debug_mode = true;
    const std::vector<Value> pool = MakePool(vm, text);
    const NativeCallTable table = StringCalls();
    size_t k = 0;
    for (int budget = 0; budget < 64 && k < calls.size(); ++budget) {
      const size_t which = calls[k++] % table.size();
      const int count = kArgumentCounts[which];
      if (k + static_cast<size_t>(count) > calls.size()) break;
      std::vector<Value> arguments;
      for (int a = 0; a < count; ++a) arguments.push_back(pool[calls[k++] % pool.size()]);
      if (TooLarge(vm, table[which].id, arguments)) continue;
      for (const Value& value : arguments) vm.stack.Push(value);
      NativeCall call(vm);
      table[which].handler(call);
      int expected = kPushes[which];
      if (expected < 0) {
        // base64Decode pushes an array only for the kinds 1 to 4.
        int32_t kind = arguments[0].payload;
        expected = kind >= 1 && kind <= 4 ? 1 : 0;
      }
      if (vm.stack.depth() != expected) {
        std::fprintf(stderr, "Call %d left %d Values, expected %d\n", table[which].id, vm.stack.depth(), expected);
        std::abort();
      }
      vm.stack.Clear();
      CheckArrays(vm, pool);
    }
  }
  Messages::Instance().Reset();
  return 0;
}
