// fuzz-links: vorlax_natives
// The file calls that work on streams, with random arguments, through their
// real handlers on a fresh machine and stream table. Only memory streams
// are opened (never a file), over byte arrays the input fills; arrays are
// deleted under their streams. Every error is reported and returns, so a
// call goes on with its fallback; whatever the arguments, nothing may be
// read or written outside a block, each call must push exactly its results,
// and each block read must have the bounds its count asks for.
//
// Input: one length byte and that many bytes (the array the streams read),
// then calls: a byte picks the call, and one byte per argument picks its
// Value from a pool of stream handles (live, closed, never issued), arrays
// (live, empty, deleted, none), texts with line ends, and integers at the
// edges of the 32-bit range.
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
#include "natives/native_services.h"
#include "scriptlib/file_streams.h"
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

struct StreamCall {
  SyscallId id;
  int arguments;
  int pushes;
};

// The stream calls; openMemory is the only way a stream opens here.
constexpr StreamCall kCalls[] = {
    {20002, 1, 1}, {20003, 1, 1}, {20004, 1, 0}, {20005, 2, 0}, {20009, 3, 0}, {20010, 2, 1},
    {20011, 3, 0}, {20012, 1, 1}, {20013, 3, 1}, {20014, 3, 0}, {20025, 2, 1}, {20025, 2, 1},
};

constexpr int32_t kNumbers[] = {0,  1,  2,   3,  4,  7,       8,         16,        32,        -1,
                                -2, 10, 255, 13, 10, 1 << 20, -(1 << 30), INT32_MIN, INT32_MAX, INT32_MAX - 1};

// Block reads that an array of that size would really allocate are skipped
// above this count, so that an input's memory stays small; counts so large
// that the array is refused are still tried.
constexpr int64_t kLargestCount = 4096;
constexpr int64_t kLargestArrayBytes = int64_t{1} << 30;

SyscallHandler HandlerOf(SyscallId id) {
  for (const NativeCallEntry& entry : FileCalls()) {
    if (entry.id == id) return entry.handler;
  }
  std::abort();
}

int32_t ByteArray(VmState& vm, std::string_view bytes) {
  const int32_t handle = vm.arrays.CreateArray(BYTE, 1, static_cast<int32_t>(bytes.size()));
  ArrayRecord* array = vm.arrays.FindArray(handle);
  if (array && !bytes.empty()) std::memcpy(array->bytes(), bytes.data(), bytes.size());
  return handle;
}

std::vector<Value> MakePool(VmState& vm, std::string_view bytes) {
  std::vector<Value> pool;
  for (int32_t k = 0; k < 6; ++k) pool.push_back(Value{INT32, FileStreams::kFirstHandle + k});
  pool.push_back(Value{INT32, FileStreams::kFirstHandle - 1});
  pool.push_back(Value{ARRAY_FLAG | BYTE, ByteArray(vm, bytes)});
  pool.push_back(Value{ARRAY_FLAG | BYTE, ByteArray(vm, bytes.substr(0, bytes.size() / 2))});
  pool.push_back(Value{ARRAY_FLAG | BYTE, ByteArray(vm, "")});
  const int32_t deleted = ByteArray(vm, "gone");
  vm.arrays.DeleteArray(deleted);
  pool.push_back(Value{ARRAY_FLAG | BYTE, deleted});
  pool.push_back(Value{ARRAY_FLAG | BYTE, 0});
  pool.push_back(Value{ARRAY_FLAG | INT32, vm.arrays.CreateArray(INT32, 1, 3)});
  pool.push_back(Value{STRING_TYPE, vm.arrays.CreateString("one\ntwo\r\nthree\r")});
  pool.push_back(Value{STRING_TYPE, vm.arrays.CreateString("")});
  pool.push_back(Value{STRING_TYPE, 0});
  for (int32_t n : kNumbers) pool.push_back(Value{INT32, n});
  return pool;
}

bool TooLarge(SyscallId id, const std::vector<Value>& arguments) {
  if (id != 20013) return false;
  const int32_t kind = arguments[0].payload;
  const int64_t count = arguments[1].payload;
  const int64_t bytes = count * (kind == 2 ? 4 : 1);
  return count > kLargestCount && bytes <= kLargestArrayBytes;
}

// A block read made an array with the bounds its count asks for, or none.
void CheckBlock(VmState& vm, const std::vector<Value>& arguments, const Value& result) {
  if (result.payload == 0) return;
  const int32_t kind = arguments[0].payload;
  const ArrayRecord* array = vm.arrays.FindArray(result.payload);
  const int64_t extra = kind == 4 ? 1 : 0;
  if (!array || array->lower != 1 || (arguments[1].payload > 0 && array->upper != arguments[1].payload + extra)) {
    std::fprintf(stderr, "readBlock(%d, %d) made bounds %d..%d\n", kind, arguments[1].payload,
                 array ? array->lower : 0, array ? array->upper : -1);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t length = std::min<size_t>(data[0], size - 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), length);
  std::span<const uint8_t> calls(data + 1 + length, size - 1 - length);

  IgnoreMessages sink;
  Messages::Instance().Reset();
  Messages::Instance().sink = &sink;
  Messages::Instance().quit_routine = [](int, const std::string&) {};
  Messages::Instance().exit_process = [](int) {};
  {
    FileStreams streams;
    NativeServices services;
    services.file_streams = &streams;
    VmState vm;
    vm.debug_mode = true;
    vm.native_services = &services;
    std::vector<Value> pool = MakePool(vm, bytes);
    size_t k = 0;
    for (int budget = 0; budget < 64 && k < calls.size(); ++budget) {
      const StreamCall& chosen = kCalls[calls[k++] % std::size(kCalls)];
      if (k + static_cast<size_t>(chosen.arguments) > calls.size()) break;
      std::vector<Value> arguments;
      for (int a = 0; a < chosen.arguments; ++a) arguments.push_back(pool[calls[k++] % pool.size()]);
      if (TooLarge(chosen.id, arguments)) continue;
      for (const Value& value : arguments) vm.stack.Push(value);
      NativeCall call(vm);
      HandlerOf(chosen.id)(call);
      if (vm.stack.depth() != chosen.pushes) {
        std::fprintf(stderr, "Call %d left %d Values, expected %d\n", chosen.id, vm.stack.depth(), chosen.pushes);
        std::abort();
      }
      if (chosen.id == 20013) CheckBlock(vm, arguments, vm.stack.Pop());
      vm.stack.Clear();
      // Streams outlive their arrays: the input's array goes after a few calls.
      if (budget == 8 && pool[7].payload != 0) {
        vm.arrays.DeleteArray(pool[7].payload);
        pool[7].payload = 0;
      }
    }
    streams.CloseAll();
  }
  Messages::Instance().Reset();
  return 0;
}
