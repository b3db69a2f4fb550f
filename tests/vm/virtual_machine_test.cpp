// Booting the machine: the boot class, the parameter list, the descriptors it
// falls back on, unboot and shutdown.
#include "vm/virtual_machine.h"

#include <optional>
#include <string>

#include "class_table_test_support.h"
#include "debug/debug_controller.h"

namespace vorlax::test {
namespace {

// A boot script that prints how many parameters it got and each of them
// between brackets, then yields once.
constexpr char kPrintingMain[] = R"(
.class Main
.method "boot(C[[)V" static script
  .locals CHAR[][] words, INT32 i
  .args 1
  push_local words
  col_size
  itos
  debugprint
  push_int8 1
  pop_local i
next:
  push_local i
  push_local words
  col_size
  gt_int
  if_eq done
  push_string "["
  debugprint
  push_local i
  push_local_idx words
  debugprint
  push_string "]"
  debugprint
  push_local i
  push_int8 1
  add_int
  pop_local i
  jump next
done:
  breakhere
  end
.end
)";

// Each test starts with a machine initialised without a debugger. Classes are looked up through
// the fixture's assets, so whatever Assemble produces can be booted.
class VirtualMachineTest : public ClassFileTest {
 protected:
  void SetUp() override {
    ClassFileTest::SetUp();
    machine.state.classes.assets = &assets_;
    machine.InitVM(nullptr);
  }

  // Concatenates every debugprint since the last call and clears the record, so each call returns
  // only new output.
  std::string Output() {
    std::string text;
    for (const std::string& line : sink.prints) text += line;
    sink.prints.clear();
    return text;
  }

  VirtualMachine machine;
};

TEST_F(VirtualMachineTest, WithoutANameTheClassMainIsBooted) {
  Assemble("Main", kPrintingMain);
  // With no class name, BootVM falls back to Main. It returns the boot thread's handle and leaves
  // no operand on the stack.
  int32_t thread = machine.BootVM(std::nullopt, std::nullopt);
  EXPECT_EQ(thread, 5000001);
  EXPECT_EQ(machine.boot_class_name(), "Main");
  // Without a parameter text the list is there, and empty.
  EXPECT_EQ(Output(), "0");
  EXPECT_EQ(machine.state.stack.depth(), 0);
  EXPECT_FALSE(machine.interpreter.threads.ScheduleFrame());
  EXPECT_EQ(Errors(), Strings{});
}

// Separator bytes at the start, at the end, or repeated produce no empty words. Text without a
// separator is one word, with its spaces kept.
TEST_F(VirtualMachineTest, TheParameterTextIsSplitAtSeparatorBytes) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"one\xFFtwo\xFFthree", "3[one][two][three]"},
      {"\xFFone\xFF\xFFtwo\xFF", "2[one][two]"},
      {"", "0"},
      {"\xFF\xFF", "0"},
      {"with blank", "1[with blank]"},
  };
  Assemble("Main", kPrintingMain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    machine.BootVM("Main", std::string_view(c.text));
    EXPECT_EQ(Output(), c.printed);
    // Between cases the scheduler runs one frame, because each boot script stops at breakhere
    // before its end.
    machine.interpreter.threads.ScheduleFrame();
  }
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(VirtualMachineTest, SplitParametersDropsEmptyWords) {
  EXPECT_EQ(VirtualMachine::SplitParameters("\xFF" "a\xFF\xFF" "b"), (Strings{"a", "b"}));
  EXPECT_EQ(VirtualMachine::SplitParameters(""), Strings{});
}

TEST_F(VirtualMachineTest, ABootWithoutParametersIsTheFallbackAndLeavesTheStackEmpty) {
  Assemble("Main", R"(
.class Main
.method "boot()V" static script
  push_string "plain"
  debugprint
  end
.end
)");
  // When there is no boot(C[[)V, boot()V is started instead, the parameter text is ignored and 0
  // is returned.
  EXPECT_EQ(machine.BootVM("Main", "a\xFF" "b"), 0);
  EXPECT_EQ(Output(), "plain");
  EXPECT_EQ(machine.state.stack.depth(), 0);
  EXPECT_EQ(Errors(), Strings{});
}

