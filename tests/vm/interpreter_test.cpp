// Frames and the run loop: activation, argument passing, the inline and heap
// slots, the guards on the code block, illegal opcodes and method names.
#include "interpreter_test_support.h"

namespace vorlax::test {
namespace {

class FrameTest : public InterpreterTest {};

// The opcode groups bind their handlers by hand; a forgotten one would show
// only when a script ran it. Every number the opcode list defines must have
// a handler other than the illegal-opcode one that fills the gaps.
TEST_F(FrameTest, EveryOpcodeOfTheListHasItsHandler) {
  ASSERT_FALSE(GetOpcodeInfo(255).defined);
  const OpExecute illegal = in.opcode_entry(255).execute;
  for (int op = 0; op < 256; ++op) {
    const OpcodeEntry& entry = in.opcode_entry(static_cast<uint8_t>(op));
    EXPECT_NE(entry.trace, nullptr) << op;
    if (GetOpcodeInfo(static_cast<uint8_t>(op)).defined)
      EXPECT_NE(entry.execute, illegal) << GetOpcodeInfo(static_cast<uint8_t>(op)).mnemonic << " has no handler";
    else
      EXPECT_EQ(entry.execute, illegal) << op;
  }
}

TEST_F(FrameTest, ArgumentsArePoppedLastFirstIntoTypedSlots) {
  Load("Args", R"(
.class Args
.method "take(IIF)V" static
  .locals INT32 a, INT32 b, FLOAT f, INT32 spare
  .args 3
  end
.end
)");
  int32_t handle = vm.classes.FindClass("Args");
  vm.stack.PushInt(11);
  vm.stack.PushFloat(2.5f);  // a FLOAT for the INT32 parameter b
  vm.stack.PushFloat(1.5f);
  CallFrame frame;
  ASSERT_TRUE(in.Activate(frame, handle, 0, CodeOf(handle, "take(IIF)V")));
  EXPECT_EQ(Errors(), Strings{"Can't convert from FLOAT to INT32"});
  EXPECT_TRUE(vm.stack.empty());
  ASSERT_EQ(frame.slot_count, 5);
  EXPECT_EQ(frame.locals[0].type, OBJECT);
  EXPECT_EQ(frame.locals[1].payload, 11);
  EXPECT_EQ(frame.locals[1].type, INT32);
  EXPECT_EQ(frame.locals[2].payload, 0);  // refused: stays 0
  EXPECT_EQ(frame.locals[3].type, FLOAT);
  EXPECT_EQ(PayloadAsFloat(frame.locals[3].payload), 1.5f);
  EXPECT_EQ(frame.locals[4].type, INT32);
  in.ReleaseFrame(frame);
}

std::string ClassWithLocals(const std::string& name, int count) {
  std::string source = ".class " + name + "\n.method \"run()V\" static\n  .locals INT32";
  for (int k = 1; k < count; ++k) source += ", INT32";
  return source + "\n  end\n.end\n";
}

TEST_F(FrameTest, FortyEightLocalsStayInsideTheFrame) {
  for (int count : {48, 49}) {
    SCOPED_TRACE(count);
    const std::string name = "Many" + std::to_string(count);
    int32_t handle = Load(name, ClassWithLocals(name, count));
    CallFrame frame;
    ASSERT_TRUE(in.Activate(frame, handle, 0, CodeOf(handle, "run()V")));
    EXPECT_EQ(frame.slot_count, count + 1);
    EXPECT_EQ(frame.heap_locals != nullptr, count == 49);
    in.ReleaseFrame(frame);
  }
}

TEST_F(FrameTest, ActivationRefusesCodeIndicesOutsideTheTable) {
  int32_t handle = Load("One", ".class One\n.method \"run()V\" static\n  end\n.end\n");
  for (int32_t code : {0, 2, -1}) {
    CallFrame frame;
    vm.stack.PushInt(5);
    EXPECT_FALSE(in.Activate(frame, handle, 0, code));
    EXPECT_EQ(Errors(), Strings{FormatText("Code index %d out of range (0..1)", code)});
    EXPECT_EQ(vm.stack.depth(), 1) << "nothing popped";
    vm.stack.Clear();
  }
}

TEST_F(FrameTest, RunningOffTheEndOfTheCodeEndsTheFrame) {
  // The method's last instruction is not an end: execution reaches the
  // padding behind the code block.
  FrameStatus status = RunMain("Off", ".class Off\n.method \"main()V\" static\n  nop\n  nop\n.end\n");
  EXPECT_EQ(status, FrameStatus::kDone);
  Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Code ptr ", 0), 0u) << errors[0];
}

TEST_F(FrameTest, AnIllegalOpcodeIsReportedAndSkipped) {
  FrameStatus status = RunMain("Bad", ".class Bad\n.method \"main()V\" static\n  .byte 22\n  end\n.end\n");
  EXPECT_EQ(status, FrameStatus::kDone);
  EXPECT_EQ(Errors(), Strings{"Illegal opcode"});
}

TEST_F(FrameTest, AnOperandAtTheEndOfTheBlockIsReadFromThePadding) {
  // push_int32 with only one of its four operand bytes inside the block.
  FrameStatus status = RunMain("Cut", ".class Cut\n.method \"main()V\" static\n  .byte 7, 1\n.end\n");
  EXPECT_EQ(status, FrameStatus::kDone);
  Strings errors = Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().rfind("Code ptr ", 0), 0u) << errors.back();
}

TEST_F(FrameTest, MethodNameComesFromTheClassOwnMethodEntries) {
  int32_t handle = Load("Named", R"(
.class Named
.method "first()V" static
  end
.end
.method "second(I)I" static
  .locals INT32
  .args 1
  end
.end
)");
  CallFrame frame;
  vm.stack.PushInt(1);
  ASSERT_TRUE(in.Activate(frame, handle, 0, CodeOf(handle, "second(I)I")));
  EXPECT_EQ(in.MethodName(frame), "second(I)I");
  frame.method_id = 7;
  EXPECT_EQ(in.MethodName(frame), "(unknown)");
}

TEST_F(FrameTest, CallStackWithoutAMethodSaysSo) {
  in.PrintCallStack();
  EXPECT_EQ(Output(), "No Current Method\n");
}

}  // namespace
}  // namespace vorlax::test
