// The plain loop runs common instructions inline and hands every unusual
// case to the opcode table. The monitored loop (a debugger enabled, nothing
// traced) runs every instruction from the table, so each program here must
// print, report and end the same way in both.
#include <regex>

#include "debug/debug_controller.h"
#include "debug/fake_debug_host.h"
#include "interpreter_test_support.h"

namespace vorlax::test {
namespace {

struct Outcome {
  std::optional<FrameStatus> status;
  std::string output;
  Strings errors;
  int32_t stack_depth = 0;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "status " << (o.status ? static_cast<int>(*o.status) : -1) << ", output \"" << o.output << "\", depth "
      << o.stack_depth << ", errors:";
  for (const std::string& e : o.errors) out << " [" << e << "]";
  return out;
}

struct LoopCase {
  const char* name;
  // Body of "main()V" in class Probe, with its .locals line.
  const char* body;
  // What the plain loop must print (the table's own output, checked too).
  const char* output;
};

const LoopCase kCases[] = {
    {"integer arithmetic wraps", R"(
  push_int32 2147483647
  push_int8 1
  add_int
  debugprint
  push_int32 -2147483648
  push_int8 1
  sub_int
  debugprint
  push_int32 65536
  push_int32 65536
  mul_int
  debugprint
  end)",
     "-21474836482147483647" "0"},
    {"comparisons with and without a branch after them", R"(
  push_int8 1
  push_int8 2
  lt_int
  debugprint
  push_int8 2
  push_int8 2
  leq_int
  if_eq taken
  push_string "not taken"
  debugprint
taken:
  push_int8 3
  push_int8 2
  gt_int
  if_neq skipped
  push_string "fell through"
  debugprint
skipped:
  end)",
     "1fell through"},
    {"a comparison branching outside the code block", R"(
  push_int8 1
  push_int8 2
  lt_int
  .byte 40, 0, 16, 0, 0
  push_string "not reached"
  debugprint
  end)",
     ""},
    {"a jump outside the code block", R"(
  .byte 2, 0, 0, 0, 128
  end)",
     ""},
    {"a local of another type takes the assignment rules", R"(
  .locals INT32 i, OBJECT o
  push_float 2.5
  pop_local i
  push_local i
  debugprint
  push_int8 7
  pop_local o
  push_local o
  debugprint
  end)",
     "0(OBJECT)7"},
    {"local slots beyond the frame", R"(
  .byte 8, 9, 0, 0, 0
  .byte 13
  end)",
     ""},
    {"pops from an empty stack", R"(
  .locals INT32 i
  pop_local i
  add_int
  if_eq out
out:
  end)",
     ""},
    {"array elements inside and outside their bounds", R"(
  .locals INT32[] a, CHAR[] s
  push_int8 3
  push_local a
  dim
  pop_local a
  push_int8 42
  push_int8 2
  pop_local_idx a
  push_int8 2
  push_local_idx a
  debugprint
  push_int8 9
  push_int8 4
  pop_local_idx a
  push_int8 0
  push_local_idx a
  debugprint
  push_float 1.5
  push_int8 1
  pop_local_idx a
  push_int8 1
  push_local_idx a
  debugprint
  end)",
     "4200"},
    {"a constant string refuses a stored character", R"(
  .locals CHAR[] s
  push_const_string "abc"
  pop_local s
  push_int8 66
  push_int8 1
  pop_local_idx s
  push_int8 1
  push_local_idx s
  debugprint
  end)",
     "97"},
};

