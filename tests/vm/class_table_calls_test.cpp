/*
 * Tests how the class table dispatches calls and starts of methods between a parent class Base and
 * a child Child that overrides one method. The fixture assembles and loads both classes, creates
 * one object of each and marks a Base method as running. Each test then calls through a reference
 * index of the calling class. A fake runner records the calls and starts made and the descriptors
 * traced, which the tests compare with the expected class, object and code index and with the
 * exact error messages. Failed calls return 0 and run nothing.
 */
#include <gtest/gtest.h>

#include "class_table_test_support.h"
#include "vm/class_table.h"
#include "vm/object_store.h"

namespace vorlax::test {
namespace {

// Base defines a method, a static method, an object script, a static script
// and a method without code; Child overrides the method.
const char kBase[] = R"(
.class Base
.method "onHit(I)V"
  .locals INT32
  .args 1
  end
.end
.method "make()V" static
  end
.end
.method "tick()V" script
  end
.end
.method "boot()V" static script
  end
.end
.method "hollow()V" nocode
.ref method Other."gone()V"
.ref method Other."_new_()V"
.ref method Other."_DELETE_()V"
)";

// Child refers to Base's make and tick, so a call through Child's references reaches methods
// defined only in the parent.
const char kChild[] = R"(
.class Child
.parent Base
.method "onHit(I)V"
  .locals INT32
  .args 1
  end
.end
.ref method Base."make()V"
.ref method Base."tick()V"
)";

using Runs = std::vector<FakeRunner::Run>;

class CallTest : public ClassFileTest {
 protected:
  void SetUp() override {
    ClassFileTest::SetUp();
    Assemble("Base", kBase);
    Assemble("Child", kChild);
    base_ = vm.classes.FindOrLoadClass("Base", true);
    child_ = vm.classes.FindOrLoadClass("Child", true);
    // Both classes must load without any error before objects are created.
    ASSERT_EQ(Errors(), Strings{});
    base_object_ = vm.object_store.CreateObject(base_);
    child_object_ = vm.object_store.CreateObject(child_);
    // A method of some class is running.
    runner.running_class = base_;
  }

  // Defaults to an ordinary object call: kModeCall, neither static nor through the parent.
  int32_t Call(int32_t calling_class, int32_t entry, int32_t object, int32_t mode = kModeCall,
               bool static_call = false, bool parent_call = false) {
    return vm.classes.CallMethod(calling_class, entry, object, mode, static_call, parent_call);
  }

  int32_t base_ = 0, child_ = 0, base_object_ = 0, child_object_ = 0;
};

