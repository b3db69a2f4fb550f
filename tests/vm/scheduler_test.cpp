// Script threads: handles, the frame tick's order and waits, stopping,
// suspending and redirecting, the collector's walk and the dumps.
#include <string>
#include <vector>

#include "debug/debug_controller.h"
#include "interpreter_test_support.h"

namespace vorlax::test {
namespace {

// Printed above and below the banner that names a thread when it runs under trace, so expected
// output is built from it.
constexpr char kDashes[] = "---------------------------------------\n";

// Scripts that print a letter each time they run.
constexpr char kThreads[] = R"(
.class Main
.method "ends()V" static script
  push_string "e"
  debugprint
  end
.end

.method "loopA()V" static script
a:
  push_string "A"
  debugprint
  breakhere
  jump a
.end

.method "loopB()V" static script
b:
  push_string "B"
  debugprint
  breakhere
  jump b
.end

.method "ordered5()V" static script
  push_int8 5
  setthreadorder
  breakhere
  push_string "5"
  debugprint
  end
.end

.method "ordered0()V" static script
  push_int8 0
  setthreadorder
  breakhere
  push_string "0"
  debugprint
  end
.end

.method "later5()V" static script
  push_int8 5
  setthreadorder
  breakhere
  push_string "L"
  debugprint
  end
.end

.method "many()V" static script
  breakhere
  push_string "x"
  debugprint
  push_int8 3
  breakmany
  push_string "y"
  debugprint
  end
.end

.method "leaves()V" static script
l:
  push_int8 1
  breakhere
  jump l
.end

.method "stopsId77()V" static script
  breakhere
  push_int8 77
  stop
  end
.end

.method "id77()V" static script
  push_int8 77
  setthreadid
x:
  breakhere
  jump x
.end

.method "handler()V" static script
  push_int8 0
  define_goto stopped
h:
  breakhere
  jump h
stopped:
  push_string "stopped"
  debugprint
  end
.end
)";

// Each test gets class Main assembled from kThreads in SetUp, so it can start any of those scripts
// by descriptor alone.
class SchedulerTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    Assemble("Main", kThreads);
  }
  // Runs the script at once up to its first breakhere and returns the new handle, or 0 when the
  // script ends before yielding.
  int32_t Start(const std::string& descriptor) { return InterpreterTest::Start("Main", descriptor); }
  // Throws rather than returning a null reference, so a test fails with the handle in the message.
  // A stopped thread stays findable until a tick removes it.
  ScriptThread& Thread(int32_t handle) {
    ScriptThread* thread = in.threads.FindThread(handle);
    if (!thread) throw std::runtime_error("no thread " + std::to_string(handle));
    return *thread;
  }
};

// Trace prints the banner each time the thread runs, not only when it starts, so the tick repeats
// the start's whole output. Output() returns only what was printed since its previous call.
TEST_F(SchedulerTest, FirstThreadGetsTheFirstHandleAndItsBannerUnderTrace) {
  DebugController debugger;
  debugger.set_flags(DebugController::TRACE);
  in.debugger = &debugger;
  int32_t handle = Start("loopA()V");
  EXPECT_EQ(handle, 5000001);
  EXPECT_EQ(Thread(handle).id, 5000001);
  EXPECT_EQ(Output(), std::string(kDashes) + "Thread 1 id 5000001\n" + kDashes + "A");
  // Tick reports true while threads remain after it, and false once none are left.
  EXPECT_TRUE(Tick());
  EXPECT_EQ(Output(), std::string(kDashes) + "Thread 1 id 5000001\n" + kDashes + "A");
  in.debugger = nullptr;
}

// The first handle, 5000001, is consumed by the script that ends at once, so the next thread gets
// 5000002.
TEST_F(SchedulerTest, AScriptEndingAtOnceLeavesNoThread) {
  EXPECT_EQ(Start("ends()V"), 0);
  EXPECT_EQ(Output(), "e");
  EXPECT_EQ(in.threads.thread_count(), 0);
  EXPECT_EQ(in.threads.head(), nullptr);
  EXPECT_FALSE(Tick());
  // The handle was used all the same.
  EXPECT_EQ(Start("loopA()V"), 5000002);
}

