// The string calls on long strings, through their handlers on a machine,
// against the same work done with std::string in the same run:
//   - append: a string built 16 characters at a time (appendChars) against
//     std::string::append;
//   - find: a needle at the very end (findString) against std::string::find;
//   - token: a text of five-character words taken apart token by token
//     (nextToken, which removes each token from the string) against
//     std::string tokens cut from an advancing view;
//   - split: the same text into an array of strings (split) against a
//     std::vector<std::string>.
// Each runs at two sizes, 16 times apart. The figures printed at the end are
// call time / std::string time per size, and for each side the time at the
// larger size over the time at the smaller one: about 16 for work that grows
// linearly, about 256 for work that grows with the square. The sides take
// turns in rounds, and each time is the median of its passes.
//
// split makes one new string per word (52,428 at the larger size) and the
// pass deletes them again; beyond the split itself that measures the
// machine's array records: handing a record back to its pool searches the
// pool's chunks, and a handle table full of holes is refilled by scans,
// which grow with the number of arrays.
#include <benchmark/benchmark.h>

#include "pass_times.h"

#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "natives/native_groups.h"
#include "platform/console.h"
#include "text/format.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace {

using namespace vorlax;

enum Work { kAppend, kFind, kToken, kSplit, kWorkCount };
enum Side { kCalls, kStd, kSideCount };
constexpr const char* kWorkNames[] = {"append", "find", "token", "split"};
constexpr int64_t kSizes[] = {16 * 1024, 256 * 1024};
constexpr int kSizeCount = 2;
constexpr int kAppendPiece = 16;

bench::PassTimes& Measured(Work work, Side side, int size) {
  static bench::PassTimes passes[kWorkCount][kSideCount][kSizeCount];
  return passes[work][side][size];
}

SyscallHandler Handler(SyscallId id) {
  for (const NativeCallEntry& entry : StringCalls())
    if (entry.id == id) return entry.handler;
  return nullptr;
}

// Five-character words ("word " with the last letter changing) up to n characters.
std::string Words(int64_t n) {
  std::string text;
  for (int64_t k = 0; static_cast<int64_t>(text.size()) + 5 <= n; ++k) {
    text += "wor";
    text += static_cast<char>('a' + k % 26);
    text += ' ';
  }
  return text;
}

class Machine {
 public:
  int32_t NewString(std::string_view text) { return vm_.arrays.CreateString(text); }
  void Delete(int32_t handle) { vm_.arrays.DeleteArray(handle); }
  // Runs the call with the arguments; returns its one result or 0.
  int32_t Call(SyscallHandler handler, std::initializer_list<Value> arguments) {
    for (const Value& value : arguments) vm_.stack.Push(value);
    NativeCall call(vm_);
    handler(call);
    return vm_.stack.depth() > 0 ? vm_.stack.Pop().payload : 0;
  }
  ArrayRecord& Record(int32_t handle) { return *vm_.arrays.FindArray(handle); }
  int32_t Length(int32_t handle) { return vm_.arrays.StringLength(Record(handle)); }

 private:
  VmState vm_;
};

Value String(int32_t handle) { return Value{STRING_TYPE, handle}; }
Value Int(int32_t n) { return Value{INT32, n}; }

// One pass of the work; the returned number keeps the compiler from
// dropping it and lets both sides be checked against each other.
int64_t RunCalls(Machine& machine, Work work, int64_t size, const std::string& text) {
  switch (work) {
    case kAppend: {
      static const SyscallHandler append = Handler(140001);
      int32_t s = machine.NewString("");
      for (int64_t k = 0; k < size / kAppendPiece; ++k) machine.Call(append, {String(s), Int(kAppendPiece), Int('x')});
      int64_t length = machine.Length(s);
      machine.Delete(s);
      return length;
    }
    case kFind: {
      static const SyscallHandler find = Handler(140009);
      int32_t s = machine.NewString(text);
      int32_t needle = machine.NewString("needle");
      int64_t at = machine.Call(find, {String(s), Int(1), String(needle)});
      machine.Delete(s);
      machine.Delete(needle);
      return at;
    }
    case kToken: {
      static const SyscallHandler next = Handler(140022);
      int32_t s = machine.NewString(text);
      int32_t blank = machine.NewString(" ");
      int64_t tokens = 0;
      while (machine.Length(s) > 0) {
        machine.Delete(machine.Call(next, {String(s), String(blank), String(0)}));
        ++tokens;
      }
      machine.Delete(s);
      machine.Delete(blank);
      return tokens;
    }
    case kSplit: {
      static const SyscallHandler split = Handler(140004);
      int32_t s = machine.NewString(text);
      int32_t words = machine.Call(split, {String(s), Value{}});
      ArrayRecord& array = machine.Record(words);
      int64_t count = array.count();
      for (int64_t k = 0; k < count; ++k) machine.Delete(array.data[static_cast<size_t>(k)]);
      machine.Delete(words);
      machine.Delete(s);
      return count;
    }
    case kWorkCount:
      break;
  }
  return 0;
}