TEST_F(CallTest, ACallOfTheCallersOwnMethodOnItsOwnObjectRunsIt) {
  EXPECT_EQ(Call(base_, Entry(base_, REF_METHOD, "onHit(I)V"), base_object_), 0);
  // A run records the class whose code runs, the receiving object and the code index.
  EXPECT_EQ(runner.calls, (Runs{{base_, base_object_, Code(base_, "onHit(I)V")}}));
  EXPECT_EQ(runner.traced, Strings{"onHit(I)V"});
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, AnObjectCallRunsTheMethodOfTheObjectsOwnClass) {
  int32_t entry = Entry(base_, REF_METHOD, "onHit(I)V");
  Call(base_, entry, child_object_);
  EXPECT_EQ(runner.calls, (Runs{{child_, child_object_, Code(child_, "onHit(I)V")}}));
  // The entry found in Child is cached in the call site's entry.
  EXPECT_EQ(Class(base_).refs[static_cast<size_t>(entry)].fixupR, Entry(child_, REF_METHOD, "onHit(I)V"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, ACachedIndexIsUsedOnlyWhereItNamesTheSameMethod) {
  // In Other, the index Child's "onHit(I)V" has names another method.
  const int32_t child_entry = Entry(child_, REF_METHOD, "onHit(I)V");
  std::string other = ".class Other\n";
  // Index 1 is Other's own class entry, so string references fill 2 up to child_entry - 1 and
  // "other()V" lands on child_entry.
  for (int32_t k = 2; k < child_entry; ++k) other += ".ref string \"pad\"\n";
  other += ".method \"other()V\"\n  end\n.end\n.method \"onHit(I)V\"\n  end\n.end\n";
  int32_t other_class = Load("Other", other);
  ASSERT_EQ(Entry(other_class, REF_METHOD, "other()V"), child_entry);
  int32_t other_object = vm.object_store.CreateObject(other_class);

  int32_t entry = Entry(base_, REF_METHOD, "onHit(I)V");
  Call(base_, entry, child_object_);
  // The cached index names other()V in Other, so it is not used; the method is looked up again and
  // Other's onHit runs.
  Call(base_, entry, other_object);
  // An index outside the table is not used either.
  Class(base_).refs[static_cast<size_t>(entry)].fixupR = 9999;
  // An index of 9999 is past Child's table, so the look-up is redone and Child's onHit runs again.
  Call(base_, entry, child_object_);
  EXPECT_EQ(runner.calls, (Runs{{child_, child_object_, Code(child_, "onHit(I)V")},
                                {other_class, other_object, Code(other_class, "onHit(I)V")},
                                {child_, child_object_, Code(child_, "onHit(I)V")}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, AParentCallRunsTheParentsMethod) {
  runner.running_class = child_;
  // A parent call on a Child object runs Base's onHit with the same object.
  Call(child_, Entry(child_, REF_METHOD, "onHit(I)V"), child_object_, kModeCall, false, true);
  EXPECT_EQ(runner.calls, (Runs{{base_, child_object_, Code(base_, "onHit(I)V")}}));
  EXPECT_TRUE(Errors().empty());

  runner.running_class = base_;
  Call(base_, Entry(base_, REF_METHOD, "onHit(I)V"), base_object_, kModeCall, false, true);
  EXPECT_EQ(Errors(), Strings{"Class Base does not have a parent"});
  runner.running_class = 0;
  Call(child_, Entry(child_, REF_METHOD, "onHit(I)V"), child_object_, kModeCall, false, true);
  EXPECT_EQ(Errors(), Strings{"Accessing parent with no current method"});
  // Only the first parent call ran.
  EXPECT_EQ(runner.calls.size(), 1u);
}

TEST_F(CallTest, AStaticCallRunsTheMethodOfTheNamedClass) {
  // The object is 0 for a static call, and the method runs in Base, the class that defines make.
  Call(child_, Entry(child_, REF_METHOD, "make()V", false), 0, kModeCall, true);
  EXPECT_EQ(runner.calls, (Runs{{base_, 0, Code(base_, "make()V")}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, MissingMethodsAreErrorsExceptConstructorsAndDestructors) {
  Call(base_, Entry(base_, REF_METHOD, "gone()V", false), base_object_);
  // A missing method is reported with its descriptor and the calling class; the trailing number is
  // given as the runner reports it.
  EXPECT_EQ(Errors(), Strings{"Can't find method gone()V in class Base (2000001)"});
  // A missing _new_ or _DELETE_ returns 0 silently.
  EXPECT_EQ(Call(base_, Entry(base_, REF_METHOD, "_new_()V", false), base_object_), 0);
  EXPECT_EQ(Call(base_, Entry(base_, REF_METHOD, "_DELETE_()V", false), base_object_), 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(runner.calls.empty());
}

TEST_F(CallTest, ReferencesAndReceiversAreChecked) {
  const int32_t refs = Class(base_).RefCount();
  // refs + 1 is one past the table. Reference 1 is the class's own entry, not a method.
  Call(base_, refs + 1, base_object_);
  Call(base_, 1, base_object_);
  int32_t deleted = vm.object_store.CreateObject(base_);
  vm.object_store.DeleteObject(deleted, false);
  Call(base_, Entry(base_, REF_METHOD, "onHit(I)V"), deleted);
  EXPECT_EQ(Errors(), (Strings{FormatText("Method ref %d out of range (0..%d)\n", refs + 1, refs),
                               "Method ref 1 does not contains a valid Method\n",
                               FormatText("Object handle %d was deleted", deleted)}));
  EXPECT_TRUE(runner.calls.empty());
}

TEST_F(CallTest, CallsAndStartsCheckTheMethodsKind) {
  const int32_t on_hit = Entry(base_, REF_METHOD, "onHit(I)V");
  const int32_t make = Entry(base_, REF_METHOD, "make()V");
  const int32_t tick = Entry(base_, REF_METHOD, "tick()V");
  const int32_t boot = Entry(base_, REF_METHOD, "boot()V");
  const int32_t hollow = Entry(base_, REF_METHOD, "hollow()V");
  struct Case {
    int32_t entry;
    int32_t object;
    int32_t mode;
    bool static_call;
    std::string error;
  };
  // Each case pairs a call mode and static flag with a method of the wrong kind, the mismatch
  // naming the reference index. The call or start must not happen.
  const Case cases[] = {
      {make, base_object_, kModeCall, false, FormatText("Object call of static method @%d", make)},
      {on_hit, 0, kModeCall, true, FormatText("Static call of object script @%d", on_hit)},
      {tick, base_object_, kModeCall, false, FormatText("Method @%d called as a script\n", tick)},
      {on_hit, base_object_, kModeStart, false, FormatText("Script @%d called as a method\n", on_hit)},
      {boot, base_object_, kModeStart, false, FormatText("Object start of static script @%d", boot)},
      {tick, 0, kModeStartPush, true, FormatText("Static start of object script @%d", tick)},
      {hollow, base_object_, kModeCall, false,
       FormatText("Calling invalid method %d on object %d for class %d (%d)", hollow, base_object_, base_, base_)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(base_, c.entry, c.object, c.mode, c.static_call), 0) << c.error;
    EXPECT_EQ(Errors(), Strings{c.error});
  }
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_TRUE(runner.starts.empty());

  runner.running_class = 0;
  // With no running class even a valid call is refused.
  Call(base_, on_hit, base_object_);
  EXPECT_EQ(Errors(), Strings{FormatText("Trying to call method @%d with no current method running", on_hit)});
  EXPECT_TRUE(runner.calls.empty());
}

TEST_F(CallTest, StartsHandBackTheNewThread) {
  // kModeStartPush returns the new thread's number as the fake runner hands it back; kModeStart
  // returns 0.
  EXPECT_EQ(Call(base_, Entry(base_, REF_METHOD, "tick()V"), base_object_, kModeStartPush), 5000001);
  runner.threads_yield = false;
  EXPECT_EQ(Call(base_, Entry(base_, REF_METHOD, "boot()V"), 0, kModeStart, true), 0);
  EXPECT_EQ(runner.starts, (Runs{{base_, base_object_, Code(base_, "tick()V")}, {base_, 0, Code(base_, "boot()V")}}));
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, StartsByDescriptorSearchTheClassThenItsAncestors) {
  int32_t thread = -1;
  // tick is found in Base, the parent of the object's class, and starts on the Child object.
  EXPECT_TRUE(vm.classes.StartMethodOf(child_object_, "tick()V", &thread));
  EXPECT_EQ(thread, 5000001);
  EXPECT_TRUE(vm.classes.StartStaticOf(child_, "boot()V"));
  EXPECT_FALSE(vm.classes.StartStaticOf(child_, "unboot()V"));
  // hollow is found but has no code index, so nothing starts.
  EXPECT_FALSE(vm.classes.StartMethodOf(child_object_, "hollow()V"));  // no code index
  EXPECT_EQ(runner.starts, (Runs{{base_, child_object_, Code(base_, "tick()V")}, {base_, 0, Code(base_, "boot()V")}}));
  // IsFrom holds from child to parent only.
  EXPECT_TRUE(vm.classes.IsFrom(child_, base_));
  EXPECT_FALSE(vm.classes.IsFrom(base_, child_));
}

}  // namespace
}  // namespace vorlax::test
