// Objects, classes, calls and starts: constructors, class queries, where a
// call's result lands, the start modes, callbacks, and receivers that only
// the stack holds while the collector runs before every nested call.
#include "ops_test_support.h"

namespace vorlax::test {
namespace {

class ObjectOpsTest : public OpsTest {
 protected:
  // The stack is snapshot and then cleared, so each run starts with an empty stack and the values
  // are checked after the frame has ended.
  Values RunStack(const std::string& name, const std::string& source) {
    EXPECT_EQ(RunMain(name, source), FrameStatus::kDone);
    Values stack = StackValues();
    vm.stack.Clear();
    return stack;
  }
};

// Base has a constructor and an adder; Derived overrides the adder and
// calls the parent's; Plain has neither constructor nor destructor.
const char kClasses[] = R"(
.class Base
.member INT32 made = 0
.method "_new_()V"
  push_int8 1
  pop_me made
  end
.end
.method "add(II)I"
  .locals INT32 a, INT32 b
  .args 2
  push_local a
  push_local b
  add_int
  end
.end
.method "twice(I)I" static
  .locals INT32 n
  .args 1
  push_local n
  push_local n
  add_int
  end
.end

.class Derived
.parent Base
.method "add(II)I"
  .locals INT32 a, INT32 b
  .args 2
  push_local a
  push_local b
  push_local 0
  call_parent Base."add(II)I"
  push_int8 100
  add_int
  end
.end

.class Plain
.member INT32 v = 4
.method "value()I"
  push_me v
  end
.end
)";

TEST_F(ObjectOpsTest, NewRunsNoConstructorNewExprDoes) {
  // Local a is made with new, which runs no constructor, so a.made stays 0. new_expr on a class
  // handle runs _new_, which sets b.made to 1. Plain has no constructor, yet new_expr still builds
  // it with its member default of 4.
  Values stack = RunStack("Make", std::string(kClasses) + R"(
.class Make
.method "main()V" static
  .locals OBJECT a, OBJECT b, OBJECT c
  new Base
  pop_local a
  class_handle Base
  new_expr
  pop_local b
  class_handle Plain
  new_expr
  pop_local c
  push_local a
  push_member Base.made
  push_local b
  push_member Base.made
  push_local c
  push_member Plain.v
  end
.end
)");
  EXPECT_EQ(stack, (Values{Int(0), Int(1), Int(4)}));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ObjectOpsTest, AMissingConstructorCallDoesNothing) {
  // Calling a constructor the class does not define pops the receiver, does nothing else and
  // reports no error. Only the 5 remains on the stack.
  EXPECT_EQ(RunStack("NoCtor", std::string(kClasses) + R"(
.class NoCtor
.method "main()V" static
  push_int8 5
  new Plain
  call_method Plain."_new_()V"
  end
.end
)"),
            Values{Int(5)});
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ObjectOpsTest, CallResultsReplaceTheReceiverAndArguments) {
  // The receiver is pushed last, above the arguments, and the result replaces the receiver and
  // both arguments, leaving 77 untouched. call_method on a Derived object dispatches to the
  // override, which returns (2+3) from Base plus 100, giving 105. twice(21) gives 42.
  EXPECT_EQ(RunStack("Calls", std::string(kClasses) + R"(
.class Calls
.method "main()V" static
  push_int8 77
  push_int8 2
  push_int8 3
  new Base
  call_method Base."add(II)I"
  push_int8 2
  push_int8 3
  new Derived
  call_method Base."add(II)I"
  push_int8 21
  call_static Base."twice(I)I"
  end
.end
)"),
            (Values{Int(77), Int(5), Int(105), Int(42)}));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ObjectOpsTest, CallMeRunsOnTheFrameReceiver) {
  Assemble("Me", R"(
.class Me
.member INT32 n = 6
.method "outer()I"
  call_me "inner()I"
  end
.end
.method "inner()I"
  push_me n
  end
.end
)");
  // Call runs outer with this object as the frame's receiver. call_me reuses that receiver, so
  // inner reads the member n, which is 6.
  int32_t object = vm.object_store.CreateObject(vm.classes.FindOrLoadClass("Me", true));
  EXPECT_EQ(Call("Me", "outer()I", object), FrameStatus::kDone);
  EXPECT_EQ(StackValues(), Values{Int(6)});
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ObjectOpsTest, NullAndWronglyTypedReceivers) {
  struct Case {
    const char* code;
    Values stack;
    const char* error;
  };
  // A NULL receiver is popped and the call is skipped, so an argument pushed under it stays.
  // start_method in mode 1 pushes nothing, and in mode 2 it pushes 0. delete rejects a FLOAT by
  // its type tag.
  const Case cases[] = {
      {"push_int8 1\n  push_int8 0\n  call_method Plain.\"x()V\"", {Int(1)}, "calling method from NULL object"},
      {"push_int8 1\n  push_int8 0\n  call_parent Plain.\"x()V\"", {Int(1)}, "calling method from NULL object"},
      {"push_int8 0\n  start_method 1, Plain.\"x()V\"", {}, "starting script from NULL object"},
      {"push_int8 0\n  start_method 2, Plain.\"x()V\"", {Int(0)}, "starting script from NULL object"},
      {"push_int8 0\n  start_parent 2, Plain.\"x()V\"", {Int(0)}, "starting script from NULL object"},
      {"push_float 1.0\n  delete", {}, "Popped wrong type FLOAT, expected OBJECT"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A class of its own per case: a loaded class is never read again.
    const std::string name = "Nulls" + std::to_string(++n);
    EXPECT_EQ(RunStack(name, ".class " + name + "\n.method \"main()V\" static\n  " + c.code + "\n  end\n.end\n"),
              c.stack);
    Strings errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], c.error);
  }
}

