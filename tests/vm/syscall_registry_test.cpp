// The native call registry and the syscall instructions that rewrite
// themselves to carry a handler's index.
#include "debug/fake_debug_host.h"
#include "ops_test_support.h"
#include "vm/native_call.h"

namespace vorlax::test {
namespace {

void PushOne(NativeCall& call) { call.PushInt(1); }
void PushTwo(NativeCall& call) { call.PushInt(2); }
// Adds the two integers on top of the stack.
void AddTwo(NativeCall& call) {
  // Pops b first because it is on top, so the sum keeps the push order.
  int32_t b = call.PopInt();
  int32_t a = call.PopInt();
  call.PushInt(a + b);
}

using SyscallRegistryTest = VmTest;

// A repeated id keeps the first handler and does not grow the registry.
TEST_F(SyscallRegistryTest, TheFirstRegistrationOfAnIdIsKept) {
  SyscallRegistry registry;
  registry.RegisterSyscall(500, PushOne);
  registry.RegisterSyscall(20, PushTwo);
  registry.RegisterSyscall(500, PushTwo);
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry.HandlerAt(registry.FindSyscall(500)), PushOne);
  EXPECT_EQ(registry.HandlerAt(registry.FindSyscall(20)), PushTwo);
  EXPECT_EQ(registry.IdAt(registry.FindSyscall(20)), 20);
  EXPECT_EQ(Errors(), Strings{});
}

// Unknown ids return -1 and report each one. Index 1 is already out of range because a single
// registration exists.
TEST_F(SyscallRegistryTest, UnknownIdsAndIndicesFindNothing) {
  SyscallRegistry registry;
  registry.RegisterSyscall(7, PushOne);
  EXPECT_EQ(registry.FindSyscall(8), -1);
  EXPECT_EQ(registry.FindSyscall(-7), -1);
  EXPECT_EQ(Errors(), (Strings{"Illegal syscall: 8\n", "Illegal syscall: -7\n"}));
  for (int32_t index : {-1, 1, 1000, std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(registry.HandlerAt(index), nullptr) << index;
    EXPECT_EQ(registry.IdAt(index), 0) << index;
  }
  EXPECT_FALSE(registry.IsRegistered(8));
  EXPECT_TRUE(registry.IsRegistered(7));
}

// --- The instructions.

class SyscallOpsTest : public OpsTest {
 protected:
  // The three 600xx ids get EmptySyscall, and 12345 adds the two integers on the stack.
  void SetUp() override {
    OpsTest::SetUp();
    for (SyscallId id : {60008, 60009, 60016}) in.syscalls.RegisterSyscall(id, EmptySyscall);
    in.syscalls.RegisterSyscall(12345, AddTwo);
  }
  // Reads the four-byte operand after the opcode byte with memcpy, which needs no alignment.
  int32_t Operand() const {
    int32_t word = 0;
    std::memcpy(&word, code().data() + 1, sizeof word);
    return word;
  }
};

// The first run calls the handler, advances past the five-byte instruction and rewrites it in
// place to the fast form, with the registry index as operand. The fast forms then call by that
// index.
TEST_F(SyscallOpsTest, TheFirstExecutionRewritesTheInstruction) {
  struct Case {
    uint8_t opcode;
    uint8_t fast;
  };
  for (const Case& c : {Case{OP_SYSCALL, OP_FAST_SYSCALL}, Case{OP_FSYSCALL, OP_FAST_FSYSCALL}}) {
    SCOPED_TRACE(static_cast<int>(c.opcode));
    EXPECT_EQ(Execute(WithWord(c.opcode, 12345), {Int(2), Int(3)}), Values{Int(5)});
    EXPECT_EQ(ip_offset, 5);
    EXPECT_EQ(code()[0], c.fast);
    EXPECT_EQ(Operand(), in.syscalls.FindSyscall(12345));
  }
  int32_t index = in.syscalls.FindSyscall(12345);
  for (uint8_t fast : {OP_FAST_SYSCALL, OP_FAST_FSYSCALL})
    EXPECT_EQ(Execute(WithWord(fast, index), {Int(4), Int(6)}), Values{Int(10)});
  EXPECT_EQ(Errors(), Strings{});
}

// An unknown id pops nothing and leaves both the opcode and the operand for the next execution.
TEST_F(SyscallOpsTest, AnUnknownIdIsReportedAndLeftAsItIs) {
  EXPECT_EQ(Execute(WithWord(OP_SYSCALL, 999), {Int(1)}), Values{Int(1)});
  EXPECT_EQ(Errors(), Strings{"Illegal syscall: 999\n"});
  EXPECT_EQ(code()[0], OP_SYSCALL);
  EXPECT_EQ(Operand(), 999);
  EXPECT_EQ(ip_offset, 5);
}

// Out-of-range indices are reported using the index itself, and the stack stays untouched.
TEST_F(SyscallOpsTest, FastFormsCheckTheirIndex) {
  for (int32_t index : {-1, 1000}) {
    EXPECT_EQ(Execute(WithWord(OP_FAST_SYSCALL, index), {Int(1)}), Values{Int(1)});
    EXPECT_EQ(Errors(), Strings{FormatText("Illegal syscall: %d\n", index)});
    EXPECT_EQ(ip_offset, 5);
  }
}

// Handlers that do nothing still cause the rewrite.
TEST_F(SyscallOpsTest, EmptyCallsLeaveTheStackAlone) {
  for (SyscallId id : {60008, 60009, 60016}) {
    EXPECT_EQ(Execute(WithWord(OP_SYSCALL, id), {Int(1), Int(2)}), (Values{Int(1), Int(2)})) << id;
    EXPECT_EQ(code()[0], OP_FAST_SYSCALL);
  }
  EXPECT_EQ(Errors(), Strings{});
}

// The counter 2 runs the loop body twice. The first pass traces the plain names, and the second
// traces the fast forms written by the first.
TEST_F(SyscallOpsTest, TheSecondExecutionTracesAsFastSyscall) {
  Assemble("Calls", R"(
.class Calls
.method "main()V" static
  push_int8 2
top:
  syscall 60008
  fsyscall 60009
  push_int8 1
  sub_int
  iftop_eq top
  pop
  end
.end
)");
  testing::FakeDebugHost host;
  DebugController controller;
  controller.Attach(&host);
  controller.set_message_pump([] { return true; });
  controller.set_enabled(true);
  controller.set_flags(DebugController::TRACE);
  in.debugger = &controller;
  EXPECT_EQ(Call("Calls", "main()V"), FrameStatus::kDone);
  in.debugger = nullptr;
  controller.Attach(nullptr);

  std::vector<std::string> calls;
  for (const testing::PrintedLine& line : host.printed)
    if (line.text.find("syscall") != std::string::npos) calls.push_back(line.text);
  EXPECT_EQ(calls, (Strings{"syscall", "fsyscall", "fast_syscall", "fast_fsyscall"}));
  EXPECT_EQ(Errors(), Strings{});
}

}  // namespace
}  // namespace vorlax::test
