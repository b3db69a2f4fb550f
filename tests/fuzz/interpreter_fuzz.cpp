// fuzz-links: vorlax_vm vorlax_debug vorlax_vasm
// Random code blocks run by the interpreter for a bounded number of
// instructions. The input is the code of a static method of a class that
// also has typed locals, members, statics, strings, other methods and a
// script, so that operands often name something real. Every error is
// reported and returns (debug mode without a front-end); whatever the
// bytes, nothing may be read or written outside live memory.
//
// Each input runs twice on a fresh machine. First under an enabled
// debugger that never stops, so the monitored loop runs every instruction
// from the opcode table, where each one is counted against the budget.
// Only a run that ended within the budget runs again with the debugger
// disabled, in the plain loop with its inline instructions, and it must
// report the same errors. The debugger stays in place for that run: assert
// and debug act only in debug mode (when a debugger exists, enabled or
// not), and the two runs must differ in the loop alone.
//
// The template is assembled once; each input's bytes go into a copy of it,
// and the class file is read from memory into each fresh machine.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sanitizer/allocator_interface.h>

#include "debug/debug_controller.h"
#include "debug/debug_host.h"
#include "messages/messages.h"
#include "vasm/vasm.h"
#include "vm/class_file.h"
#include "vm/interpreter.h"

namespace {

using namespace vorlax;

// A message and how many times in a row it came.
struct ErrorRun {
  std::string text;
  size_t count = 0;
  bool operator==(const ErrorRun&) const = default;
};

// Keeps the errors, equal ones in a row as one run: an input that loops
// on a failing instruction reports thousands. Code addresses in "Code ptr"
// messages differ between the two runs, so only the message's start is
// kept of those.
class ErrorSink : public MessageSink {
 public:
  std::vector<ErrorRun> errors;
  void Error(const std::string& text) override {
    const std::string_view kept = text.rfind("Code ptr ", 0) == 0 ? std::string_view("Code ptr") : text;
    if (!errors.empty() && errors.back().text == kept)
      ++errors.back().count;
    else
      errors.push_back(ErrorRun{std::string(kept), 1});
  }
  void Warning(const std::string&) override {}
  void Print(uint32_t, const std::string&) override {}
};

// A front-end that answers every stop with "run".
class RunningHost : public DebugHost {
 public:
  void Print(uint32_t, const std::string&) override {}
  void Attach(DebugController* controller) override { controller_ = controller; }
  void Notify(int32_t) override {}
  void Position(int32_t, int32_t) override {}
  void Detach() override { controller_ = nullptr; }
  void Stopped() override {}
  void Resumed() override {}
  void RegisterPage(const std::string&, const char*, int, PageCallback) override {}
  void Frame() override {}
  void WaitForInput() override {
    if (controller_) controller_->CommandNumber(DebugController::kRun);
  }

