// The interpreter against Lua 5.4 running the same algorithms in the same
// run: recursive fib(27), a 10-million-step integer loop, building and
// summing a 100,000-element array, and building one string from 100,000
// short pieces (in place with strcat; Lua with table.concat).
//
// Both sides run the same algorithm step for step: the Lua programs count
// with explicit while loops, as the byte code does, rather than Lua's
// numeric for, which is a different (fused) loop. Each program is timed
// several times, in three rounds that alternate the two sides, and the best
// time counts, on both sides. Lua times itself with os.clock around the
// algorithm alone, so its start-up is not counted. The figure is Lua's time
// divided by ours: 1.0 is as fast as Lua, 0.5 half as fast. The target now
// is at least 0.5 each.
//
// vm_bench [--repeat N] [--lua PATH] [--only PROGRAM]
//   --only runs the one program whose name starts with PROGRAM (for profiling).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_manager.h"
#include "messages/messages.h"
#include "platform/clock.h"
#include "text/format.h"
#include "vasm/vasm.h"
#include "vm/interpreter.h"

namespace {

using namespace vorlax;

struct Program {
  const char* name;
  // vasm text of class Bench, with a static method "run()I".
  const char* vasm;
  // Lua chunk defining run(); it returns a number.
  const char* lua;
};

const Program kPrograms[] = {
    {"fib(27)", R"(
.class Bench
.method "fib(I)I" static
  .locals INT32 n
  .args 1
  push_local n
  push_int8 2
  lt_int
  if_neq recurse
  push_local n
  return
recurse:
  push_local n
  push_int8 1
  sub_int
  call_static "fib(I)I"
  push_local n
  push_int8 2
  sub_int
  call_static "fib(I)I"
  add_int
  return
.end
.method "run()I" static
  push_int8 27
  call_static "fib(I)I"
  return
.end
)",
     R"(
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function run() return fib(27) end
)"},
    {"loop 10M", R"(
.class Bench
.method "run()I" static
  .locals INT32 i, INT32 s
  push_int8 0
  pop_local i
  push_int8 0
  pop_local s
top:
  push_local i
  push_int32 10000000
  lt_int
  if_neq done
  push_local s
  push_local i
  add_int
  pop_local s
  push_local i
  push_int8 1
  add_int
  pop_local i
  jump top
done:
  push_local s
  return
.end
)",
     R"(
function run()
  local s = 0
  local i = 0
  while i < 10000000 do
    s = s + i
    i = i + 1
  end
  return s
end
)"},
    {"array 100k x10", R"(
.class Bench
.method "run()I" static
  .locals INT32[] a, INT32 i, INT32 s, INT32 r
  push_int8 0
  pop_local s
  push_int8 0
  pop_local r
rounds:
  push_local r
  push_int8 10
  lt_int
  if_neq finished
  push_int32 100000
  push_local a
  dim
  pop_local a
  push_int8 1
  pop_local i
fill:
  push_local i
  push_int32 100000
  leq_int
  if_neq filled
  push_local i
  push_local i
  pop_local_idx a
  push_local i
  push_int8 1
  add_int
  pop_local i
  jump fill
filled:
  push_int8 1
  pop_local i
sum:
  push_local i
  push_int32 100000
  leq_int
  if_neq summed
  push_local s
  push_local i
  push_local_idx a
  add_int
  pop_local s
  push_local i
  push_int8 1
  add_int
  pop_local i
  jump sum
summed:
  push_local a
  delete_array
  push_local r
  push_int8 1
  add_int
  pop_local r
  jump rounds
finished:
  push_local s
  return
.end
)",
     R"(
function run()
  local s = 0
  local r = 0
  while r < 10 do
    local t = {}
    local i = 1
    while i <= 100000 do t[i] = i; i = i + 1 end
    i = 1
    while i <= 100000 do s = s + t[i]; i = i + 1 end
    r = r + 1
  end
  return s
end
)"},
    {"string 100k x10", R"(
.class Bench
.method "run()I" static
  .locals CHAR[] s, INT32 i, INT32 r, INT32 total
  push_int8 0
  pop_local r
  push_int8 0
  pop_local total
rounds:
  push_local r
  push_int8 10
  lt_int
  if_neq finished
  push_string ""
  pop_local s
  push_int8 0
  pop_local i
pieces:
  push_local i
  push_int32 100000
  lt_int
  if_neq built
  push_local s
  push_const_string "abc"
  strcat
  push_local i
  push_int8 1
  add_int
  pop_local i
  jump pieces
built:
  push_local total
  push_local s
  strlen
  add_int
  pop_local total
  push_local s
  delete_array
  push_local r
  push_int8 1
  add_int
  pop_local r
  jump rounds
finished:
  push_local total
  return
.end
)",
     R"(
function run()
  local total = 0
  local r = 0
  while r < 10 do
    local t = {}
    local i = 0
    while i < 100000 do t[#t + 1] = "abc"; i = i + 1 end
    total = total + #table.concat(t)
    r = r + 1
  end
  return total
end
)"},
};

class QuietSink : public MessageSink {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  void Warning(const std::string&) override {}
  void Print(uint32_t, const std::string&) override {}
  std::vector<std::string> errors;
};

