/*
 * Tests DebugController against FakeDebugHost, which records host calls and printed lines and
 * answers each stop-loop wait by passing the next scripted word back to CommandText. Every fixture
 * test starts with a quit routine that throws QuitCalled, an enabled controller, a message pump
 * returning pump_result, and the fake attached with its "attach" call already cleared. A quit
 * therefore shows up as a caught QuitCalled, and a wait with no scripted word left throws
 * OutOfInput. TearDown resets the process-wide message state so no test sees another's routines.
 */
#include "debug/debug_controller.h"

#include <gtest/gtest.h>

#include "debug/fake_debug_host.h"

namespace vorlax {
namespace {

using testing::FakeDebugHost;
using testing::OutOfInput;
using testing::PrintedLine;
using testing::QuitCalled;

class DebugControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs first so that anything quitting during setup or the test throws instead of ending
    // the test program.
    testing::InstallThrowingQuitRoutine();
    controller.set_enabled(true);
    // The lambda reads pump_result when it is called, so a test can set it to false after SetUp
    // has run.
    controller.set_message_pump([this] { return pump_result; });
    controller.Attach(&host);
    // Attach recorded "attach"; clearing it lets each test expect only the calls it caused.
    host.calls.clear();
  }
  void TearDown() override { Messages::Instance().Reset(); }

  bool pump_result = true;
  // The host is declared before the controller, so the controller is destroyed first and can still
  // call Detach on a live host.
  FakeDebugHost host;
  DebugController controller;
};

// The flag set each word case starts from; a recognised word replaces the whole set, so "r" leaves
// 0 and drops IN_BREAK.
constexpr uint32_t kStopped = DebugController::IN_BREAK | DebugController::TRACE |
                              DebugController::WATCH_LINES | DebugController::STEP_LINE;

struct WordCase {
  const char* word;
  uint32_t flags_after;  // from kStopped
  bool quits;
  bool unknown;
};

TEST_F(DebugControllerTest, CommandWordsMatchTheirPatternsCaseSensitively) {
  using C = DebugController;
  const uint32_t step = C::TRACE | C::WATCH_LINES | C::STEP_LINE;
  const uint32_t trace = C::TRACE | C::WATCH_LINES | C::BREAK_FRAME;
  const uint32_t run = 0;
  const uint32_t frame = C::BREAK_FRAME;
  // Matching is case-sensitive on the first characters: s, t, T, r and f match alone or as a
  // word's start, and x, exit and quit words quit. A lone backtick means step, but two do not.
  // "S", "R", "e", "exi" and "qui" are unknown, and an empty word changes nothing and prints
  // nothing.
  const WordCase cases[] = {
      {"s", step, false, false},        {"sausage", step, false, false},
      {"step", step, false, false},     {"`", step, false, false},
      {"t", trace, false, false},       {"tomato", trace, false, false},
      {"T", trace, false, false},       {"TRACE", trace, false, false},
      {"r", run, false, false},         {"rerun", run, false, false},
      {"f", frame, false, false},       {"x", kStopped, true, false},
      {"exit", kStopped, true, false},  {"exitnow", kStopped, true, false},
      {"quit", kStopped, true, false},  {"quitting", kStopped, true, false},
      {"Step", kStopped, false, true},  {"S", kStopped, false, true},
      {"R", kStopped, false, true},     {"e", kStopped, false, true},
      {"exi", kStopped, false, true},   {"qui", kStopped, false, true},
      {"``", kStopped, false, true},    {"", kStopped, false, false},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.word);
    // The flags are reset every case because the previous word may have replaced them.
    controller.set_flags(kStopped);
    host.printed.clear();
    bool quit = false;
    try {
      // A quit word leaves through the thrown QuitCalled, so the flags must still equal kStopped.
      controller.CommandText(c.word);
    } catch (const QuitCalled& called) {
      quit = true;
      EXPECT_EQ(called.code, 0);
    }
    EXPECT_EQ(quit, c.quits);
    EXPECT_EQ(controller.flags(), c.flags_after);
    std::vector<PrintedLine> expected;
    if (c.unknown) expected.push_back({kColourPlain, "Unknown debug command\n"});
    EXPECT_EQ(host.printed, expected);
  }
}

struct NumberCase {
  int number;
  uint32_t before;
  uint32_t after;
  std::vector<std::string> host_calls;
};