class PlainLoopTest : public InterpreterTest {
 protected:
  Outcome Run(const std::string& class_name, const LoopCase& c) {
    Assemble(class_name, ".class " + class_name + "\n.method \"main()V\" static\n" + c.body + "\n.end\n");
    Outcome outcome;
    outcome.status = Call(class_name, "main()V");
    outcome.output = Output();
    outcome.errors = Errors();
    // Code addresses and array handles differ between the two runs: keep
    // the messages' shape.
    for (std::string& e : outcome.errors) {
      if (e.rfind("Code ptr ", 0) == 0) e = "Code ptr (out of range)";
      e = std::regex_replace(e, std::regex("4[0-9]{6}"), "<array>");
    }
    outcome.stack_depth = vm.stack.depth();
    vm.stack.Clear();
    return outcome;
  }
};

TEST_F(PlainLoopTest, InlineCasesBehaveAsTheOpcodeTable) {
  int n = 0;
  for (const LoopCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ++n;
    Outcome plain = Run("Plain" + std::to_string(n), c);

    DebugController controller;
    controller.set_enabled(true);
    in.debugger = &controller;
    Outcome table = Run("Table" + std::to_string(n), c);
    in.debugger = nullptr;

    EXPECT_EQ(plain.output, c.output);
    EXPECT_EQ(plain, table);
  }
}

// assert and debug act in debug mode, when the machine has a debugger,
// whether or not it is enabled: a disabled debugger leaves the run to the
// plain loop, which must then report what the monitored loop reports. A
// false assert reads its message as a string handle even when the value is
// no string.
TEST_F(PlainLoopTest, AssertAndDebugFollowDebugModeNotTheLoop) {
  const LoopCase program = {"assert and debug", R"(
  push_int8 109
  push_int8 0
  assert
  push_string "speed"
  push_int8 0
  assert
  push_int8 1
  debug
  push_string "after"
  debugprint
  end)",
                            ""};
  const Outcome debug_mode = {FrameStatus::kDone, "Assert: \nAssert: speed\nafter",
                              {"Array handle 109 out of range (<array>..<array>)"}, 0};
  struct Case {
    const char* what;
    bool has_debugger;
    bool enabled;
    Outcome expected;
  };
  const Case cases[] = {
      {"an enabled debugger: the monitored loop", true, true, debug_mode},
      {"a disabled debugger: the plain loop", true, false, debug_mode},
      {"no debugger: assert and debug do nothing", false, false, {FrameStatus::kDone, "after", {}, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FakeDebugHost host;
    DebugController controller;
    controller.Attach(&host);
    controller.set_message_pump([] { return true; });
    controller.set_enabled(c.enabled);
    // One resume for each stop: the two asserts and debug.
    host.input = {"run", "run", "run"};
    if (c.has_debugger) in.debugger = &controller;
    Outcome outcome = Run("Modes" + std::to_string(++n), program);
    in.debugger = nullptr;
    EXPECT_EQ(outcome, c.expected);
    EXPECT_EQ(host.input.size(), c.enabled ? 0u : 3u) << "stops only while enabled";
    controller.Attach(nullptr);
  }
}

TEST_F(PlainLoopTest, CallsOfOwnMethodsAndOverriddenOnesDispatchAsTheLookupDoes) {
  Assemble("Base", R"(
.class Base
.method "who()V"
  push_string "base "
  debugprint
  end
.end
.method "greet()V"
  call_me "who()V"
  end
.end
.method "twice(I)I" static
  .locals INT32 n
  .args 1
  push_local n
  push_local n
  add_int
  return
.end
.method "main()V" static
  .locals OBJECT b, OBJECT d
  new Base
  pop_local b
  new Derived
  pop_local d
  push_local b
  call_method "greet()V"
  push_local d
  call_method "greet()V"
  push_int8 21
  call_static "twice(I)I"
  debugprint
  end
.end
.class Derived
.parent Base
.method "greet()V" inherit
.method "who()V"
  push_string "derived "
  debugprint
  end
.end
)");
  EXPECT_EQ(Call("Base", "main()V"), FrameStatus::kDone);
  EXPECT_EQ(Output(), "base derived 42");
  EXPECT_EQ(Errors(), Strings{});
}

}  // namespace
}  // namespace vorlax::test