// Best time in seconds of `repeat` runs of Bench.run()I, and its result.
bool TimeVorlax(const Program& program, int repeat, double& best, int32_t& result, std::string& error) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / FormatText("vm_bench_%d", getpid());
  std::filesystem::create_directories(folder);
  vasm::Program assembled;
  std::vector<vasm::Diagnostic> diagnostics;
  if (!vasm::Assemble(program.vasm, "Bench.vasm", assembled, diagnostics)) {
    error = diagnostics.empty() ? "assembly failed" : diagnostics.front().Text();
    return false;
  }
  std::vector<uint8_t> bytes = vasm::WriteClassFile(assembled, false);
  {
    std::ofstream out(folder / "Bench.zcl", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  QuietSink sink;
  Messages::Instance().Reset();
  Messages::Instance().sink = &sink;
  best = 1e9;
  bool ok = true;
  for (int k = 0; k < repeat && ok; ++k) {
    // A fresh machine per run: the first execution of each constant string
    // and native call rewrites the code, as in a game.
    AssetManager assets;
    assets.SetPackMode(false);
    assets.SetSearchPath(folder.string());
    auto state = std::make_unique<VmState>();
    auto in = std::make_unique<Interpreter>(*state);
    state->classes.assets = &assets;
    int32_t handle = state->classes.FindOrLoadClass("Bench", true);
    int32_t owner = 0;
    int32_t entry = 0;
    if (handle == 0 || !state->classes.FindInChain(handle, "run()I", owner, entry)) {
      error = "Bench.run()I not found";
      ok = false;
      break;
    }
    int32_t code = state->classes.Find(owner)->refs[static_cast<size_t>(entry)].dataI;
    auto thread = std::make_unique<ScriptThread>();
    thread->handle = 4999999;
    int64_t start = MicrosecondClock();
    if (!in->Activate(thread->bottom, owner, 0, code)) {
      error = "activation failed";
      ok = false;
      break;
    }
    in->Run(thread->bottom, *thread);
    double seconds = static_cast<double>(MicrosecondClock() - start) / 1e6;
    in->ReleaseFrame(thread->bottom);
    result = state->stack.empty() ? 0 : state->stack.Pop().payload;
    if (!sink.errors.empty()) {
      error = sink.errors.front();
      ok = false;
    }
    if (seconds < best) best = seconds;
  }
  Messages::Instance().Reset();
  std::filesystem::remove_all(folder);
  return ok;
}

// Best time in seconds of `repeat` runs of run() under Lua.
bool TimeLua(const std::string& lua, const Program& program, int repeat, double& best, std::string& result) {
  std::filesystem::path script =
      std::filesystem::temp_directory_path() / FormatText("vm_bench_%d.lua", getpid());
  {
    std::ofstream out(script, std::ios::trunc);
    out << program.lua << "\nlocal best = math.huge\nlocal value\nfor k = 1, " << repeat
        << " do\n  local t0 = os.clock()\n  value = run()\n  local t = os.clock() - t0\n"
           "  if t < best then best = t end\nend\nprint(string.format('%.6f %s', best, tostring(value)))\n";
  }
  std::string command = lua + " " + script.string();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char line[256] = {};
  bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  int status = pclose(pipe);
  std::filesystem::remove(script);
  if (!read || status != 0) return false;
  char value[128] = {};
  if (std::sscanf(line, "%lf %127s", &best, value) != 2) return false;
  result = value;
  return true;
}

}  // namespace

// Turns each side takes per program.
constexpr int kRounds = 3;

int main(int argc, char** argv) {
  int repeat = 5;
  std::string lua = "lua5.4";
  std::string only;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (arg == "--repeat" && k + 1 < argc) repeat = std::atoi(argv[++k]);
    else if (arg == "--lua" && k + 1 < argc) lua = argv[++k];
    else if (arg == "--only" && k + 1 < argc) only = argv[++k];
    else {
      std::fprintf(stderr, "usage: vm_bench [--repeat N] [--lua PATH] [--only PROGRAM]\n");
      return 2;
    }
  }
  if (repeat < 1) repeat = 1;

  std::printf("%-18s %12s %12s %8s   %s\n", "program", "vorlax (s)", "lua (s)", "ratio", "results");
  int failures = 0;
  for (const Program& program : kPrograms) {
    if (!std::string_view(program.name).starts_with(only)) continue;
    double ours = 0;
    double theirs = 0;
    int32_t our_result = 0;
    std::string their_result;
    std::string error;
    // The two sides take turns, so that a slow stretch of a shared machine
    // cannot fall on one side only; each keeps its best time.
    bool ran = true;
    ours = theirs = 1e9;
    for (int round = 0; round < kRounds && ran; ++round) {
      double our_best = 0;
      double their_best = 0;
      if (!TimeVorlax(program, repeat, our_best, our_result, error)) {
        std::printf("%-18s failed: %s\n", program.name, error.c_str());
        ran = false;
      } else if (!TimeLua(lua, program, repeat, their_best, their_result)) {
        std::printf("%-18s %12.4f %12s %8s   (%s did not run)\n", program.name, our_best, "-", "-", lua.c_str());
        ran = false;
      }
      ours = std::min(ours, our_best);
      theirs = std::min(theirs, their_best);
    }
    if (!ran) {
      ++failures;
      continue;
    }
    std::printf("%-18s %12.4f %12.4f %8.2f   %d / %s\n", program.name, ours, theirs, theirs / ours, our_result,
                their_result.c_str());
  }
  std::printf("ratio = Lua's time / ours (1.0 = as fast as Lua; target >= 0.5)\n");
  return failures == 0 ? 0 : 1;
}