TEST_F(DebugControllerTest, CommandNumbersChangeFlagsAndTellTheHost) {
  using C = DebugController;
  const uint32_t all = C::TRACE | C::BREAK_NEXT | C::BREAK_FRAME | C::WATCH_LINES |
                       C::STEP_LINE | C::IN_BREAK | C::GC_LOG | C::STEP_OVER;
  const std::vector<std::string> resumed = {"position -1 -1", "resumed"};
  // Only cases 2 and 4, which start with IN_BREAK set among all flags, expect the host to get
  // "position -1 -1" then "resumed". Case 3 also clears IN_BREAK, yet expects no host calls. The
  // numbers 0, 8 and -1 leave flags and host untouched.
  const NumberCase cases[] = {
      {1, 0, C::BREAK_NEXT, {}},
      {2, all, C::BREAK_NEXT | C::GC_LOG | C::STEP_OVER, resumed},
      {3, C::IN_BREAK | C::STEP_LINE | C::TRACE, C::TRACE | C::BREAK_FRAME, {}},
      {4, all, C::BREAK_NEXT | C::BREAK_FRAME | C::GC_LOG | C::STEP_OVER, resumed},
      {5, C::IN_BREAK | C::WATCH_LINES, C::WATCH_LINES | C::STEP_LINE, {}},
      {7, C::IN_BREAK | C::STEP_LINE, C::STEP_OVER, {}},
      {0, all, all, {}},
      {8, all, all, {}},
      {-1, all, all, {}},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.number);
    controller.set_flags(c.before);
    host.calls.clear();
    controller.CommandNumber(c.number);
    EXPECT_EQ(controller.flags(), c.after);
    EXPECT_EQ(host.calls, c.host_calls);
  }
}

TEST_F(DebugControllerTest, QuitCommandCallsTheQuitRoutineWithZero) {
  try {
    controller.CommandNumber(DebugController::kQuit);
    FAIL() << "quit returned";
  } catch (const QuitCalled& called) {
    EXPECT_EQ(called.code, 0);
  }
}

TEST_F(DebugControllerTest, StopReportsPositionSetsFlagsAndWaitsForACommand) {
  // The pair is class handle then line, reported as "position 2000003 42".
  controller.set_position_source([] { return std::pair<int32_t, int32_t>{2000003, 42}; });
  controller.set_flags(DebugController::TRACE | DebugController::BREAK_NEXT |
                       DebugController::GC_LOG);
  host.input = {"nonsense", "s"};

  // Stop drops TRACE and BREAK_NEXT, keeps GC_LOG, and sets IN_BREAK and WATCH_LINES before
  // waiting. The unknown word leaves the flags as they were, so both waits record the same set.
  // Then "s" ends the loop.
  controller.Stop();

  const uint32_t stopped =
      DebugController::WATCH_LINES | DebugController::IN_BREAK | DebugController::GC_LOG;
  EXPECT_EQ(host.flags_at_wait, (std::vector<uint32_t>{stopped, stopped}));
  EXPECT_EQ(controller.flags(), DebugController::WATCH_LINES | DebugController::STEP_LINE |
                                    DebugController::GC_LOG);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"position 2000003 42", "stopped"}));
}

TEST_F(DebugControllerTest, StopDoesNothingWhenDisabled) {
  // When disabled, Stop leaves the flags and host alone, and Position returns 0 without telling
  // the host.
  controller.set_enabled(false);
  controller.set_flags(DebugController::BREAK_NEXT);
  controller.Stop();
  EXPECT_EQ(controller.flags(), DebugController::BREAK_NEXT);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(controller.Position(1, 2), 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(DebugControllerTest, StopWithoutPositionSourceReportsNoPosition) {
  host.input = {"r"};
  // With no position source the position is reported as -1 -1, both on stopping and on resuming
  // after "r".
  controller.Stop();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"position -1 -1", "stopped", "position -1 -1",
                                                  "resumed"}));
  EXPECT_EQ(controller.flags(), 0u);
}

TEST_F(DebugControllerTest, QuitMessageWhileStoppedCallsTheQuitRoutine) {
  host.input = {"no-such-command"};
  // A false pump result is handled as a quit message and calls the quit routine with 0, even
  // though a scripted word is waiting.
  pump_result = false;
  try {
    controller.Stop();
    FAIL() << "stop returned";
  } catch (const QuitCalled& called) {
    EXPECT_EQ(called.code, 0);
  }
}

TEST_F(DebugControllerTest, ErrorNeverLetsTheScriptContinue) {
  // Error prints its "Error: " line and refuses each of r, s and f with the same line. Only "quit"
  // leaves, and IN_BREAK is still set afterwards.
  host.input = {"r", "s", "f", "quit"};
  try {
    controller.Error("Array index out of bounds");
    FAIL() << "error returned";
  } catch (const QuitCalled& called) {
    EXPECT_EQ(called.code, 0);
  }
  const PrintedLine again{kColourError, "Can't continue after an error\n"};
  EXPECT_EQ(host.printed, (std::vector<PrintedLine>{
                              {kColourError, "Error: Array index out of bounds\n"},
                              again,
                              again,
                              again,
                          }));
  EXPECT_NE(controller.flags() & DebugController::IN_BREAK, 0u);
}