TEST_F(SchedulerTest, ThreadsRunOncePerTickInListOrder) {
  int32_t a = Start("loopA()V");
  Start("loopB()V");
  EXPECT_EQ(Output(), "AB");
  EXPECT_TRUE(Tick());
  EXPECT_EQ(Output(), "AB");
  // A thread started during a tick first runs in the next one.
  in.threads.StopThreads(a, 0);
  // The stopped thread does not run, and this tick removes it from the list, leaving only B.
  EXPECT_TRUE(Tick());
  EXPECT_EQ(Output(), "B");
  EXPECT_EQ(in.threads.thread_count(), 1);
}

// After a tick, the threads run in ascending order value: 0 before both 5s. The two 5s keep the
// order in which they were started.
TEST_F(SchedulerTest, EqualOrdersKeepTheirCreationOrder) {
  Start("ordered5()V");
  Start("ordered0()V");
  Start("later5()V");
  // All three end in this tick.
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Output(), "05L");
}

// Start runs "many" up to its first breakhere. Tick 1 prints x and reaches breakmany 3, ticks 2
// and 3 skip it, and tick 4 prints y and ends it.
TEST_F(SchedulerTest, BreakmanyThreeRunsAgainThreeTicksLater) {
  Start("many()V");
  std::vector<std::string> printed;
  for (int tick = 1; tick <= 5; ++tick) {
    Tick();
    printed.push_back(Output());
  }
  EXPECT_EQ(printed, (Strings{"x", "", "", "y", ""}));
}

