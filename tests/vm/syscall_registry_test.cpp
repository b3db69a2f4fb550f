// The native call registry, its library groups and the syscall instructions
// that rewrite themselves to carry a handler's index.
#include "debug/fake_debug_host.h"
#include "ops_test_support.h"
#include "vm/syscall_groups.h"

namespace vorlax::test {
namespace {

void PushOne(Interpreter& in) { in.stack.PushInt(1); }
void PushTwo(Interpreter& in) { in.stack.PushInt(2); }
// Adds the two integers on top of the stack.
void AddTwo(Interpreter& in) {
  int32_t b = in.stack.PopInt();
  int32_t a = in.stack.PopInt();
  in.stack.PushInt(a + b);
}

using SyscallRegistryTest = VmTest;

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

TEST_F(SyscallRegistryTest, WithoutLibrariesOnlyTheEmptyIdsAreRegistered) {
  SyscallRegistry registry;
  RegisterAllSyscalls(registry);
  std::vector<SyscallId> ids;
  for (size_t k = 0; k < registry.size(); ++k) ids.push_back(registry.IdAt(static_cast<int32_t>(k)));
  EXPECT_EQ(ids, (std::vector<SyscallId>{60008, 60009, 60016, 120004, 180002, 180003, 180004, 180005, 180006}));
  for (SyscallId id : ids) EXPECT_EQ(registry.HandlerAt(registry.FindSyscall(id)), EmptySyscall) << id;
}

// Each library registers the first id of its block.
template <SyscallId kFirst>
void RegisterMarker(SyscallRegistry& registry) {
  registry.RegisterSyscall(kFirst, PushOne);
}
// A library that tries to replace one of the empty ids.
void RegisterSystemMarker(SyscallRegistry& registry) {
  registry.RegisterSyscall(60000, PushOne);
  registry.RegisterSyscall(60008, PushTwo);
}

TEST_F(SyscallRegistryTest, GroupsRegisterInTheirFixedOrder) {
  SyscallLibraries libraries;
  libraries.files = RegisterMarker<20000>;
  libraries.system_prefs = RegisterSystemMarker;
  libraries.user_debug = RegisterMarker<120000>;
  libraries.strings = RegisterMarker<140000>;
  libraries.time = RegisterMarker<150000>;
  libraries.assets = RegisterMarker<160000>;
  libraries.maths = RegisterMarker<110000>;
  libraries.sprites = RegisterMarker<30000>;
  libraries.input = RegisterMarker<40000>;
  libraries.window = RegisterMarker<90000>;
  libraries.drawing = RegisterMarker<100000>;
  libraries.sound = RegisterMarker<80000>;
  libraries.tile_maps = RegisterMarker<180000>;
  SyscallRegistry registry;
  RegisterAllSyscalls(registry, libraries);

  std::vector<SyscallId> firsts;
  for (size_t k = 0; k < registry.size(); ++k) {
    SyscallId id = registry.IdAt(static_cast<int32_t>(k));
    if (id % 10000 == 0) firsts.push_back(id);
  }
  EXPECT_EQ(firsts, (std::vector<SyscallId>{20000, 60000, 120000, 140000, 150000, 160000, 110000, 30000, 40000,
                                            90000, 100000, 80000, 180000}));
  EXPECT_EQ(registry.size(), 13u + 9u);
  EXPECT_EQ(registry.HandlerAt(registry.FindSyscall(60008)), EmptySyscall) << "the empty id stays empty";
}

// --- The instructions.

class SyscallOpsTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    RegisterAllSyscalls(in.syscalls);
    in.syscalls.RegisterSyscall(12345, AddTwo);
  }
  int32_t Operand() const {
    int32_t word = 0;
    std::memcpy(&word, code().data() + 1, sizeof word);
    return word;
  }
};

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

TEST_F(SyscallOpsTest, AnUnknownIdIsReportedAndLeftAsItIs) {
  EXPECT_EQ(Execute(WithWord(OP_SYSCALL, 999), {Int(1)}), Values{Int(1)});
  EXPECT_EQ(Errors(), Strings{"Illegal syscall: 999\n"});
  EXPECT_EQ(code()[0], OP_SYSCALL);
  EXPECT_EQ(Operand(), 999);
  EXPECT_EQ(ip_offset, 5);
}

TEST_F(SyscallOpsTest, FastFormsCheckTheirIndex) {
  for (int32_t index : {-1, 1000}) {
    EXPECT_EQ(Execute(WithWord(OP_FAST_SYSCALL, index), {Int(1)}), Values{Int(1)});
    EXPECT_EQ(Errors(), Strings{FormatText("Illegal syscall: %d\n", index)});
    EXPECT_EQ(ip_offset, 5);
  }
}

TEST_F(SyscallOpsTest, EmptyCallsLeaveTheStackAlone) {
  for (SyscallId id : {60008, 60009, 60016, 120004, 180002, 180006}) {
    EXPECT_EQ(Execute(WithWord(OP_SYSCALL, id), {Int(1), Int(2)}), (Values{Int(1), Int(2)})) << id;
    EXPECT_EQ(code()[0], OP_FAST_SYSCALL);
  }
  EXPECT_EQ(Errors(), Strings{});
}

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
  EXPECT_EQ(Call("Calls", "main()V"), STATUS_DONE);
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