TEST_F(DebugControllerTest, ErrorStopsEvenWhenDisabled) {
  controller.set_enabled(false);
  host.input = {"r"};
  // Error stops even when disabled: "r" is refused, and the next wait finds no input and throws
  // OutOfInput.
  EXPECT_THROW(controller.Error("bad"), OutOfInput);
  ASSERT_EQ(host.printed.size(), 2u);
  EXPECT_EQ(host.printed[1].text, "Can't continue after an error\n");
}

// Without the fixture there is no host: Error and Warning return without stopping, and Position
// returns 1.
TEST(DebugControllerNoHostTest, ErrorWithoutFrontEndReturns) {
  testing::InstallThrowingQuitRoutine();
  DebugController controller;
  controller.set_enabled(true);
  controller.Error("dropped");
  controller.Warning("dropped");
  EXPECT_EQ(controller.flags(), 0u);
  EXPECT_EQ(controller.Position(3, 4), 1);
  // Reset by hand here, since this plain test has no TearDown.
  Messages::Instance().Reset();
}

TEST_F(DebugControllerTest, PrintsCarryTheirColoursAndPrefixes) {
  // Warnings get a "Warning: " prefix. SilentPrint reaches no host, and Print takes its text
  // literally, with no formatting.
  controller.Warning("Missing asset 12");
  controller.ColouredPrint(0x123456, "%s=%d\n", "x", 5);
  controller.PlainPrint("plain %d\n", 7);
  controller.TracePrint("trace\n");
  controller.SilentPrint("silent %s\n", "text");
  controller.Print(99, "%d not a format\n");
  EXPECT_EQ(host.printed, (std::vector<PrintedLine>{
                              {kColourWarning, "Warning: Missing asset 12\n"},
                              {0x123456, "x=5\n"},
                              {kColourPlain, "plain 7\n"},
                              {kColourTrace, "trace\n"},
                              {99, "%d not a format\n"},
                          }));
}

TEST_F(DebugControllerTest, PrintsAreCutAt1023Characters) {
  std::string long_text(2000, 'a');
  // The 2000-character text reaches the host cut to its first 1023 characters.
  controller.PlainPrint("%s", long_text.c_str());
  ASSERT_EQ(host.printed.size(), 1u);
  EXPECT_EQ(host.printed[0].text, std::string(1023, 'a'));
}

TEST_F(DebugControllerTest, AttachDetachesTheOldHostFirst) {
  FakeDebugHost second;
  // The old host is detached before the new one is attached; attaching nullptr then detaches the
  // second.
  controller.Attach(&second);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"detach"}));
  EXPECT_EQ(host.attached, nullptr);
  EXPECT_EQ(second.calls, (std::vector<std::string>{"attach"}));
  EXPECT_EQ(second.attached, &controller);
  EXPECT_EQ(controller.host(), &second);
  controller.Attach(nullptr);
  EXPECT_EQ(second.calls.back(), "detach");
}

TEST_F(DebugControllerTest, PollTurnsTheAsynchronousRequestIntoBreakNext) {
  EXPECT_EQ(controller.Poll(), 0);
  EXPECT_EQ(controller.flags(), 0u);
  // Poll turns a pending request into BREAK_NEXT only when enabled, and then clears the request.
  // When disabled, the request stays pending and the flags stay 0.
  controller.RequestBreak();
  EXPECT_EQ(controller.Poll(), 0);
  EXPECT_EQ(controller.flags(), DebugController::BREAK_NEXT);
  EXPECT_FALSE(controller.break_requested());

  controller.set_flags(0);
  controller.set_enabled(false);
  controller.RequestBreak();
  EXPECT_EQ(controller.Poll(), 0);
  EXPECT_EQ(controller.flags(), 0u);
  EXPECT_TRUE(controller.break_requested());
}

TEST_F(DebugControllerTest, PollQuitsOnAQuitMessage) {
  pump_result = false;
  EXPECT_THROW(controller.Poll(), QuitCalled);
}

TEST_F(DebugControllerTest, FrameAndPagesAreForwarded) {
  controller.Frame();
  controller.RegisterPage("assets", "Show Assets", 0, nullptr);
  // A null title shows as "(none)" in the fake's record.
  controller.RegisterPage("home", nullptr, 1, nullptr);
  controller.set_enabled(false);
  // This Frame call comes after disabling, so it is not forwarded and the list ends with the
  // pages.
  controller.Frame();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"frame", "page assets Show Assets 0",
                                                  "page home (none) 1"}));
}

TEST_F(DebugControllerTest, DestroyingTheControllerDetachesTheHost) {
  FakeDebugHost other;
  {
    DebugController temporary;
    temporary.Attach(&other);
  }
  EXPECT_EQ(other.attached, nullptr);
  EXPECT_EQ(other.calls.back(), "detach");
}

}  // namespace
}  // namespace vorlax
