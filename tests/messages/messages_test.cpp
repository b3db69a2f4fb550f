/*
 * Checks how the process-wide Messages singleton routes warnings, coloured logs, dump lines and
 * fatal errors. SetUp resets it and replaces its message-box, quit and process-exit hooks with
 * lambdas that append to events, so no fatal path ends the test run. TearDown resets it again.
 * Each test either attaches FakeSink as the debugger sink or leaves the sink null, then compares
 * sink lines and events in the order they arrived. The singleton's fields (sink, error_flag,
 * core_dump, shutting_down and the hooks) are the only state the tests share.
 */
#include "messages/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/temp_folder.h"

namespace vorlax {
namespace {

// Records every message the debugger would receive.
class FakeSink : public MessageSink {
 public:
  // Each kind gets its own prefix, so one vector of lines records both the order and the route of
  // every message.
  void Error(const std::string& text) override { lines.push_back("error " + text); }
  void Warning(const std::string& text) override { lines.push_back("warning " + text); }
  // std::to_string writes the colour in decimal, so the expected lines build it the same way
  // instead of writing it as text.
  void Print(uint32_t colour, const std::string& text) override {
    lines.push_back(std::to_string(colour) + " " + text);
  }
  std::vector<std::string> lines;
};

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages& messages = Messages::Instance();
    messages.Reset();
    // These three hooks capture this, which is why TearDown has to reset the singleton before the
    // fixture is destroyed.
    messages.show_message_box = [this](const std::string& caption, const std::string& text) {
      events.push_back("box " + caption + ": " + text);
    };
    messages.quit_routine = [this](int code, const std::string& confirmation) {
      events.push_back("quit " + std::to_string(code) + " '" + confirmation + "'");
    };
    messages.exit_process = [this](int code) { events.push_back("exit " + std::to_string(code)); };
  }
  // Without this reset, the next test would reach lambdas that point into a destroyed fixture, and
  // a sink left attached would point to a dead FakeSink.
  void TearDown() override { Messages::Instance().Reset(); }

  // The five calls run in the same order as the expected list in
  // LogsGoToTheDebuggerInTheirColours. Plain and dump lines carry colour 0 there.
  void LogEverything() {
    Warning("low on %s", "memory");
    LogColoured(0x123456, "coloured %d\n", 1);
    LogLoading("loading %s\n", "Main.zcl");
    LogPlain("plain %s\n", "log");
    DumpLine("dump %d\n", 2);
  }

  FakeSink sink;
  std::vector<std::string> events;
};

// With no sink, nothing is observable: no box, no quit and no error flag, since none of these
// calls is fatal.
TEST_F(MessagesTest, WithoutADebuggerLogsAndWarningsProduceNothing) {
  LogEverything();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_FALSE(Messages::Instance().error_flag);
}

TEST_F(MessagesTest, LogsGoToTheDebuggerInTheirColours) {
  Messages::Instance().sink = &sink;
  LogEverything();
  EXPECT_EQ(sink.lines, (std::vector<std::string>{
                            "warning low on memory",
                            std::to_string(0x123456) + " coloured 1\n",
                            std::to_string(0x800080) + " loading Main.zcl\n",
                            "0 plain log\n",
                            "0 dump 2\n",
                        }));
  EXPECT_TRUE(events.empty());
}

// A 5000-character argument arrives as exactly 1023 characters, both through a log and through a
// warning.
TEST_F(MessagesTest, TextsAreCutAt1023Characters) {
  Messages::Instance().sink = &sink;
  std::string long_text(5000, 'x');
  LogPlain("%s", long_text.c_str());
  Warning("%s", long_text.c_str());
  ASSERT_EQ(sink.lines.size(), 2u);
  EXPECT_EQ(sink.lines[0], "0 " + std::string(1023, 'x'));
  EXPECT_EQ(sink.lines[1], "warning " + std::string(1023, 'x'));
}

// No sink is attached here, so the text reaches only dump_line_target.
TEST_F(MessagesTest, DumpLineAppendsToTheDumpThenLogs) {
  std::vector<std::string> dump;
  Messages::Instance().dump_line_target = [&](const std::string& text) { dump.push_back(text); };
  DumpLine("Value %d\n", 12);
  EXPECT_EQ(dump, (std::vector<std::string>{"Value 12\n"}));
  EXPECT_TRUE(sink.lines.empty());
}