int64_t RunStd(Work work, int64_t size, const std::string& text) {
  switch (work) {
    case kAppend: {
      std::string s;
      for (int64_t k = 0; k < size / kAppendPiece; ++k) s.append(kAppendPiece, 'x');
      return static_cast<int64_t>(s.size());
    }
    case kFind: {
      std::string s = text;
      size_t at = s.find("needle");
      return at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1;
    }
    case kToken: {
      std::string s = text;
      std::string_view rest = s;
      int64_t tokens = 0;
      while (!rest.empty()) {
        size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        size_t end = std::min(rest.find(' ', start), rest.size());
        std::string token(rest.substr(start, end - start));
        benchmark::DoNotOptimize(token);
        rest.remove_prefix(std::min(rest.find_first_not_of(' ', end), rest.size()));
        ++tokens;
      }
      return tokens;
    }
    case kSplit: {
      std::vector<std::string> words;
      std::string_view rest = text;
      size_t k = rest.find_first_not_of(' ');
      while (k != std::string_view::npos) {
        size_t end = std::min(rest.find(' ', k), rest.size());
        words.emplace_back(rest.substr(k, end - k));
        k = rest.find_first_not_of(' ', end);
      }
      return static_cast<int64_t>(words.size());
    }
    case kWorkCount:
      break;
  }
  return 0;
}

struct Texts {
  // Per size: words for token and split, and a run of one letter ending in
  // the needle for find.
  std::string words[kSizeCount];
  std::string haystack[kSizeCount];
  Texts() {
    for (int size = 0; size < kSizeCount; ++size) {
      words[size] = Words(kSizes[size]);
      haystack[size] = std::string(static_cast<size_t>(kSizes[size]) - 6, 'a') + "needle";
    }
  }
};

const Texts& Inputs() {
  static const Texts texts;
  return texts;
}

void Run(benchmark::State& state, Work work, Side side, int size) {
  static Machine machine;
  const std::string& text = work == kFind ? Inputs().haystack[size] : Inputs().words[size];
  int64_t result = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    result = side == kCalls ? RunCalls(machine, work, kSizes[size], text) : RunStd(work, kSizes[size], text);
    benchmark::DoNotOptimize(result);
    Measured(work, side, size).Record(start);
  }
  // Both sides must have done the same work.
  if (result != (side == kCalls ? RunStd(work, kSizes[size], text) : result)) state.SkipWithError("results differ");
  state.counters["result"] = static_cast<double>(result);
}

constexpr int kRounds = 3;

void RegisterRounds() {
  for (int round = 1; round <= kRounds; ++round)
    for (int work = 0; work < kWorkCount; ++work)
      for (int size = 0; size < kSizeCount; ++size)
        for (int side = 0; side < kSideCount; ++side) {
          std::string name = std::string("BM_") + kWorkNames[work] + (side == kCalls ? "_calls" : "_std") +
                             "/" + std::to_string(kSizes[size]) + "/round:" + std::to_string(round);
          benchmark::RegisterBenchmark(name.c_str(),
                                       [work, side, size](benchmark::State& state) {
                                         Run(state, static_cast<Work>(work), static_cast<Side>(side), size);
                                       })
              ->Unit(benchmark::kMicrosecond)
              ->MinTime(0.1);
        }
}

bool Timed(double seconds) { return seconds != std::numeric_limits<double>::infinity(); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterRounds();
  Inputs();  // built before timing starts
  benchmark::RunSpecifiedBenchmarks();
  for (int work = 0; work < kWorkCount; ++work) {
    double calls[kSizeCount];
    double reference[kSizeCount];
    bool complete = true;
    for (int size = 0; size < kSizeCount; ++size) {
      calls[size] = Measured(static_cast<Work>(work), kCalls, size).Median();
      reference[size] = Measured(static_cast<Work>(work), kStd, size).Median();
      complete = complete && Timed(calls[size]) && Timed(reference[size]);
    }
    // A work that was filtered out keeps infinite times.
    if (!complete) continue;
    WriteStdout(FormatText("%s: calls / std::string %.2f at %lld characters, %.2f at %lld; "
                           "growth x16 in size: calls %.1f, std::string %.1f\n",
                           kWorkNames[work], calls[0] / reference[0], static_cast<long long>(kSizes[0]),
                           calls[1] / reference[1], static_cast<long long>(kSizes[1]), calls[1] / calls[0],
                           reference[1] / reference[0]));
  }
  benchmark::Shutdown();
  return 0;
}
