/*
 * Tests the debug controller's console front-end, with an in-memory FakeConsole supplying the
 * write, flush and line-reading callbacks. The checks cover exact output text and flush counts,
 * ANSI colour wrapping by Decorate, and reading commands while stopped. Quitting is observed
 * through an installed quit routine that throws QuitCalled, which QuitCode catches to read the
 * exit code. TearDown detaches the host and resets the Messages singleton, whose error flag one
 * test sets.
 */
#include "debug/console_host.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "debug/debug_controller.h"
#include "debug/fake_debug_host.h"

namespace vorlax {
namespace {

using testing::QuitCalled;

// Standard output and input of a console front-end, kept in memory.
struct FakeConsole {
  std::string output;
  int flushes = 0;
  std::deque<std::string> lines;

  ConsoleStreams Streams(bool colour = false) {
    ConsoleStreams streams;
    streams.write = [this](std::string_view text) { output += text; };
    streams.flush = [this] { ++flushes; };
    // Returns false once the queued lines run out, which the host sees as end of input.
    streams.read_line = [this](std::string& line) {
      if (lines.empty()) return false;
      line = lines.front();
      lines.pop_front();
      return true;
    };
    streams.colour = colour;
    return streams;
  }
};

class ConsoleHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::InstallThrowingQuitRoutine();
    host = std::make_unique<ConsoleHost>(console.Streams());
    controller.set_enabled(true);
    controller.set_message_pump([] { return true; });
    controller.Attach(host.get());
  }
  void TearDown() override {
    controller.Attach(nullptr);
    Messages::Instance().Reset();
  }

  // Returns the code carried by QuitCalled. If the action returns normally, the test fails and -1
  // comes back.
  int QuitCode(const std::function<void()>& action) {
    try {
      action();
    } catch (const QuitCalled& called) {
      return called.code;
    }
    ADD_FAILURE() << "did not quit";
    return -1;
  }

  FakeConsole console;
  std::unique_ptr<ConsoleHost> host;
  DebugController controller;
};

// Four print calls give four flushes, one each. Warning adds its prefix and a line end, and %%
// prints one percent sign.
TEST_F(ConsoleHostTest, WritesEveryTextExactlyAndFlushes) {
  controller.PlainPrint("Hello %s\n", "world");
  controller.ColouredPrint(0x00FF00, "no line end");
  controller.Warning("careful");
  controller.TracePrint("%d%%\n", 50);
  EXPECT_EQ(console.output, "Hello world\nno line endWarning: careful\n50%\n");
  EXPECT_EQ(console.flushes, 4);
}

// The colour reads as 0xBBGGRR: 200 is red 200, 0x008080 gives 128;128;0 and 0x640000 gives blue
// 100. The reset code goes before a trailing line end. Black, colour switched off, or empty text
// leave the text unchanged.
TEST(ConsoleHostDecorateTest, ColoursOnlyWhenAskedAndNeverBlack) {
  struct Case {
    uint32_t colour;
    const char* text;
    bool use_colour;
    const char* expected;
  };
  const Case cases[] = {
      {200, "Error: x\n", true, "\x1b[38;2;200;0;0mError: x\x1b[0m\n"},
      {0x008080, "Warning", true, "\x1b[38;2;128;128;0mWarning\x1b[0m"},
      {0x640000, "t\n", true, "\x1b[38;2;0;0;100mt\x1b[0m\n"},
      {0, "plain\n", true, "plain\n"},
      {200, "Error: x\n", false, "Error: x\n"},
      {200, "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConsoleHost::Decorate(c.colour, c.text, c.use_colour), c.expected);
  }
}

// The blank line prints nothing and " bogus " is trimmed and rejected. "sausage" is accepted,
// leaving the break with line stepping set, so no further line is read.
TEST_F(ConsoleHostTest, StoppedReadsOneWordALineUntilACommandResumes) {
  console.lines = {"", "  bogus ", "\tsausage  "};
  controller.Stop();
  EXPECT_EQ(controller.flags() & DebugController::IN_BREAK, 0u);
  EXPECT_NE(controller.flags() & DebugController::STEP_LINE, 0u);
  EXPECT_EQ(console.output, "Unknown debug command\n");
  EXPECT_TRUE(console.lines.empty());
}

TEST_F(ConsoleHostTest, EndOfInputWhileStoppedQuitsWithZero) {
  EXPECT_EQ(QuitCode([&] { controller.Stop(); }), 0);
}

// With the error flag set, both "r" and "step" are refused with the same message, and the
// following end of input quits with 1 instead of 0.
TEST_F(ConsoleHostTest, ErrorKeepsStoppingAndEndOfInputQuitsWithOne) {
  console.lines = {"r", "step"};
  Messages::Instance().error_flag = true;
  EXPECT_EQ(QuitCode([&] { controller.Error("Null object"); }), 1);
  EXPECT_EQ(console.output,
            "Error: Null object\n"
            "Can't continue after an error\n"
            "Can't continue after an error\n");
}

TEST_F(ConsoleHostTest, QuitWordQuitsWithZero) {
  console.lines = {"exit"};
  EXPECT_EQ(QuitCode([&] { controller.Stop(); }), 0);
}

}  // namespace
}  // namespace vorlax