TEST_F(ObjectOpsTest, DeleteTwiceIsReportedInDebugMode) {
  const std::string source = std::string(kClasses) + R"(
.class Twice
.method "main()V" static
  .locals OBJECT o
  push_int8 0
  delete
  new Plain
  pop_local o
  push_local o
  delete
  push_local o
  delete
  end
.end
)";
  // Deleting 0 and deleting the same object twice are both silent, and the object store ends with
  // no live objects. Only a run in debug_mode reports the second delete.
  RunStack("Twice", source);
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_EQ(vm.object_store.live_count(), 0);
  vm.debug_mode = true;
  Call("Twice", "main()V");
  EXPECT_EQ(Errors(), Strings{"Object 3000002 already deleted"});
}

TEST_F(ObjectOpsTest, ClassQueries) {
  // A missing class gives handle 0. classname_handle matches "bASe" to Base, so the lookup ignores
  // case. class_type of a handle that is not an object gives 0. is_from follows the parent chain:
  // Derived is from Base but not from Plain. class_name accepts an object or a class handle and
  // returns "(unknown)" for anything else.
  Values stack = RunStack("Query", std::string(kClasses) + R"(
.class Query
.method "main()V" static
  .locals OBJECT d
  new Derived
  pop_local d
  class_handle Derived
  class_handle Missing
  push_string "bASe"
  classname_handle
  push_string "Nowhere"
  classname_handle
  push_local d
  class_type
  push_int32 3999999
  class_type
  push_local d
  class_handle Base
  is_from
  push_local d
  class_handle Plain
  is_from
  push_local d
  class_name
  class_handle Plain
  class_name
  push_int8 7
  class_name
  end
.end
)");
  const int32_t base = vm.classes.FindClass("Base");
  const int32_t derived = vm.classes.FindClass("Derived");
  ASSERT_EQ(stack.size(), 11u);
  EXPECT_EQ(Values(stack.begin(), stack.begin() + 8),
            (Values{Int(derived), Int(0), Int(base), Int(0), Int(derived), Int(0), Int(1), Int(0)}));
  EXPECT_EQ(Text(stack[8].payload), "Derived");
  EXPECT_EQ(Text(stack[9].payload), "Plain");
  EXPECT_EQ(Text(stack[10].payload), "(unknown)");
  EXPECT_EQ(Errors(), Strings{});
}

const char kScripts[] = R"(
.class Jobs
.static INT32 log = 0
.method "quick()V" static script
  push_int8 1
  pop_static log
  end
.end
.method "slow()V" static script
  breakhere
  push_int8 2
  pop_static log
  end
.end
.method "plain()V" static
  end
.end
)";