// The boot script is searched for through the .parent chain, so Main boots with the script it
// inherits from Base.
TEST_F(VirtualMachineTest, TheBootScriptMayComeFromAnAncestor) {
  Assemble("Base", R"(
.class Base
.method "boot()V" static script
  push_string "base"
  debugprint
  end
.end
)");
  Assemble("Main", R"(
.class Main
.parent Base
)");
  EXPECT_EQ(machine.BootVM("Main", std::nullopt), 0);
  EXPECT_EQ(Output(), "base");
}

// A class that exists but has no boot script gives -1 and no message.
TEST_F(VirtualMachineTest, NoBootScriptGivesMinusOneSilently) {
  Assemble("Main", R"(
.class Main
.method "other()V" static script
  end
.end
)");
  EXPECT_EQ(machine.BootVM("Main", std::nullopt), -1);
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_EQ(machine.state.stack.depth(), 0);
}

// The class is sought once for each boot descriptor tried (with and without parameters), so each
// of its two messages appears twice.
TEST_F(VirtualMachineTest, AMissingBootClassIsReportedForEachDescriptor) {
  EXPECT_EQ(machine.BootVM("Gone", std::nullopt), -1);
  EXPECT_EQ(Errors(), (Strings{"Class file Gone does not exist", "Can't find class Gone",
                               "Class file Gone does not exist", "Can't find class Gone"}));
  EXPECT_EQ(machine.state.stack.depth(), 0);
}

// The parameter list pushed for the call must be removed again when the dispatch checks refuse the
// start. The return value is still 0.
TEST_F(VirtualMachineTest, ARefusedBootScriptDoesNotLeaveTheListOnTheStack) {
  // Not static: the start is refused by the dispatch checks.
  Assemble("Main", R"(
.class Main
.method "boot(C[[)V" script
  .locals CHAR[][] words
  .args 1
  end
.end
)");
  EXPECT_EQ(machine.BootVM("Main", std::nullopt), 0);
  std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Static start of object script", 0), 0u) << errors[0];
  EXPECT_EQ(machine.state.stack.depth(), 0);
}

constexpr char kUnbootingMain[] = R"(
.class Main
.method "boot()V" static script
  end
.end
.method "unboot()V" static script
  push_string "unboot"
  debugprint
  end
.end
)";

// InitVM with a debugger turns on debug mode. UnbootVM clears the debugger's flags before it runs
// the unboot script.
TEST_F(VirtualMachineTest, UnbootRunsTheUnbootScriptWithTheDebuggerFlagsCleared) {
  Assemble("Main", kUnbootingMain);
  DebugController debugger;
  machine.InitVM(&debugger);
  EXPECT_TRUE(machine.state.debug_mode);
  machine.BootVM("Main", std::nullopt);
  debugger.set_flags(DebugController::TRACE | DebugController::BREAK_FRAME);
  EXPECT_EQ(machine.UnbootVM(), 0);
  EXPECT_EQ(Output(), "unboot");
  EXPECT_EQ(debugger.flags(), 0u);
  // Re-initialises the machine without a debugger, because the fixture's machine outlives the
  // local DebugController.
  machine.InitVM(nullptr);
}

// Before any boot, unboot runs nothing and returns 0. With the error flag set after a boot, it
// returns 1 and also runs nothing.
TEST_F(VirtualMachineTest, NoUnbootAfterAScriptErrorOrBeforeBoot) {
  Assemble("Main", kUnbootingMain);
  EXPECT_EQ(machine.UnbootVM(), 0);
  machine.BootVM("Main", std::nullopt);
  Messages::Instance().error_flag = true;
  EXPECT_EQ(machine.UnbootVM(), 1);
  EXPECT_EQ(Output(), "");
}

// After shutdown no boot class is remembered, so unboot has nothing to run and returns 0.
TEST_F(VirtualMachineTest, ShutdownForgetsTheBootClass) {
  Assemble("Main", kUnbootingMain);
  machine.BootVM("Main", std::nullopt);
  machine.ShutdownVM();
  EXPECT_EQ(machine.boot_class_name(), "");
  EXPECT_EQ(machine.UnbootVM(), 0);
  EXPECT_EQ(Output(), "");
}

// A missing class gives -1, with the same two messages that booting reports for each descriptor.
TEST_F(VirtualMachineTest, StartStaticByNameReportsAMissingClass) {
  EXPECT_EQ(machine.StartStaticByName("Nowhere", "boot()V"), -1);
  EXPECT_EQ(Errors(), (Strings{"Class file Nowhere does not exist", "Can't find class Nowhere"}));
}

}  // namespace
}  // namespace vorlax::test