// In tick 1, stopsId77 runs first and stops the thread whose id is 77. The waiter runs in that
// same tick only when the target precedes it in the list; otherwise it first runs in tick 2.
TEST_F(SchedulerTest, AWaitEndsInTheSameTickWhenTheStoppedThreadStandsBeforeTheWaiter) {
  struct Case {
    bool target_first;
    Strings printed;
  };
  const Case cases[] = {{true, {"A", "A"}}, {false, {"", "A"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target_first);
    Start("stopsId77()V");
    int32_t target = 0;
    int32_t waiter = 0;
    if (c.target_first) {
      target = Start("id77()V");
      waiter = Start("loopA()V");
    } else {
      waiter = Start("loopA()V");
      target = Start("id77()V");
    }
    // Discards what the three starts printed.
    Output();
    Thread(waiter).wait_thread = target;
    Strings printed;
    for (int tick = 0; tick < 2; ++tick) {
      Tick();
      printed.push_back(Output());
    }
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(in.threads.FindThread(target), nullptr);
    // Stopping the waiter and ticking empties the list, so the second case starts from no threads.
    // ASSERT ends the loop if it does not.
    in.threads.StopThreads(waiter, 0);
    Tick();
    ASSERT_EQ(in.threads.thread_count(), 0);
  }
}

// Suspension freezes the countdown at 2. After resuming, two ticks use it up silently and the
// third runs A.
TEST_F(SchedulerTest, SuspendingKeepsTheWaitFramesUntilResumed) {
  int32_t handle = Start("loopA()V");
  Output();
  Thread(handle).wait_frames = 2;
  in.threads.SuspendThreads(handle, 0, true);
  for (int tick = 0; tick < 3; ++tick) Tick();
  EXPECT_EQ(Thread(handle).wait_frames, 2);
  in.threads.SuspendThreads(-1, 0, false);
  Tick();
  Tick();
  EXPECT_EQ(Output(), "");
  Tick();
  EXPECT_EQ(Output(), "A");
}

// The first argument selects threads by id, and each id here equals its handle. Selector -2 takes
// every thread except the caller named by the second argument. The flag chooses suspend or resume.
TEST_F(SchedulerTest, SuspendSelectsByIdAndMinusTwoSparesTheCaller) {
  int32_t a = Start("loopA()V");
  int32_t b = Start("loopB()V");
  in.threads.SuspendThreads(-2, a, true);
  EXPECT_FALSE(Thread(a).suspended);
  EXPECT_TRUE(Thread(b).suspended);
  in.threads.SuspendThreads(a, 0, true);
  EXPECT_TRUE(Thread(a).suspended);
  in.threads.SuspendThreads(b, 0, false);
  EXPECT_TRUE(Thread(a).suspended);
  EXPECT_FALSE(Thread(b).suspended);
}

// CodeOf also yields the owning class. The handler script registers goto target 0 at its "stopped"
// label, so stopping the object's threads runs that handler at once. Later stops and kills print
// nothing more.
TEST_F(SchedulerTest, StoppingAnObjectsThreadRunsItsStopHandlerOnce) {
  int32_t main = vm.classes.FindOrLoadClass("Main", true);
  int32_t object = vm.object_store.CreateObject(main);
  ASSERT_NE(object, 0);
  int32_t owner = 0;
  int32_t code = CodeOf(main, "handler()V", &owner);
  int32_t handle = in.StartThread(owner, object, code);
  ASSERT_NE(handle, 0);
  in.threads.StopThreads(object, 0);
  EXPECT_EQ(Output(), "stopped");
  EXPECT_EQ(Thread(handle).state, ThreadState::kDead);
  in.threads.StopThreads(object, 0);
  in.threads.KillThreadsOf(object, 0);
  EXPECT_EQ(Output(), "");
  EXPECT_FALSE(Tick());
  EXPECT_EQ(in.threads.thread_count(), 0);
  EXPECT_EQ(Errors(), Strings{});
}

// The second argument is the caller's id, and threads carrying it are spared. KillThreadsOf also
// spares the handle given as its third argument.
TEST_F(SchedulerTest, StopsSpareThreadsWhoseIdIsTheCallers) {
  int32_t a = Start("loopA()V");
  int32_t b = Start("loopB()V");
  // A thread stopping its own handle (its id) is spared.
  in.threads.StopThreads(a, a);
  EXPECT_EQ(Thread(a).state, ThreadState::kRunning);
  in.threads.StopThreads(b, a);
  EXPECT_EQ(Thread(b).state, ThreadState::kDead);
  int32_t object = vm.object_store.CreateObject(vm.classes.FindClass("Main"));
  int32_t code = CodeOf(vm.classes.FindClass("Main"), "loopA()V");
  int32_t c = in.StartThread(vm.classes.FindClass("Main"), object, code);
  int32_t d = in.StartThread(vm.classes.FindClass("Main"), object, code);
  in.threads.KillThreadsOf(object, 0, c);
  EXPECT_EQ(Thread(c).state, ThreadState::kRunning);
  EXPECT_EQ(Thread(d).state, ThreadState::kDead);
}

// Checked in both modes; in both, the tick leaves the stack empty.
TEST_F(SchedulerTest, AValueLeftAtAYieldIsWarnedAboutInDebugModeAndCleared) {
  for (bool debug : {true, false}) {
    SCOPED_TRACE(debug);
    vm.debug_mode = debug;
    sink.warnings.clear();
    int32_t leaves = Start("leaves()V");
    int32_t other = Start("loopB()V");
    Tick();
    // Before each thread of the tick the stack held a Value left behind.
    EXPECT_EQ(sink.warnings, debug ? Strings(2, "Stack not empty between threads") : Strings{});
    EXPECT_EQ(in.stack.depth(), 0);
    // Both threads are stopped and reaped so the next mode starts with no threads.
    in.threads.StopThreads(leaves, 0);
    in.threads.StopThreads(other, 0);
    Tick();
    Output();
  }
}

// Handles run from 5000001 to 6999999. Past the end, one overflow is reported and the handle
// search restarts at the bottom of the range, skipping 5000001 while it is in use. Once it is
// freed, it is reused with no new report.
TEST_F(SchedulerTest, HandlesPastTheRangeAreReportedAndRecycled) {
  int32_t first = Start("loopA()V");
  EXPECT_EQ(first, 5000001);
  in.threads.set_last_handle(6999998);
  EXPECT_EQ(Start("loopA()V"), 6999999);
  EXPECT_EQ(Errors(), Strings{});
  int32_t recycled = Start("loopA()V");
  EXPECT_EQ(Errors(), Strings{"Thread handle 7000000 overflow (5000000..6999999)"});
  EXPECT_EQ(recycled, 5000002);
  EXPECT_EQ(Thread(recycled).id, 5000002);
  in.threads.StopThreads(first, 0);
  Tick();
  EXPECT_EQ(Start("loopA()V"), 5000001);
  EXPECT_EQ(Errors().size(), 1u);
}

// Both calls refuse -1 and 8, each with its own message, and store nothing.
TEST_F(SchedulerTest, JumpTargetsOutsideZeroToSevenAreRefused) {
  int32_t handle = Start("loopA()V");
  ScriptThread& thread = Thread(handle);
  for (int32_t t : {-1, 8}) {
    in.threads.DefineJumpTarget(thread, t, 12);
    in.threads.JumpThreads(0, t);
  }
  EXPECT_EQ(Errors(), (Strings{"define goto -1 out of range (1...7)", "thread goto -1 out of range (1...7)",
                               "define goto 8 out of range (1...7)", "thread goto 8 out of range (1...7)"}));
  // Slot 7 is accepted and takes the given address, 0 here.
  in.threads.DefineJumpTarget(thread, 7, 0);
  EXPECT_EQ(thread.jump_targets[7], 0);
}

// Selector 0 reaches a here. A jump zeroes the frame and time waits and moves the bottom frame's
// pc to the defined target.
TEST_F(SchedulerTest, JumpThreadsSendsThreadsWithATargetAndClearsTheirWaits) {
  int32_t a = Start("loopA()V");
  int32_t b = Start("loopB()V");
  Output();
  // Send a to the start of loopB's body.
  const int32_t target = Thread(b).bottom.pc;
  in.threads.DefineJumpTarget(Thread(a), 3, target);
  Thread(a).wait_frames = 5;
  Thread(a).wake_time = 99999;
  in.threads.JumpThreads(0, 3);
  EXPECT_EQ(Thread(a).wait_frames, 0);
  EXPECT_EQ(Thread(a).wake_time, 0u);
  EXPECT_EQ(Thread(a).bottom.pc, target);
  // Only threads with that id move.
  in.threads.DefineJumpTarget(Thread(b), 3, 1);
  // b has slot 3 defined too, but id a selects only a, so b's pc stays put.
  in.threads.JumpThreads(a, 3);
  EXPECT_EQ(Thread(b).bottom.pc, target);
}

TEST_F(SchedulerTest, LocalsOfYieldedThreadsSurviveACollection) {
  Assemble("Keeper", R"(
.class Keeper
.method "keep()V" static script
  .locals INT32[] kept
  push_int8 3
  push_local kept
  dim
  pop_local kept
k:
  breakhere
  jump k
.end
)");
  int32_t handle = InterpreterTest::Start("Keeper", "keep()V");
  ASSERT_NE(handle, 0);
  // Reads the handle held in the slot of local "kept" in the yielded thread's bottom frame.
  int32_t kept = Thread(handle).bottom.locals[1].payload;
  ASSERT_TRUE(vm.arrays.IsLiveArray(kept));
  // The collector walks the frames of yielded threads, so the array survives while the thread
  // lives. After the thread is stopped and reaped, nothing holds the array and it is freed.
  vm.collector.CollectGarbage();
  EXPECT_TRUE(vm.arrays.IsLiveArray(kept));
  in.threads.StopThreads(handle, 0);
  Tick();
  vm.collector.CollectGarbage();
  EXPECT_FALSE(vm.arrays.IsLiveArray(kept));
}

// Each line shows handle and id, then two-digit order and wait frames. A suspended thread's state
// appears in parentheses.
TEST_F(SchedulerTest, DumpThreadsWritesOneLinePerThread) {
  int32_t handle = Start("loopA()V");
  Thread(handle).order = 3;
  Thread(handle).wait_frames = 2;
  in.threads.SuspendThreads(handle, 0, true);
  Start("loopB()V");
  Output();
  in.threads.DumpThreads(false);
  EXPECT_EQ(Output(),
            "5000001 (5000001): 03 02 0.00 0 (SUSPEND) Main:loopA()V \n"
            "5000002 (5000002): 00 00 0.00 0 RUNNING Main:loopB()V \n");
}

// With BREAK_FRAME, each tick prints its break line and counts even with no threads.
TEST_F(SchedulerTest, TheTickCountsAndBreaksBeforeTheFrameUnderTheDebugger) {
  DebugController debugger;
  debugger.set_flags(DebugController::BREAK_FRAME);
  in.debugger = &debugger;
  Tick();
  Tick();
  EXPECT_EQ(in.threads.tick_number(), 2u);
  EXPECT_EQ(Output(), "Break before frame 1\nBreak before frame 2\n");
  in.debugger = nullptr;
}

}  // namespace
}  // namespace vorlax::test