TEST_F(ObjectOpsTest, StartModesPushOrWait) {
  // Mode 2 pushes 0 for a script that ended in its first run and the new
  // thread's handle for one that yielded; mode 1 pushes nothing.
  EXPECT_EQ(RunStack("Modes", std::string(kScripts) + R"(
.class Modes
.method "main()V" static
  start_static 2, Jobs."quick()V"
  start_static 2, Jobs."slow()V"
  start_static 1, Jobs."slow()V"
  start_static 2, Jobs."plain()V"
  end
.end
)"),
            (Values{Int(0), Int(5000002), Int(0)}))
      << "the first thread, already ended, had 5000001";
  // Starting a method that is not a script reports an error, and mode 2 still pushes 0 for it. The
  // two slow threads yielded, so two threads remain.
  const int32_t plain = Entry(vm.classes.FindClass("Jobs"), REF_METHOD, "plain()V");
  EXPECT_EQ(Errors(), Strings{FormatText("Script @%d called as a method\n", plain)});
  EXPECT_EQ(in.threads.thread_count(), 2);
}

TEST_F(ObjectOpsTest, ModeThreeResumesTheCallerAfterTheThreadEnded) {
  Assemble("Waiter", std::string(kScripts) + R"(
.class Waiter
.method "run()V" static script
  start_static 3, Jobs."slow()V"
  push_string "back"
  debugprint
  end
.end
)");
  // Mode 3 keeps the waiter suspended and records the started thread's handle in its wait_thread.
  int32_t waiter = Start("Waiter", "run()V");
  ASSERT_NE(waiter, 0);
  EXPECT_EQ(in.threads.FindThread(waiter)->wait_thread, 5000002);
  Tick();  // the waiter is first in the list: the started thread still exists
  EXPECT_EQ(Output(), "");
  EXPECT_TRUE(in.threads.FindThread(waiter) != nullptr);
  // The slow thread ended in the first tick, so the waiter resumes on the second tick, prints
  // "back", and leaves no threads behind.
  Tick();
  EXPECT_EQ(Output(), "back");
  EXPECT_EQ(in.threads.thread_count(), 0);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ObjectOpsTest, CallbacksStartByDescriptor) {
  // start_callback with an object finds the object's script, including one inherited through Kid's
  // parent, and hits rises by 1. call_callback with a class finds sping, the static script, and
  // hits rises by 10. An unknown descriptor is ignored silently. A scope of 5 is neither an object
  // nor a class and is reported.
  Values stack = RunStack("Backs", std::string(kClasses) + R"(
.class Hook
.parent Base
.static INT32 hits = 0
.method "ping()V" script
  push_static hits
  push_int8 1
  add_int
  pop_static hits
  end
.end
.method "sping()V" static script
  push_static hits
  push_int8 10
  add_int
  pop_static hits
  end
.end
.class Kid
.parent Hook
.class Backs
.method "main()V" static
  new Kid
  push_string "ping()V"
  start_callback
  class_handle Kid
  push_string "sping()V"
  call_callback
  class_handle Kid
  push_string "ping()V"
  call_callback
  new Kid
  push_string "nothing()V"
  start_callback
  push_int8 5
  push_string "ping()V"
  start_callback
  push_static Hook.hits
  end
.end
)");
  // The object's method ran once, the static once; "ping()V" is not static
  // and so is not found from the class.
  EXPECT_EQ(stack, Values{Int(11)});
  EXPECT_EQ(Errors(), Strings{"callback scope not a object or class"});
}

TEST_F(ObjectOpsTest, ReceiversOnlyOnTheStackSurviveCollectionsBeforeCalls) {
  Assemble("Held", std::string(kClasses) + R"(
.class Held
.method "run()V" static script
  new Plain
  pop
  new Plain
  call_method Plain."value()I"
  class_handle Base
  new_expr
  push_member Base.made
  end
.end
)");
  // This setting makes the collector run before each nested call. Objects held only by the stack
  // must therefore stay reachable through each call.
  vm.collector.SetCollectorSetting(kCollectBeforeNestedCalls);
  // The second Plain and the new Base are referenced only from the stack while value() and _new_
  // run. They still produce 4 and made = 1, so both survived.
  EXPECT_EQ(Start("Held", "run()V"), 0);
  EXPECT_GE(vm.collector.collections(), 2);
  EXPECT_EQ(StackValues(), (Values{Int(4), Int(1)}));
  EXPECT_EQ(Errors(), Strings{});
  // The dropped Plain went in the first collection.
  EXPECT_FALSE(vm.object_store.IsLiveObject(3000001));
}

}  // namespace
}  // namespace vorlax::test
