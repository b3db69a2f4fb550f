// Thread instructions over the real scheduler, and the regular-expression
// instructions.
#include "ops_test_support.h"

namespace vorlax::test {
namespace {

// Adds a string helper and a way to read a class's own statics after scripts have run.
class ThreadOpsTest : public OpsTest {
 protected:
  Value Str(const std::string& text) { return Typed(STRING_TYPE, vm.arrays.CreateString(text)); }
  // The value of a static the class defines itself.
  int32_t StaticValue(const char* class_name, const char* name) {
    // The static is reached through the class's reference table: FindStaticRef gives a ref, whose
    // dataI is the slot in statics; at() throws on a bad index.
    ClassRecord& record = Class(vm.classes.FindClass(class_name));
    int32_t entry = vm.classes.FindStaticRef(record, name);
    return record.statics.at(static_cast<size_t>(record.refs.at(static_cast<size_t>(entry)).dataI)).payload;
  }
};

TEST_F(ThreadOpsTest, CurrentThreadHandleAndId) {
  // setthreadid tags the running thread with 42, threadid of -1 reads the current thread's id
  // back, and thread pushes the current handle, 4999999 here.
  EXPECT_EQ(RunMain("Ids", R"(
.class Ids
.method "main()V" static
  push_int8 42
  setthreadid
  push_int32 -1
  threadid
  thread
  end
.end
)"),
            FrameStatus::kDone);
  EXPECT_EQ(StackValues(), (Values{Int(42), Int(4999999)}));
  EXPECT_EQ(Errors(), Strings{});

  struct Case {
    int32_t handle;
    const char* error;
  };
  // Every case pushes 0; only the in-range handle with no thread behind it does so without a
  // message.
  const Case cases[] = {
      {5000000, "Thread handle 5000000 out of range (5000000..6999999)"},
      {7000000, "Thread handle 7000000 out of range (5000000..6999999)"},
      {0, "Thread handle 0 out of range (5000000..6999999)"},
      {5000001, nullptr},  // in range, no such thread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    EXPECT_EQ(Execute(OP_THREADID, {Int(c.handle)}), Values{Int(0)});
    EXPECT_EQ(Errors(), c.error ? Strings{c.error} : Strings{});
  }
}

// loop adds one to ticks on every tick; tagged sets its id from the argument and yields three
// times; quitter stops itself before it can store 99.
const char kWorkers[] = R"(
.class Workers
.static INT32 ticks = 0
.method "loop()V" static script
top:
  push_static ticks
  push_int8 1
  add_int
  pop_static ticks
  breakhere
  jump top
.end
.method "tagged(I)V" static script
  .locals INT32 id
  .args 1
  push_local id
  setthreadid
  breakhere
  breakhere
  breakhere
  end
.end
.method "quitter()V" static script
  stop_me
  push_int8 99
  pop_static ticks
  end
.end
)";

TEST_F(ThreadOpsTest, ThreadIdsCountsAndStops) {
  Assemble("Workers", kWorkers);
  vm.stack.PushInt(7);
  int32_t a = Start("Workers", "tagged(I)V");
  vm.stack.PushInt(7);
  int32_t b = Start("Workers", "tagged(I)V");
  vm.stack.PushInt(8);
  int32_t c = Start("Workers", "tagged(I)V");
  // Handles are given out in start order from 5000001; two of the threads share id 7.
  ASSERT_EQ((Ints{a, b, c}), (Ints{5000001, 5000002, 5000003}));
  EXPECT_EQ(Execute(OP_THREADID, {Int(b)}), Values{Int(7)});
  // RUNNING counts the threads carrying an id: two for 7, none for 9.
  EXPECT_EQ(Execute(OP_RUNNING, {Int(7)}), Values{Int(2)});
  EXPECT_EQ(Execute(OP_RUNNING, {Int(9)}), Values{Int(0)});

  // stop by id; then by handle.
  EXPECT_EQ(Execute(OP_STOP, {Int(7)}), Values{});
  Tick();
  EXPECT_EQ(in.threads.thread_count(), 1);
  EXPECT_EQ(Execute(OP_STOP, {Int(c)}), Values{});
  Tick();
  EXPECT_EQ(in.threads.thread_count(), 0);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ThreadOpsTest, StopMeEndsTheThreadAtOnce) {
  Assemble("Workers", kWorkers);
  // Start returns 0 because the thread ended during its first run.
  EXPECT_EQ(Start("Workers", "quitter()V"), 0);
  EXPECT_EQ(in.threads.thread_count(), 0);
  EXPECT_EQ(StaticValue("Workers", "ticks"), 0) << "nothing after stop_me ran";
}

TEST_F(ThreadOpsTest, OrderIsSetAndTheListResorted) {
  Assemble("Order", R"(
.class Order
.method "named(II)V" static script
  .locals INT32 order, INT32 tag
  .args 2
  push_local order
  setthreadorder
top:
  push_local tag
  debugprint
  breakhere
  jump top
.end
)");
  // The tag is order * 10 plus the thread count before the start, giving 50, 1 and 52; the first
  // runs print in start order, "50152", and after the list is sorted by order the next tick prints
  // 1 first, "15052", with the two order-5 threads keeping their start order.
  for (int32_t order : {5, 0, 5}) {
    vm.stack.PushInt(order);
    vm.stack.PushInt(order * 10 + static_cast<int32_t>(in.threads.thread_count()));
    Start("Order", "named(II)V");
  }
  EXPECT_EQ(Output(), "50152");
  EXPECT_EQ(in.threads.FindThread(5000001)->order, 5);
  Tick();
  EXPECT_EQ(Output(), "15052");
}

// -2 suspends every other thread; -1 suspends the caller as well.
TEST_F(ThreadOpsTest, SuspendSparesTheCallerOnlyForMinusTwo) {
  Assemble("Workers", kWorkers);
  Assemble("Boss", R"(
.class Boss
.static INT32 runs = 0
.method "run(I)V" static script
  .locals INT32 k
  .args 1
top:
  push_static runs
  push_int8 1
  add_int
  pop_static runs
  push_local k
  thread_suspend
  breakhere
  jump top
.end
)");
  auto statics = [this](const char* name) { return StaticValue(name, name[0] == 'W' ? "ticks" : "runs"); };
  Start("Workers", "loop()V");
  vm.stack.PushInt(-2);
  int32_t boss = Start("Boss", "run(I)V");
  // The start ran boss once and suspended the worker after its one tick; two more ticks bring runs
  // to 3 while ticks stays at 1.
  Tick();
  Tick();
  EXPECT_EQ(statics("Workers"), 1) << "the worker is suspended";
  EXPECT_EQ(statics("Boss"), 3) << "the caller runs on";

  // Resume everything; a boss with -1 suspends itself too.
  EXPECT_EQ(Execute(OP_THREAD_RESUME, {Int(-1)}), Values{});
  Execute(OP_STOP, {Int(boss)});
  vm.stack.PushInt(-1);
  Start("Boss", "run(I)V");
  EXPECT_EQ(statics("Boss"), 4) << "the tick that suspended it ends normally";
  Tick();
  Tick();
  EXPECT_EQ(statics("Boss"), 4);
  EXPECT_EQ(statics("Workers"), 1);

  // Resumed, both run once more; the boss suspends everything again.
  Execute(OP_THREAD_RESUME, {Int(-1)});
  // After the resume, each thread runs once before the boss suspends everything again.
  Tick();
  Tick();
  EXPECT_EQ(statics("Boss"), 5);
  EXPECT_EQ(statics("Workers"), 2);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ThreadOpsTest, JumpTargetsAreDefinedAndUsed) {
  // run sets target 1 to away and target 2 to nowhere, then idles; clear sets target 1 and then
  // resets it with distance 0.
  Assemble("Jumper", R"(
.class Jumper
.method "run()V" static script
  push_int8 1
  define_goto away
  push_int8 2
  define_goto nowhere
idle:
  breakhere
  jump idle
away:
  push_string "away"
  debugprint
  breakhere
  jump idle
nowhere:
  end
.end
.method "clear()V" static script
  push_int8 1
  define_goto later
  push_int8 1
  define_goto 0
later:
  breakhere
  breakhere
  end
.end
)");
  int32_t jumper = Start("Jumper", "run()V");
  ASSERT_NE(jumper, 0);
  ScriptThread& record = *in.threads.FindThread(jumper);
  EXPECT_NE(record.jump_targets[1], 0);
  EXPECT_NE(record.jump_targets[2], 0);
  // Set so the test can show that OP_GOTOTHREAD clears a pending wait.
  record.wait_frames = 5;
  // Send every thread (id 0) to target 1: the wait is cleared too.
  EXPECT_EQ(Execute(OP_GOTOTHREAD, {Int(0), Int(1)}), Values{});
  EXPECT_EQ(record.wait_frames, 0);
  Tick();
  // The next tick runs from away and prints once; after that the thread loops at idle and prints
  // nothing.
  EXPECT_EQ(Output(), "away");
  Tick();
  EXPECT_EQ(Output(), "");

  // A distance of 0 clears the target.
  int32_t clearing = Start("Jumper", "clear()V");
  EXPECT_EQ(in.threads.FindThread(clearing)->jump_targets[1], 0);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ThreadOpsTest, JumpTargetNumbersOutOfRange) {
  // Valid target numbers are 1 to 7; 8 and -1 are refused, and none of the fixture thread's
  // targets change.
  Execute(WithWord(OP_DEFINE_GOTO, 5), {Int(8)});
  EXPECT_EQ(Errors(), Strings{"define goto 8 out of range (1...7)"});
  Execute(WithWord(OP_DEFINE_GOTO, 5), {Int(-1)});
  EXPECT_EQ(Errors(), Strings{"define goto -1 out of range (1...7)"});
  EXPECT_EQ(Execute(OP_GOTOTHREAD, {Int(0), Int(8)}), Values{});
  EXPECT_EQ(Errors(), Strings{"thread goto 8 out of range (1...7)"});
  for (int32_t target : thread.jump_targets) EXPECT_EQ(target, 0);

  // A target outside the code of the thread's bottom frame is refused (the
  // fixture's thread has no bottom frame code at all).
  Execute(WithWord(OP_DEFINE_GOTO, 1000), {Int(3)});
  Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Code ptr ", 0), 0u) << errors[0];
  EXPECT_EQ(thread.jump_targets[3], 0);
}

TEST_F(ThreadOpsTest, RegEqMatchesWholeStrings) {
  struct Case {
    Value subject;
    Value pattern;
    int32_t result;
    const char* error;  // the start of the one message expected
  };
  const Value null_string = Typed(STRING_TYPE, 0);
  // Matching covers the whole subject, so "abcd" fails "a.c"; two nulls, or two INT32 0s, match; a
  // pattern that does not compile gives 0 without a message.
  const Case cases[] = {
      {null_string, null_string, 1, nullptr},
      {Int(0), Int(0), 1, nullptr},
      {Str("a"), null_string, 0, nullptr},
      {null_string, Str("a"), 0, nullptr},
      {Str("abc"), Str("a.c"), 1, nullptr},
      {Str("abcd"), Str("a.c"), 0, nullptr},
      {Typed(ANY, vm.arrays.CreateString("xy")), Str("x*y"), 1, nullptr},
      {Int(5), Str("5"), 0, "Can't convert from INT32 to CHAR[]"},
      {Str("a"), Typed(ARRAY_FLAG | INT32, vm.arrays.CreateArray(INT32, 1, 2)), 0,
       "Can't convert from INT32[] to CHAR[]"},
      {Str("a"), Typed(ANY, vm.arrays.CreateArray(INT32, 1, 2)), 0, "Array "},
      {Str("a"), Typed(ANY, 4123456), 0, "Array handle 4123456 "},
      {Str("a"), Str("(a"), 0, nullptr},  // a pattern that does not compile
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.subject) + " " + ::testing::PrintToString(c.pattern));
    EXPECT_EQ(Execute(OP_REGEQ, {c.subject, c.pattern}), Values{Int(c.result)});
    Strings errors = Errors();
    if (c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    } else {
      EXPECT_EQ(errors, Strings{});
    }
  }
}

TEST_F(ThreadOpsTest, RegMatchGivesTheGroupsOfTheLastMatch) {
  // REGMATCH reads the groups of this match: 0 is the whole text; a group past the last, or a
  // negative one, gives a null string without a message.
  EXPECT_EQ(Execute(OP_REGEQ, {Str("ab"), Str("(a)(b)")}), Values{Int(1)});
  struct Case {
    int32_t group;
    const char* text;  // null: no string
  };
  const Case cases[] = {{0, "ab"}, {1, "a"}, {2, "b"}, {3, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    Values stack = Execute(OP_REGMATCH, {Int(c.group)});
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].type, STRING_TYPE);
    if (c.text)
      EXPECT_EQ(Text(stack[0].payload), c.text);
    else
      EXPECT_EQ(stack[0].payload, 0);
  }
  EXPECT_EQ(Errors(), Strings{});
}

}  // namespace
}  // namespace vorlax::test
