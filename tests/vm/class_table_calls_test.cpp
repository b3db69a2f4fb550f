#include <gtest/gtest.h>

#include <fstream>

#include "class_table_test_support.h"
#include "vasm/vasm.h"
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
    ASSERT_EQ(Errors(), Strings{});
    base_object_ = vm.object_store.CreateObject(base_);
    child_object_ = vm.object_store.CreateObject(child_);
    // A method of some class is running.
    runner.running_class = base_;
  }

  void Assemble(const std::string& file, const std::string& source) {
    vasm::Program program;
    std::vector<vasm::Diagnostic> diagnostics;
    bool assembled = vasm::Assemble(source, file + ".vasm", program, diagnostics);
    for (const vasm::Diagnostic& d : diagnostics) ADD_FAILURE() << d.Text();
    ASSERT_TRUE(assembled);
    std::vector<uint8_t> bytes = vasm::WriteClassFile(program, false);
    std::ofstream out(folder_ / (file + ".zcl"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The Method entry of that name: the class's own, or one naming another class.
  int32_t Method(int32_t handle, const std::string& name, bool own = true) {
    ClassRecord& record = Class(handle);
    for (int32_t k = 1; k <= record.RefCount(); ++k) {
      const RefEntry& ref = record.refs[static_cast<size_t>(k)];
      const char* text = record.String(ref.nameI);
      if (ref.type == REF_METHOD && (ref.classI == 1) == own && text && name == text) return k;
    }
    ADD_FAILURE() << "no method " << name;
    return 0;
  }
  int32_t Code(int32_t handle, const std::string& name) {
    return Class(handle).refs[static_cast<size_t>(Method(handle, name))].dataI;
  }
  int32_t Call(int32_t calling_class, int32_t entry, int32_t object, int32_t mode = kModeCall,
               bool static_call = false, bool parent_call = false) {
    return vm.classes.CallMethod(calling_class, entry, object, mode, static_call, parent_call);
  }

  int32_t base_ = 0, child_ = 0, base_object_ = 0, child_object_ = 0;
};

TEST_F(CallTest, ACallOfTheCallersOwnMethodOnItsOwnObjectRunsIt) {
  EXPECT_EQ(Call(base_, Method(base_, "onHit(I)V"), base_object_), 0);
  EXPECT_EQ(runner.calls, (Runs{{base_, base_object_, Code(base_, "onHit(I)V")}}));
  EXPECT_EQ(runner.traced, Strings{"onHit(I)V"});
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, AnObjectCallRunsTheMethodOfTheObjectsOwnClass) {
  int32_t entry = Method(base_, "onHit(I)V");
  Call(base_, entry, child_object_);
  EXPECT_EQ(runner.calls, (Runs{{child_, child_object_, Code(child_, "onHit(I)V")}}));
  // The entry found in Child is cached in the call site's entry.
  EXPECT_EQ(Class(base_).refs[static_cast<size_t>(entry)].fixupR, Method(child_, "onHit(I)V"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, ACachedIndexIsUsedOnlyWhereItNamesTheSameMethod) {
  // In Other, the index Child's "onHit(I)V" has names another method.
  const int32_t child_entry = Method(child_, "onHit(I)V");
  ClassBuilder other("Other");
  while (other.Method("pad()V") < child_entry - 1) {
  }
  ASSERT_EQ(other.Method("other()V"), child_entry);
  int32_t other_hit = other.Method("onHit(I)V");
  WriteClass(other, "Other");
  int32_t other_class = vm.classes.FindOrLoadClass("Other", true);
  int32_t other_object = vm.object_store.CreateObject(other_class);

  int32_t entry = Method(base_, "onHit(I)V");
  Call(base_, entry, child_object_);
  Call(base_, entry, other_object);
  // An index outside the table is not used either.
  Class(base_).refs[static_cast<size_t>(entry)].fixupR = 9999;
  Call(base_, entry, child_object_);
  EXPECT_EQ(runner.calls, (Runs{{child_, child_object_, Code(child_, "onHit(I)V")},
                                {other_class, other_object, Class(other_class).refs[static_cast<size_t>(other_hit)].dataI},
                                {child_, child_object_, Code(child_, "onHit(I)V")}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, AParentCallRunsTheParentsMethod) {
  runner.running_class = child_;
  Call(child_, Method(child_, "onHit(I)V"), child_object_, kModeCall, false, true);
  EXPECT_EQ(runner.calls, (Runs{{base_, child_object_, Code(base_, "onHit(I)V")}}));
  EXPECT_TRUE(Errors().empty());

  runner.running_class = base_;
  Call(base_, Method(base_, "onHit(I)V"), base_object_, kModeCall, false, true);
  EXPECT_EQ(Errors(), Strings{"Class Base does not have a parent"});
  runner.running_class = 0;
  Call(child_, Method(child_, "onHit(I)V"), child_object_, kModeCall, false, true);
  EXPECT_EQ(Errors(), Strings{"Accessing parent with no current method"});
  EXPECT_EQ(runner.calls.size(), 1u);
}

TEST_F(CallTest, AStaticCallRunsTheMethodOfTheNamedClass) {
  Call(child_, Method(child_, "make()V", false), 0, kModeCall, true);
  EXPECT_EQ(runner.calls, (Runs{{base_, 0, Code(base_, "make()V")}}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, MissingMethodsAreErrorsExceptConstructorsAndDestructors) {
  Call(base_, Method(base_, "gone()V", false), base_object_);
  EXPECT_EQ(Errors(), Strings{"Can't find method gone()V in class Base (2000001)"});
  EXPECT_EQ(Call(base_, Method(base_, "_new_()V", false), base_object_), 0);
  EXPECT_EQ(Call(base_, Method(base_, "_DELETE_()V", false), base_object_), 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(runner.calls.empty());
}

TEST_F(CallTest, ReferencesAndReceiversAreChecked) {
  const int32_t refs = Class(base_).RefCount();
  Call(base_, refs + 1, base_object_);
  Call(base_, 1, base_object_);
  int32_t deleted = vm.object_store.CreateObject(base_);
  vm.object_store.DeleteObject(deleted, false);
  Call(base_, Method(base_, "onHit(I)V"), deleted);
  EXPECT_EQ(Errors(), (Strings{FormatText("Method ref %d out of range (0..%d)\n", refs + 1, refs),
                               "Method ref 1 does not contains a valid Method\n",
                               FormatText("Object handle %d was deleted", deleted)}));
  EXPECT_TRUE(runner.calls.empty());
}

TEST_F(CallTest, CallsAndStartsCheckTheMethodsKind) {
  const int32_t on_hit = Method(base_, "onHit(I)V");
  const int32_t make = Method(base_, "make()V");
  const int32_t tick = Method(base_, "tick()V");
  const int32_t boot = Method(base_, "boot()V");
  const int32_t hollow = Method(base_, "hollow()V");
  struct Case {
    int32_t entry;
    int32_t object;
    int32_t mode;
    bool static_call;
    std::string error;
  };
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
  Call(base_, on_hit, base_object_);
  EXPECT_EQ(Errors(), Strings{FormatText("Trying to call method @%d with no current method running", on_hit)});
  EXPECT_TRUE(runner.calls.empty());
}

TEST_F(CallTest, StartsHandBackTheNewThread) {
  EXPECT_EQ(Call(base_, Method(base_, "tick()V"), base_object_, kModeStartPush), 5000001);
  runner.threads_yield = false;
  EXPECT_EQ(Call(base_, Method(base_, "boot()V"), 0, kModeStart, true), 0);
  EXPECT_EQ(runner.starts, (Runs{{base_, base_object_, Code(base_, "tick()V")}, {base_, 0, Code(base_, "boot()V")}}));
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CallTest, StartsByDescriptorSearchTheClassThenItsAncestors) {
  int32_t thread = -1;
  EXPECT_TRUE(vm.classes.StartMethodOf(child_object_, "tick()V", &thread));
  EXPECT_EQ(thread, 5000001);
  EXPECT_TRUE(vm.classes.StartStaticOf(child_, "boot()V"));
  EXPECT_FALSE(vm.classes.StartStaticOf(child_, "unboot()V"));
  EXPECT_FALSE(vm.classes.StartMethodOf(child_object_, "hollow()V"));  // no code index
  EXPECT_EQ(runner.starts, (Runs{{base_, child_object_, Code(base_, "tick()V")}, {base_, 0, Code(base_, "boot()V")}}));
  EXPECT_TRUE(vm.classes.IsFrom(child_, base_));
  EXPECT_FALSE(vm.classes.IsFrom(base_, child_));
}

}  // namespace
}  // namespace vorlax::test
