// Control flow, yields, constants, stack shuffling and diagnostics.
#include <limits>

#include "debug/fake_debug_host.h"
#include "ops_test_support.h"

namespace vorlax::test {
namespace {

using ControlTest = OpsTest;

// The operand bytes are read as they stand. A one-byte 0xFF becomes 255, so the byte is
// zero-extended, not sign-extended. ip_offset then shows the width of each instruction: 2 for
// opcode plus one byte, and 5 for opcode plus a four-byte word.
TEST_F(ControlTest, ConstantsComeFromTheOperand) {
  EXPECT_EQ(Execute(Bytes{OP_PUSH_INT8, 0xFF}), Values{Int(255)});
  EXPECT_EQ(ip_offset, 2);
  EXPECT_EQ(Execute(WithWord(OP_PUSH_INT32, -5)), Values{Int(-5)});
  EXPECT_EQ(ip_offset, 5);
  // A NaN with a payload keeps every bit.
  EXPECT_EQ(Execute(WithWord(OP_PUSH_FLOAT, 0x7FA00001)), Values{Typed(FLOAT, 0x7FA00001)});
  // FloatAsPayload turns the float into its bit pattern, and PUSH_FLOAT puts those bits back
  // unchanged. Because of that, the pushed value compares equal to Float(-1.5f).
  EXPECT_EQ(Execute(WithWord(OP_PUSH_FLOAT, FloatAsPayload(-1.5f))), Values{Float(-1.5f)});
  EXPECT_EQ(Errors(), Strings{});
}

// SWAP exchanges only the top two values and leaves the values below them in place. DUP copies the
// type tag as well as the payload.
TEST_F(ControlTest, StackShuffling) {
  EXPECT_EQ(Execute(OP_POP, {Int(1), Int(2)}), Values{Int(1)});
  EXPECT_EQ(Execute(OP_SWAP, {Int(1), Typed(FLOAT, 2), Typed(OBJECT, 3)}),
            (Values{Int(1), Typed(OBJECT, 3), Typed(FLOAT, 2)}));
  EXPECT_EQ(Execute(OP_DUP, {Int(1), Typed(FLOAT, 2)}), (Values{Int(1), Typed(FLOAT, 2), Typed(FLOAT, 2)}));
  EXPECT_EQ(Errors(), Strings{});

  // With too few values, each opcode reports one "Stack underflow" and leaves the stack as it
  // found it. A lone value under SWAP stays where it is.
  EXPECT_EQ(Execute(OP_SWAP, {Int(1)}), Values{Int(1)});
  EXPECT_EQ(Execute(OP_DUP), Values{});
  EXPECT_EQ(Execute(OP_POP), Values{});
  EXPECT_EQ(Errors(), (Strings{"Stack underflow", "Stack underflow", "Stack underflow"}));
}

// Bytes of `size` bytes starting with the instruction; the rest is nop.
Bytes Block(Bytes instruction, size_t size) {
  instruction.resize(size, OP_NOP);
  return instruction;
}

// A distance counts from the offset of the jump's own opcode byte, not from the byte after its
// operand. The instruction is 5 bytes long, so a distance of 5 lands just past it. A distance of 7
// in an 8-byte block reaches the last byte, which is still in range.
TEST_F(ControlTest, JumpsCountFromTheOpcodeByte) {
  Execute(Block(WithWord(OP_JUMP, 0), 8));
  EXPECT_EQ(ip_offset, 0) << "a jump of 0 stays on itself";
  Execute(Block(WithWord(OP_JUMP, 5), 6));
  EXPECT_EQ(ip_offset, 5) << "a jump of 5 reaches the next instruction";
  Execute(Block(WithWord(OP_JUMP, 7), 8));
  EXPECT_EQ(ip_offset, 7);
  EXPECT_EQ(frame.status, FrameStatus::kContinue);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ControlTest, JumpsOutsideTheCodeBlockEndTheFrame) {
  // -1 lies before the block and 8 is one past its end. The two int32 limits show that adding the
  // distance to the code pointer cannot wrap back into range. The message text holds addresses, so
  // only its prefix and a fixed fragment are checked.
  for (int32_t distance : {-1, 8, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(distance);
    Execute(Block(WithWord(OP_JUMP, distance), 8));
    EXPECT_EQ(frame.status, FrameStatus::kDone);
    Strings errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Code ptr ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(" out of range ("), std::string::npos) << errors[0];
  }
}

// These opcodes test the payload bits, not the numeric value. -0.0f has its sign bit set, so if_eq
// jumps on it even though it equals zero as a float. if_eq and if_neq pop the value, and the iftop
// forms only read it. A taken jump lands at 9, counted from the opcode at 0. A branch not taken
// goes on at 5, just past the instruction.
TEST_F(ControlTest, ConditionalJumpsTestPayloadsOnly) {
  struct Case {
    const char* what;
    uint8_t opcode;
    Values stack;
    bool jumps;
    Values left;
  };
  const std::vector<Case> cases = {
      {"if_eq on 1", OP_IF_EQ, {Int(1)}, true, {}},
      {"if_eq on 0", OP_IF_EQ, {Int(0)}, false, {}},
      {"if_eq on -0.0 (non-zero bits)", OP_IF_EQ, {Float(-0.0f)}, true, {}},
      {"if_eq on a FLOAT 0", OP_IF_EQ, {Typed(FLOAT, 0)}, false, {}},
      {"if_neq on 0", OP_IF_NEQ, {Int(7), Int(0)}, true, {Int(7)}},
      {"if_neq on 1", OP_IF_NEQ, {Int(1)}, false, {}},
      {"iftop_eq keeps the value", OP_IFTOP_EQ, {Int(3)}, true, {Int(3)}},
      {"iftop_eq on 0", OP_IFTOP_EQ, {Int(0)}, false, {Int(0)}},
      {"iftop_neq on 0", OP_IFTOP_NEQ, {Int(0)}, true, {Int(0)}},
      {"iftop_neq on 3", OP_IFTOP_NEQ, {Int(3)}, false, {Int(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Execute(Block(WithWord(c.opcode, 9), 12), c.stack), c.left);
    EXPECT_EQ(ip_offset, c.jumps ? 9 : 5);
  }
  EXPECT_EQ(Errors(), Strings{});

  // An iftop opcode on an empty stack reports underflow and falls through without jumping.
  for (uint8_t opcode : {OP_IFTOP_EQ, OP_IFTOP_NEQ}) {
    EXPECT_EQ(Execute(Block(WithWord(opcode, 9), 12)), Values{});
    EXPECT_EQ(ip_offset, 5) << "no jump on an empty stack";
    EXPECT_EQ(Errors(), Strings{"Stack underflow"});
  }
}

TEST_F(ControlTest, EndAndYields) {
  for (uint8_t opcode : {OP_END, OP_RETURN}) {
    Execute(opcode);
    EXPECT_EQ(frame.status, FrameStatus::kDone);
  }
  Execute(OP_BREAKHERE);
  EXPECT_EQ(frame.status, FrameStatus::kYield);

  struct Wait {
    Value k;
    FrameStatus status;
    int32_t wait_frames;
  };
  // A count of zero or below does not yield. A count k above zero yields and sets wait_frames to
  // k-1, so 3 gives 2: the yield itself uses up one of the k ticks.
  for (const Wait& w : {Wait{Int(0), FrameStatus::kContinue, 0}, Wait{Int(-3), FrameStatus::kContinue, 0},
                        Wait{Int(1), FrameStatus::kYield, 0}, Wait{Int(3), FrameStatus::kYield, 2}}) {
    SCOPED_TRACE(w.k.payload);
    EXPECT_EQ(Execute(OP_BREAKMANY, {w.k}), Values{});
    EXPECT_EQ(frame.status, w.status);
    EXPECT_EQ(thread.wait_frames, w.wait_frames);
  }
  EXPECT_EQ(Errors(), Strings{});
  // BREAKMANY type-checks its operand, so a FLOAT count is rejected.
  Execute(OP_BREAKMANY, {Float(2.0f)});
  EXPECT_EQ(Errors(), Strings{"Popped wrong type FLOAT, expected INT32"});
}

TEST_F(ControlTest, BreaktimeSetsTheWakeTime) {
  struct Case {
    uint32_t now;
    Value seconds;
    uint32_t wake;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The wake time is now plus seconds times 1000, truncated toward zero: 0.0019 gives 1.9 ms,
  // which becomes 1, so the result is 1001. A wake time before now, and a sum that passes the top
  // of uint32, both give 1 rather than a wrapped value. For example, 0xFFFFFF00 plus 1000 would
  // otherwise wrap to 744. NaN adds nothing. 1e30 is clamped to 2147483647 ms. The last case
  // pushes float bits under the INT32 tag and still reads them as 2.0 seconds.
  const std::vector<Case> cases = {
      {1000, Float(0.5f), 1500},
      {1000, Float(0.0019f), 1001},  // truncated toward zero
      {1000, Float(0.0f), 1000},
      {1000, Float(-0.25f), 1},       // before now: the next tick
      {1000, Float(-10.0f), 1},       // would wrap past 0 to a far future
      {0xFFFFFF00u, Float(1.0f), 1},  // the clock wraps
      {1000, Float(nan), 1000},
      {1000, Float(1e30f), 1000u + 2147483647u},
      {1000, Typed(INT32, FloatAsPayload(2.0f)), 3000},  // no type test
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    clock_ms = c.now;
    // The thread is reset for each case so that wake_time and wait_frames from the previous case
    // cannot carry over.
    thread = ScriptThread{};
    EXPECT_EQ(Execute(OP_BREAKTIME, {c.seconds}), Values{});
    EXPECT_EQ(thread.wake_time, c.wake);
    EXPECT_EQ(thread.wait_frames, 0);
    EXPECT_EQ(frame.status, FrameStatus::kYield);
  }
  EXPECT_EQ(Errors(), Strings{});
}

class ThreadYieldTest : public OpsTest {
 protected:
  // A static script that prints 1, runs `wait` (with its operand pushed
  // before it) and prints 2.
  void LoadWaiter(const std::string& push, const std::string& wait, const std::string& name = "Waiter") {
    // Each call assembles a new class. The name parameter lets each loop pass in the next test
    // load its own class instead of reusing one that is already loaded.
    Assemble(name, ".class " + name + "\n.method \"run()V\" static script\n  push_int8 1\n  debugprint\n  " + push +
                           "\n  " + wait + "\n  push_int8 2\n  debugprint\n  end\n.end\n");
  }
};

TEST_F(ThreadYieldTest, BreakmanyResumesInTheKthTick) {
  for (int k : {1, 3}) {
    SCOPED_TRACE(k);
    const std::string name = "Waiter" + std::to_string(k);
    LoadWaiter("push_int8 " + std::to_string(k), "breakmany", name);
    // Start runs the script up to its first yield, so only "1" is printed. It returns a nonzero
    // handle while the thread is still alive, and 0 once the thread has ended.
    ASSERT_NE(Start(name, "run()V"), 0);
    EXPECT_EQ(Output(), "1");
    for (int tick = 1; tick < k; ++tick) {
      Tick();
      EXPECT_EQ(Output(), "") << "tick " << tick;
    }
    Tick();
    EXPECT_EQ(Output(), "2");
  }
}

TEST_F(ThreadYieldTest, BreakmanyZeroDoesNotYield) {
  LoadWaiter("push_int8 0", "breakmany");
  EXPECT_EQ(Start("Waiter", "run()V"), 0) << "the thread ended in its first run";
  EXPECT_EQ(Output(), "12");
}

TEST_F(ThreadYieldTest, BreaktimeWaitsForTheClock) {
  LoadWaiter("push_float 0.5", "breaktime");
  clock_ms = 1000;
  ASSERT_NE(Start("Waiter", "run()V"), 0);
  EXPECT_EQ(Output(), "1");
  // At 1499 ms the thread is still asleep. It wakes on the tick where the clock equals the wake
  // time of 1500.
  clock_ms = 1499;
  Tick();
  EXPECT_EQ(Output(), "");
  clock_ms = 1500;
  Tick();
  EXPECT_EQ(Output(), "2");
}

TEST_F(ThreadYieldTest, NegativeBreaktimeResumesInTheNextTick) {
  LoadWaiter("push_float -3", "breaktime");
  clock_ms = 1000;
  ASSERT_NE(Start("Waiter", "run()V"), 0);
  EXPECT_EQ(Output(), "1");
  // A negative wait stores a wake time of 1, which is already in the past. The first tick resumes
  // the thread without the clock moving.
  Tick();
  EXPECT_EQ(Output(), "2");
}

TEST_F(ControlTest, DebugprintDescribesEachKind) {
  int32_t text = vm.arrays.CreateString("hi there");
  int32_t numbers = IntArray({1});
  struct Case {
    Value v;
    std::string printed;
  };
  // Strings print their text, and INT32, INT16 and NONE print as decimals. OBJECT and array tags
  // print a prefix and the handle, even a handle such as 5 that was never created. A FLOAT prints
  // as "(UNKNOWN)" followed by its raw bits as an integer: 1065353216 is the bit pattern of 1.0f.
  const std::vector<Case> cases = {
      {Typed(STRING_TYPE, text), "hi there"},
      {Int(-3), "-3"},
      {Typed(INT16, 7), "7"},
      {Typed(NONE, 0), "0"},
      {Typed(OBJECT, 3000001), "(OBJECT)3000001"},
      {Typed(INT32 | ARRAY_FLAG, numbers), FormatText("(ARRAY)%d", numbers)},
      {Typed(STRING_ARRAY_TYPE, 5), "(ARRAY)5"},
      {Float(1.0f), "(UNKNOWN)1065353216"},
      {Typed(ANY, 4), "(UNKNOWN)4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(Execute(OP_DEBUGPRINT, {c.v}), Values{});
    EXPECT_EQ(Output(), c.printed);
  }
  EXPECT_EQ(Errors(), Strings{});

  // A STRING handle of 0 is out of range and prints nothing. A handle to an int array passed as a
  // string is rejected by name.
  Execute(OP_DEBUGPRINT, {Typed(STRING_TYPE, 0)});
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(Errors(), Strings{OutOfRange(0)});
  Execute(OP_DEBUGPRINT, {Typed(STRING_TYPE, numbers)});
  EXPECT_EQ(Errors(), Strings{FormatText("Array %d is not a string", numbers)});
}

TEST_F(ControlTest, IllegalAndUnimplementedOpcodes) {
  // Byte 22 is not a defined opcode. The two *_ME opcodes are defined but report that they are
  // unimplemented.
  Execute(Bytes{22, OP_END});
  EXPECT_EQ(Errors(), Strings{"Illegal opcode"});
  for (uint8_t opcode : {OP_CALL_STATIC_ME, OP_START_STATIC_ME}) {
    Execute(opcode);
    EXPECT_EQ(Errors(), Strings{"Unimplemented opcode"});
  }
}

TEST_F(ControlTest, QuitHandsTheCodeToTheQuitRoutine) {
  std::vector<int> codes;
  Messages::Instance().quit_routine = [&codes](int code, const std::string&) { codes.push_back(code); };
  // QUIT pops only the top value and hands it to quit_routine as the code, so Int(1) stays on the
  // stack. The lambda captures codes by reference, so each call it receives shows up in the
  // vector.
  EXPECT_EQ(Execute(OP_QUIT, {Int(1), Int(3)}), Values{Int(1)});
  EXPECT_EQ(codes, std::vector<int>{3});
}

TEST_F(ControlTest, DebugAndAssertDoNothingWithoutADebugger) {
  int32_t message = vm.arrays.CreateString("boom");
  // With no debugger, DEBUG pops one value and ASSERT pops a message and a condition. Even a zero
  // condition produces no output, warning or error.
  EXPECT_EQ(Execute(OP_DEBUG, {Int(1), Int(2)}), Values{Int(1)});
  EXPECT_EQ(Execute(OP_ASSERT, {Int(1), Typed(STRING_TYPE, message), Int(0)}), Values{Int(1)});
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(sink.warnings.empty());
  EXPECT_EQ(Errors(), Strings{});
}

class DebuggerOpsTest : public OpsTest {
 protected:
  // The message pump returns true at once, so the controller never blocks on real events. Pointing
  // in.debugger at the controller is what routes the debug opcodes through it.
  void SetUp() override {
    OpsTest::SetUp();
    controller.Attach(&host);
    controller.set_message_pump([] { return true; });
    in.debugger = &controller;
  }
  // SetUp's steps are undone in reverse order before the base TearDown runs.
  void TearDown() override {
    in.debugger = nullptr;
    controller.Attach(nullptr);
    OpsTest::TearDown();
  }
  // host.printed is cleared after it is read, so each call returns only the lines printed since
  // the previous call.
  std::vector<std::string> HostTexts() {
    std::vector<std::string> texts;
    for (const testing::PrintedLine& line : host.printed) texts.push_back(line.text);
    host.printed.clear();
    return texts;
  }

  testing::FakeDebugHost host;
  DebugController controller;
};

// While the controller is not enabled, a zero condition prints "Assert: " and the message. With a
// message handle of 0 it warns "Assert break" instead. A nonzero condition adds nothing.
TEST_F(DebuggerOpsTest, AssertReportsAndBreaksOnZero) {
  int32_t message = vm.arrays.CreateString("boom");
  // Not enabled: the break returns at once, so the reports show.
  Execute(OP_ASSERT, {Typed(STRING_TYPE, message), Int(0)});
  EXPECT_EQ(Output(), "Assert: boom\n");
  Execute(OP_ASSERT, {Typed(STRING_TYPE, 0), Int(0)});
  EXPECT_EQ(sink.warnings, Strings{"Assert break"});
  Execute(OP_ASSERT, {Typed(STRING_TYPE, message), Int(1)});
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(sink.warnings.size(), 1u);
  EXPECT_EQ(Errors(), Strings{});

  // Enabled: the controller stops until a command resumes it.
  controller.set_enabled(true);
  // Once the controller is enabled, ASSERT on zero and DEBUG both enter the stop loop. The loop
  // reads "run" from host.input and resumes, which is why the queue ends up empty.
  host.input = {"run"};
  EXPECT_EQ(Execute(OP_ASSERT, {Typed(STRING_TYPE, message), Int(0)}), Values{});
  EXPECT_EQ(host.input.size(), 0u) << "the stop loop took the command";
  host.input = {"run"};
  EXPECT_EQ(Execute(OP_DEBUG, {Int(1)}), Values{});
  EXPECT_EQ(host.input.size(), 0u);
}

// With a debugger attached, each unimplemented opcode prints its name between question marks to
// the host even when tracing is off. It still reports its error as well.
TEST_F(DebuggerOpsTest, UnimplementedOpcodesTraceWithoutTheTraceFlag) {
  Execute(OP_CALL_STATIC_ME);
  Execute(OP_START_STATIC_ME);
  EXPECT_EQ(HostTexts(), (Strings{"?call_static_me?", "?start_static_me?"}));
  EXPECT_EQ(Errors(), (Strings{"Unimplemented opcode", "Unimplemented opcode"}));
}

TEST_F(ControlTest, ScriptsLoopAndBranch) {
  // Counts down from 3, printing each value, through a backward jump.
  FrameStatus status = RunMain("Loop", R"(
.class Loop
.method "main()V" static
  push_int8 3
top:
  iftop_neq done
  dup
  debugprint
  push_int8 1
  sub_int
  jump top
done:
  pop
  end
.end
)");
  EXPECT_EQ(status, FrameStatus::kDone);
  EXPECT_EQ(Output(), "321");
  EXPECT_EQ(Errors(), Strings{});
}

}  // namespace
}  // namespace vorlax::test