 private:
  DebugController* controller_ = nullptr;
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

// Bytes allocated in the monitored run, frees not counted: a loop of dims
// can ask for gigabytes well within the instruction budget. The plain run
// does the same work, so only the monitored one is held to it.
constexpr size_t kAllocationBudget = size_t{256} << 20;
size_t g_allocated = 0;
bool g_limit_allocation = false;

void CountAllocation(const volatile void*, size_t size) { g_allocated += size; }
void IgnoreFree(const volatile void*) {}

template <int N>
void Counting(Interpreter& in) {
  if (g_limit_allocation && g_allocated > kAllocationBudget) g_executed = kInstructionBudget;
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

std::string Source(const uint8_t* data, size_t size) {
  std::string source = kTemplateStart;
  if (size > 0) {
    source += "  .byte ";
    for (size_t k = 0; k < size; ++k) source += (k ? ", " : "") + std::to_string(data[k]);
    source += "\n";
  }
  return source + "  end\n.end\n";
}

// The assembled source; a template that does not assemble stops the fuzzer.
vasm::Program AssembleOrStop(const std::string& source) {
  vasm::Program program;
  std::vector<vasm::Diagnostic> diagnostics;
  if (!vasm::Assemble(source, "Fuzz.vasm", program, diagnostics) || program.classes.size() != 1) {
    std::fprintf(stderr, "The template does not assemble to one class: %s\n",
                 diagnostics.empty() ? "" : diagnostics.front().Text().c_str());
    std::abort();
  }
  return program;
}

// The template with an empty input. main()V is the last method, so its
// code ends the class's code with the final "end".
const vasm::Program& Template() {
  static const vasm::Program program = AssembleOrStop(Source(nullptr, 0));
  return program;
}

// The class file of the template with `data` before main()V's final "end":
// the bytes the assembler writes for Source(data, size).
std::vector<uint8_t> ClassFile(const uint8_t* data, size_t size) {
  vasm::Program program = Template();
  std::vector<uint8_t>& code = program.classes.back().record.code;
  code.insert(code.end() - 1, data, data + size);
  return vasm::WriteClassFile(program, false);
}

// Runs main()V of the class file as a script thread, then a few frame
// ticks for whatever it started. In the monitored loop every instruction
// counts; false when a budget (of instructions or, in the monitored loop,
// of allocated bytes) ran out.
bool RunFuzzClass(bool monitored, const std::vector<uint8_t>& class_file, std::vector<ErrorRun>& errors) {
  g_allocated = 0;
  g_limit_allocation = monitored;
  ErrorSink sink;
  Messages::Instance().Reset();
  Messages::Instance().sink = &sink;
  Messages::Instance().quit_routine = [](int, const std::string&) {};
  Messages::Instance().exit_process = [](int) {};
  {
    VmState state;
    // As the engine sets it for a machine with a debugger.
    state.debug_mode = true;
    Interpreter in(state);
    RunningHost host;
    DebugController controller;
    controller.Attach(&host);
    controller.set_message_pump([] { return true; });
    controller.set_enabled(monitored);
    in.debugger = &controller;
    InstallCounters(in, std::make_integer_sequence<int, 256>{});
    in.millisecond_clock = [] { return 1000u; };
    g_executed = 0;
    // No asset manager: a class the code names that is not loaded is
    // reported missing, as from a folder that holds only Fuzz.zcl.
    ClassFileInput input(class_file.data(), class_file.size(), "Fuzz.zcl");
    int32_t handle = state.classes.RawLoadClass(input, "Fuzz");
    int32_t owner = 0;
    int32_t entry = 0;
    if (handle != 0 && state.classes.FindInChain(handle, "main()V", owner, entry)) {
      int32_t code = state.classes.Find(owner)->refs[static_cast<size_t>(entry)].dataI;
      in.StartThread(owner, 0, code);
      for (int tick = 0; tick < 3 && g_executed <= kInstructionBudget; ++tick) in.threads.ScheduleFrame();
    }
    in.debugger = nullptr;
    controller.Attach(nullptr);
  }
  Messages::Instance().Reset();
  errors = std::move(sink.errors);
  return g_executed <= kInstructionBudget;
}

// One entry per error, for the report of a disagreement.
std::vector<std::string> EachError(const std::vector<ErrorRun>& runs) {
  std::vector<std::string> each;
  for (const ErrorRun& run : runs) each.insert(each.end(), run.count, run.text);
  return each;
}

}  // namespace

// The copied template must give the assembler's own bytes; a change of the
// template that breaks this stops the fuzzer before it runs anything.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
  const uint8_t sample[] = {OP_PUSH_INT8, 7, OP_JUMP, 0xFB, 0xFF, 0xFF, 0xFF, 0x4F, OP_END};
  if (ClassFile(sample, sizeof sample) != vasm::WriteClassFile(AssembleOrStop(Source(sample, sizeof sample)), false) ||
      ClassFile(nullptr, 0) != vasm::WriteClassFile(Template(), false)) {
    std::fprintf(stderr, "The copied template differs from the assembled one: main()V must stay the last method\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> class_file = ClassFile(data, size);
  std::vector<ErrorRun> monitored_runs;
  if (!RunFuzzClass(true, class_file, monitored_runs)) return 0;
  std::vector<ErrorRun> plain_runs;
  RunFuzzClass(false, class_file, plain_runs);
  if (plain_runs != monitored_runs) {
    const std::vector<std::string> plain_errors = EachError(plain_runs);
    const std::vector<std::string> monitored_errors = EachError(monitored_runs);
    std::fprintf(stderr, "The plain loop reported %zu errors, the monitored loop %zu:\n", plain_errors.size(),
                 monitored_errors.size());
    for (size_t k = 0; k < std::max(plain_errors.size(), monitored_errors.size()); ++k)
      std::fprintf(stderr, "  [%s] / [%s]\n", k < plain_errors.size() ? plain_errors[k].c_str() : "",
                   k < monitored_errors.size() ? monitored_errors[k].c_str() : "");
    std::abort();
  }
  return 0;
}
