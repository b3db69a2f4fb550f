// fuzz-links: vorlax_vm vorlax_vasm
// Random code blocks run by the interpreter for a bounded number of
// instructions. The input is the code of a static method of a class that
// also has typed locals, members, statics, strings, other methods and a
// script, so that operands often name something real. Every error is
// reported and returns (debug mode without a front-end); whatever the
// bytes, nothing may be read or written outside live memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "assets/asset_manager.h"
#include "host/messages.h"
#include "platform/format.h"
#include "vasm/vasm.h"
#include "vm/interpreter.h"

namespace {

using namespace vorlax;

class QuietSink : public MessageSink {
 public:
  void Error(const std::string&) override {}
  void Warning(const std::string&) override {}
  void Print(uint32_t, const std::string&) override {}
};

constexpr const char* kTemplateStart = R"(
.class Fuzz
.member INT32 count = 3
.member FLOAT speed = 1.5
.member CHAR[] name
.member INT32[] values
.static INT32 total = 7
.static CHAR[] title
.static OBJECT other
.method "helper(I)I" static
  .locals INT32 n
  .args 1
  push_local n
  push_int8 1
  add_int
  return
.end
.method "_new_()V"
  push_int8 5
  pop_me count
  end
.end
.method "tick()V" script
  breakhere
  push_string "tick"
  pop
  end
.end
.method "grow(I)V"
  .locals INT32 n
  .args 1
  push_local n
  pop_me count
  end
.end
.method "main()V" static
  .locals INT32 a, FLOAT f, CHAR[] s, INT32[] arr, OBJECT o, ANY any, INT32[][] grid
  push_string "abc"
  pop_local s
  push_int8 3
  push_local arr
  dim
  pop_local arr
  new Fuzz
  pop_local o
)";

// Instructions executed per input, over all frames and threads.
constexpr int64_t kInstructionBudget = 20000;
int64_t g_executed = 0;
OpcodeEntry g_original[256];

template <int N>
void Counting(Interpreter& in) {
  if (++g_executed > kInstructionBudget) {
    in.AbandonFrame();
    return;
  }
  g_original[N].execute(in);
}

template <int... N>
void InstallCounters(Interpreter& in, std::integer_sequence<int, N...>) {
  ((g_original[N] = in.opcode_entry(static_cast<uint8_t>(N))), ...);
  (in.SetOpcode(static_cast<uint8_t>(N), &Counting<N>, g_original[N].trace), ...);
}

std::filesystem::path Folder() {
  static std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / FormatText("interpreter_fuzz_%d", getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietSink sink;
  std::string source = kTemplateStart;
  if (size > 0) {
    source += "  .byte ";
    for (size_t k = 0; k < size; ++k) source += (k ? ", " : "") + std::to_string(data[k]);
    source += "\n";
  }
  source += "  end\n.end\n";

  vasm::Program program;
  std::vector<vasm::Diagnostic> diagnostics;
  if (!vasm::Assemble(source, "Fuzz.vasm", program, diagnostics)) return 0;
  std::vector<uint8_t> bytes = vasm::WriteClassFile(program, false);
  {
    std::ofstream out(Folder() / "Fuzz.zcl", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  Messages::Instance().Reset();
  Messages::Instance().sink = &sink;
  Messages::Instance().quit_routine = [](int, const std::string&) {};
  Messages::Instance().exit_process = [](int) {};
  {
    AssetManager assets;
    assets.SetPackMode(false);
    assets.SetSearchPath(Folder().string());
    VmState state;
    Interpreter in(state);
    InstallCounters(in, std::make_integer_sequence<int, 256>{});
    in.millisecond_clock = [] { return 1000u; };
    state.classes.assets = &assets;
    g_executed = 0;
    int32_t handle = state.classes.FindOrLoadClass("Fuzz", true);
    int32_t owner = 0;
    int32_t entry = 0;
    if (handle != 0 && state.classes.FindInChain(handle, "main()V", owner, entry)) {
      int32_t code = state.classes.Find(owner)->refs[static_cast<size_t>(entry)].dataI;
      // As a script thread, so that yields and thread instructions have a
      // thread to act on; then a few frame ticks for whatever it started.
      in.StartThread(owner, 0, code);
      for (int tick = 0; tick < 3 && g_executed <= kInstructionBudget; ++tick) in.threads.ScheduleFrame();
    }
  }
  Messages::Instance().Reset();
  return 0;
}