// When a debugger sink is present, the fatal error only sets error_flag and reaches Error. No box
// is shown and the quit routine is not called.
TEST_F(MessagesTest, FatalErrorWithADebuggerGoesToItsErrorOnly) {
  Messages::Instance().sink = &sink;
  FatalError("Bad opcode %d", 255);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"error Bad opcode 255"}));
  EXPECT_TRUE(Messages::Instance().error_flag);
  EXPECT_TRUE(events.empty());
}

// With no sink, the caption defaults to "System Error" and the quit routine gets code 1 and an
// empty confirmation text.
TEST_F(MessagesTest, FatalErrorWithoutADebuggerShowsABoxAndQuitsWithOne) {
  FatalError("Class %s not found", "Main");
  EXPECT_EQ(events, (std::vector<std::string>{"box System Error: Class Main not found", "quit 1 ''"}));
  EXPECT_TRUE(Messages::Instance().error_flag);
}

// FatalReport takes the same box-and-quit path as FatalError but does not set error_flag.
TEST_F(MessagesTest, FatalReportLeavesTheErrorFlagAlone) {
  FatalReport("Preload timed out");
  EXPECT_EQ(events, (std::vector<std::string>{"box System Error: Preload timed out", "quit 1 ''"}));
  EXPECT_FALSE(Messages::Instance().error_flag);
}

// The hook sees no file at dump_file, so the old dump is removed before write_core_dump runs. The
// dump also comes before the box.
TEST_F(MessagesTest, CoreDumpReplacesTheOldFileBeforeTheBox) {
  testing::TempFolder folder;
  std::string dump_file = folder / "TBCoreDump.txt";
  folder.Write("TBCoreDump.txt", "old dump");
  Messages& messages = Messages::Instance();
  messages.core_dump = true;
  messages.core_dump_file = dump_file;
  messages.write_core_dump = [&](const std::string& text) {
    events.push_back(std::string("dump ") + (std::filesystem::exists(dump_file) ? "over old" : "fresh") +
                     ": " + text);
  };
  FatalError("boom");
  EXPECT_EQ(events, (std::vector<std::string>{"dump fresh: boom", "box System Error: boom", "quit 1 ''"}));
}

// Reset leaves core_dump off, so the hook never runs and the old file keeps its text.
TEST_F(MessagesTest, NoCoreDumpUnlessTheFlagIsSet) {
  testing::TempFolder folder;
  folder.Write("TBCoreDump.txt", "old dump");
  Messages& messages = Messages::Instance();
  messages.core_dump_file = folder / "TBCoreDump.txt";
  messages.write_core_dump = [&](const std::string&) { events.push_back("dump"); };
  FatalError("boom");
  EXPECT_EQ(events, (std::vector<std::string>{"box System Error: boom", "quit 1 ''"}));
  EXPECT_EQ(folder.Read("TBCoreDump.txt"), "old dump");
}

// During shutdown a fatal error goes straight to exit_process(1). The attached sink, the box and
// the quit routine are all skipped.
TEST_F(MessagesTest, FatalErrorDuringTeardownEndsAtOnce) {
  Messages& messages = Messages::Instance();
  messages.sink = &sink;
  messages.shutting_down = true;
  FatalError("late");
  EXPECT_EQ(events, (std::vector<std::string>{"exit 1"}));
  EXPECT_TRUE(sink.lines.empty());
}

// leave_full_screen runs before each box. A null caption falls back to "System Error".
TEST_F(MessagesTest, SystemMessageBoxLeavesFullScreenFirst) {
  Messages::Instance().leave_full_screen = [this] { events.push_back("windowed"); };
  SystemMessageBox("Sound", "%d channels", 8);
  SystemMessageBox(nullptr, "plain");
  EXPECT_EQ(events, (std::vector<std::string>{"windowed", "box Sound: 8 channels", "windowed",
                                              "box System Error: plain"}));
}

// Text with conversion specifiers, passed as an argument, comes out literally in both a log and a
// fatal error.
TEST_F(MessagesTest, TextFromOutsideIsNeverAFormat) {
  Messages::Instance().sink = &sink;
  const char* script_text = "%s%n%d";
  LogPlain("%s", script_text);
  FatalError("%s", script_text);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"0 %s%n%d", "error %s%n%d"}));
}

// With no quit routine, the quit code goes to exit_process unchanged.
TEST_F(MessagesTest, QuitWithoutARoutineEndsTheProcess) {
  Messages::Instance().quit_routine = nullptr;
  CallQuitRoutine(3);
  EXPECT_EQ(events, (std::vector<std::string>{"exit 3"}));
}

}  // namespace
}  // namespace vorlax
