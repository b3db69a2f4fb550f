/*
 * Tests the class table: loading classes by name from assembled class files in a scratch folder,
 * linking parents and inherited method bodies, starting static initialisers through the fake
 * runner, mapping handles to names, and resolving class, member, static and string reference
 * entries. Each test assembles vasm text into "<name>.zcl", loads it through FindOrLoadClass, then
 * checks the class records, the runner's recorded thread starts and the error lines collected by
 * the fixture. ReferenceTest loads Owner before User, so User's references name a class already
 * registered, and each of its cases checks both the result and the exact error text.
 */
#include <gtest/gtest.h>

#include "class_table_test_support.h"
#include "vm/class_table.h"
#include "vm/object_store.h"

namespace vorlax::test {
namespace {

class ClassTableTest : public ClassFileTest {
 protected:
  // Loads with the must-exist flag set, so a missing file is reported as an error; returns the
  // class handle, or 0 on failure.
  int32_t LoadClass(const std::string& name) { return vm.classes.FindOrLoadClass(name, true); }
};

// Lookup by name ignores case, while the stored name keeps the declared case: "ship" loads the
// class declared as Ship, and ClassNameOf gives back "Ship".
TEST_F(ClassTableTest, ClassesLoadByNameWithoutRegardToCaseAndOnlyOnce) {
  Assemble("Ship", ".class Ship\n");
  int32_t ship = LoadClass("ship");
  EXPECT_EQ(ship, 2000001);
  EXPECT_STREQ(vm.classes.ClassNameOf(ship), "Ship");
  // Found in the table: the file is not read again.
  RemoveClassFile("Ship");
  // The file is gone before this lookup, so a reread would fail with a missing-file error; getting
  // the same handle and no error shows that the table answered.
  EXPECT_EQ(LoadClass("SHIP"), ship);
  EXPECT_EQ(vm.classes.class_count(), 1);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClassTableTest, AMissingClassFileIsReportedOnlyWhenItMustExist) {
  // With the flag false, a missing file returns 0 and adds no error, so optional lookups can probe
  // for a class.
  EXPECT_EQ(vm.classes.FindOrLoadClass("Nowhere", false), 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(vm.classes.FindOrLoadClass("Nowhere", true), 0);
  EXPECT_EQ(Errors(), Strings{"Class file Nowhere does not exist"});
}

TEST_F(ClassTableTest, AFileWithTwoClassesLoadedByTheSecondNameRegistersAndStartsBoth) {
  Assemble("Second", R"(
.class First
.method "_static_()V" static script
  end
.end
.class Second
.method "other()V"
  end
.end
.method "_static_()V" static script
  end
.end
)");
  // The file is named after the second class, yet both classes get handles in file order: First
  // gets 2000001 and Second gets 2000002.
  int32_t second = LoadClass("Second");
  EXPECT_EQ(second, 2000002);
  int32_t first = vm.classes.FindClass("first");
  EXPECT_EQ(first, 2000001);
  // One load links both records, not only the one asked for.
  EXPECT_TRUE(Class(first).linked);
  EXPECT_TRUE(Class(second).linked);
  // Static initialisers start in file order, as threads without receiver.
  EXPECT_EQ(runner.starts, (std::vector<FakeRunner::Run>{{first, 0, Code(first, "_static_()V")},
                                                         {second, 0, Code(second, "_static_()V")}}));
  // No First.zcl exists, so a must-exist load that found no record would report an error; the
  // empty error list shows that the registered record was found.
  EXPECT_EQ(LoadClass("First"), first);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClassTableTest, AFileWithoutTheAskedClassRegistersWhatItHolds) {
  Assemble("Wrong", ".class Other\n");
  // Wrong.zcl holds only Other, so the asked name is not found and the load returns 0, yet Other
  // stays registered with the first handle.
  EXPECT_EQ(LoadClass("Wrong"), 0);
  EXPECT_EQ(Errors(), Strings{"Class Wrong not found in class file"});
  EXPECT_EQ(vm.classes.FindClass("Other"), 2000001);
}

TEST_F(ClassTableTest, ADamagedRecordEndsTheFileAndKeepsTheClassesBeforeIt) {
  std::vector<uint8_t> bytes = AssembleBytes("Good", ".class Good\n.class Bad\n");
  std::vector<uint8_t> good_only = AssembleBytes("Good", ".class Good\n");
  // A one-class file gives the offset of its last four bytes, the end word; in the two-class file
  // the Bad record starts at that same offset.
  ASSERT_GT(good_only.size(), 4u);
  // The second record begins where the first file's end word stood: damage
  // its first marker.
  bytes[good_only.size() - 4] ^= 0xFF;
  WriteFile("Good.zcl", bytes);
  // Good still loads. The damaged record stops reading with one format error, Bad is never
  // registered, and only one class counts.
  EXPECT_EQ(LoadClass("Good"), 2000001);
  Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  // rfind at position 0 tests for a prefix, so the text after "in " is not pinned down.
  EXPECT_EQ(errors[0].rfind("1Bad file format in ", 0), 0u) << errors[0];
  EXPECT_EQ(vm.classes.class_count(), 1);
}

TEST_F(ClassTableTest, MethodsDeclaredWithoutABodyRunTheParentsBody) {
  Assemble("Base", R"(
.class Base
.method "spare()V"
  end
.end
.method "onDelete()V"
  .locals INT32, INT32
  .args 1
  end
.end
)");
  Assemble("Child", R"(
.class Child
.parent Base
.method "onDelete()V" inherit
)");
  int32_t child = LoadClass("Child");
  int32_t base = vm.classes.FindClass("Base");
  ASSERT_NE(base, 0);
  EXPECT_EQ(Class(child).parent, base);
  // code_entries is indexed by each class's own code index, which Code() reads from that class's
  // method reference entry.
  const CodeEntry& inherited = Class(child).code_entries[static_cast<size_t>(Code(child, "onDelete()V"))];
  const CodeEntry& body = Class(base).code_entries[static_cast<size_t>(Code(base, "onDelete()V"))];
  EXPECT_EQ(inherited.defining_class, base);
  EXPECT_EQ(inherited.method_id, 2);
  // The inherited entry points into Base's code buffer and copies its start offset and locals
  // layout, so a call on Child runs Base's body with Base's two locals.
  EXPECT_EQ(inherited.code_base, Class(base).code.data());
  EXPECT_EQ(inherited.start_offset, body.start_offset);
  EXPECT_EQ(inherited.locals.words, body.locals.words);
  EXPECT_EQ(inherited.locals.LocalCount(), 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClassTableTest, AnInheritedMethodThatTheParentLacksIsReported) {
  Assemble("Base", ".class Base\n");
  Assemble("Child", R"(
.class Child
.parent Base
.method "onDelete()V" inherit
)");
  int32_t child = LoadClass("Child");
  // A method declared inherit that the parent does not define is reported with its name and a
  // class handle.
  EXPECT_EQ(Errors(), Strings{"Virtual function onDelete()V not found in class 2000002"});
  // The child's code entry 1 keeps defining_class -1 as its unresolved mark.
  EXPECT_EQ(Class(child).code_entries[1].defining_class, -1);
}

TEST_F(ClassTableTest, AParentLaterInTheSameFileIsLinkedFirst) {
  // Child names Parent before Parent appears in the file. Linking handles the parent first, so
  // Child's inherited run() resolves to Parent's body without errors.
  Assemble("Child", R"(
.class Child
.parent Parent
.method "run()V" inherit
.class Parent
.method "run()V"
  end
.end
)");
  int32_t child = LoadClass("Child");
  int32_t parent = vm.classes.FindClass("Parent");
  EXPECT_EQ(Class(child).parent, parent);
  EXPECT_EQ(Class(child).code_entries[1].defining_class, parent);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClassTableTest, AParentChainThatComesBackIsRefusedAndBroken) {
  // Egg and Hen name each other as parent. The error names Hen, Hen's parent link is cut to 0 and
  // Egg keeps Hen, so the chain ends and IsFrom holds in only one direction.
  Assemble("Egg", R"(
.class Egg
.parent Hen
.class Hen
.parent Egg
)");
  int32_t egg = LoadClass("Egg");
  int32_t hen = vm.classes.FindClass("Hen");
  EXPECT_EQ(Errors(), Strings{"Class Hen has itself as an ancestor"});
  EXPECT_EQ(Class(egg).parent, hen);
  EXPECT_EQ(Class(hen).parent, 0);
  EXPECT_TRUE(vm.classes.IsFrom(egg, hen));
  EXPECT_FALSE(vm.classes.IsFrom(hen, egg));
}

TEST_F(ClassTableTest, AutoloadsAreLoadedAfterLinking) {
  // Autoload names are loaded after Main is linked and take the next handles. A missing autoload
  // file reports the must-exist error, and Main still loads.
  Assemble("Main", ".class Main\n.autoload Helper\n.autoload Missing\n");
  Assemble("Helper", ".class Helper\n");
  int32_t main = LoadClass("Main");
  EXPECT_EQ(main, 2000001);
  EXPECT_EQ(vm.classes.FindClass("Helper"), 2000002);
  EXPECT_EQ(Errors(), Strings{"Class file Missing does not exist"});
}

TEST_F(ClassTableTest, HandlesNamesAndKinds) {
  Assemble("Ship", ".class Ship\n");
  EXPECT_EQ(vm.classes.ClassIndex(2000001), 0);  // nothing loaded yet
  // With no class loaded, the range in the message runs from 2000001 down to 1999999, so no handle
  // falls inside it and ClassIndex returns 0.
  EXPECT_EQ(Errors(), Strings{"Class handle 2000001 out of range (2000001..1999999)"});
  int32_t ship = LoadClass("Ship");
  EXPECT_EQ(vm.classes.ClassIndex(ship), 1);
  EXPECT_TRUE(vm.classes.IsClassHandle(ship));
  // 2000000 lies just below the first handle and 2000002 just above the only loaded one, so both
  // are refused.
  EXPECT_FALSE(vm.classes.IsClassHandle(2000000));
  EXPECT_FALSE(vm.classes.IsClassHandle(2000002));
  // Handles outside the class range, such as 3000001, give placeholder names; neither call adds an
  // error.
  EXPECT_STREQ(vm.classes.ClassNameOf(3000001), "(unknown)");
  EXPECT_STREQ(vm.classes.DebugClassNameOf(3000001), "<illegal class>");
  // Flags are listed in a fixed order, Private, Static, Script, each followed by a space; no flags
  // gives an empty string.
  EXPECT_EQ(MethodKindText(METHOD_STATIC | METHOD_SCRIPT | METHOD_PRIVATE), "Private Static Script ");
  EXPECT_EQ(MethodKindText(0), "");
  EXPECT_TRUE(Errors().empty());
}

// --- References -----------------------------------------------------------------

class ReferenceTest : public ClassTableTest {
 protected:
  void SetUp() override {
    ClassTableTest::SetUp();
    // Owner declares one member and three statics. User's references cover each kind, including
    // names Owner lacks and a static entry with flags=0, so the error paths have inputs. Setup
    // expects no errors, so loading alone does not report those missing names.
    Assemble("Owner", R"(
.class Owner
.member INT32 hits = 3
.static INT32 count = 7
.static INT32 pair = 1
.static INT32 second = 2
)");
    Assemble("User", R"(
.class User
.ref class Owner
.ref member Owner.hits
.ref member Owner.missing
.ref static Owner.count
.ref static Owner.missing
.ref static Owner.second
.ref static Owner.pair flags=0
.ref method Owner."run()V"
.ref string "text"
)");
    owner_ = LoadClass("Owner");
    user_ = LoadClass("User");
    ASSERT_EQ(Errors(), Strings{});
  }
  ClassRecord& User() { return Class(user_); }
  int32_t user_ = 0, owner_ = 0;
};

TEST_F(ReferenceTest, ClassReferencesLoadTheClassOnceAndCacheIt) {
  int32_t entry = Entry(user_, REF_CLASS, "Owner");
  // Resolution is lazy: resolved_class stays 0 until ResolveClassRef runs, and then it holds
  // Owner's handle for later calls.
  EXPECT_EQ(User().refs[static_cast<size_t>(entry)].resolved_class, 0);
  EXPECT_EQ(vm.classes.ResolveClassRef(User(), entry), owner_);
  EXPECT_EQ(User().refs[static_cast<size_t>(entry)].resolved_class, owner_);
  // Class entry 1 names the class itself from linking on.
  EXPECT_EQ(User().refs[1].resolved_class, user_);
}

TEST_F(ReferenceTest, MemberReferencesResolveToTheOwnersEntry) {
  int32_t entry = Entry(user_, REF_MEMBER, "hits", false);
  int32_t owner_entry = Entry(owner_, REF_MEMBER, "hits");
  // A member reference from User resolves to the index of Owner's own entry for hits and is cached
  // in fixupR. MemberSlot takes that index to find the slot in an Owner object, which starts at
  // the declared value 3.
  EXPECT_EQ(vm.classes.ResolveMemberRef(User(), entry), owner_entry);
  EXPECT_EQ(User().refs[static_cast<size_t>(entry)].fixupR, owner_entry);
  // Through an object of the owner class the entry gives the member.
  int32_t object = vm.object_store.CreateObject(owner_);
  Value* hits = vm.object_store.MemberSlot(Object(object), owner_entry);
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ(hits->payload, 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ReferenceTest, StaticReferencesReachTheOwnersStatics) {
  Value* count = vm.classes.ResolveStaticRef(User(), Entry(user_, REF_STATIC, "count", false));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->payload, 7);
  // The pointer goes straight into Owner's statics; count is declared first and sits at
  // statics[1].
  EXPECT_EQ(count, &Class(owner_).statics[1]);
  // A two-word move from the second static stays inside the table.
  Value* own = vm.classes.ResolveStaticRef(Class(owner_), Entry(owner_, REF_STATIC, "pair"), 2);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own[1].payload, 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ReferenceTest, ResolutionErrorsNameTheEntry) {
  const int32_t refs = User().RefCount();
  const int32_t class_entry = Entry(user_, REF_CLASS, "Owner");
  const int32_t member_entry = Entry(user_, REF_MEMBER, "hits", false);
  const int32_t missing_member = Entry(user_, REF_MEMBER, "missing", false);
  const int32_t static_entry = Entry(user_, REF_STATIC, "count", false);
  const int32_t missing_static = Entry(user_, REF_STATIC, "missing", false);
  const int32_t second = Entry(user_, REF_STATIC, "second", false);
  const int32_t not_static = Entry(user_, REF_STATIC, "pair", false);
  const int32_t method = Entry(user_, REF_METHOD, "run()V", false);
  const int32_t string = Entry(user_, REF_STRING, "text");

  struct Case {
    std::function<bool()> resolve;  // true when something was found
    std::string error;
  };
  // Out-of-range messages give the valid span, 0..RefCount for references and 1..StringCount for
  // strings. A wrong-kind entry is named by index, pair's flags=0 entry counts as non-static, and
  // missing names are given by name. second sits at static index 3, so a two-word move would also
  // need index 4, past the top index 3.
  const Case cases[] = {
      {[&] { return vm.classes.ResolveClassRef(User(), refs + 1) != 0; },
       FormatText("Class ref %d out of range (0..%d)\n", refs + 1, refs)},
      {[&] { return vm.classes.ResolveClassRef(User(), member_entry) != 0; },
       FormatText("Class ref %d does not contains a valid Class\n", member_entry)},
      {[&] { return vm.classes.ResolveMemberRef(User(), -1) != 0; }, FormatText("Member ref -1 out of range (0..%d)\n", refs)},
      {[&] { return vm.classes.ResolveMemberRef(User(), class_entry) != 0; },
       FormatText("Member ref %d does not contains a valid Member\n", class_entry)},
      {[&] { return vm.classes.ResolveMemberRef(User(), missing_member) != 0; }, "Undefined symbol \"missing\""},
      {[&] { return vm.classes.ResolveStaticRef(User(), refs + 1) != nullptr; },
       FormatText("Variable ref %d out of range (0..%d)\n", refs + 1, refs)},
      {[&] { return vm.classes.ResolveStaticRef(User(), method) != nullptr; },
       FormatText("Variable ref @%d does not contains a valid Variable\n", method)},
      {[&] { return vm.classes.ResolveStaticRef(User(), not_static) != nullptr; },
       FormatText("Static access to non-static variable @%d", not_static)},
      {[&] { return vm.classes.ResolveStaticRef(User(), missing_static) != nullptr; },
       "Static variable \"missing\" not found"},
      // The last static cannot start a two-word move.
      {[&] { return vm.classes.ResolveStaticRef(User(), second, 2) != nullptr; },
       "Static index 3 out of range (0..3)\n"},
      {[&] { return vm.classes.StringAt(User(), 99) != nullptr; },
       FormatText("String index 99 out of range (1..%d)\n", User().StringCount())},
      {[&] { return vm.classes.ResolveStaticRef(User(), static_entry) != nullptr; }, ""},
      {[&] { return vm.classes.StringAt(User(), User().refs[static_cast<size_t>(string)].nameI) != nullptr; }, ""},
  };
  for (const Case& c : cases) {
    bool found = c.resolve();
    EXPECT_EQ(found, c.error.empty()) << c.error;
    // Each read must hold only that case's line, so an earlier case's error must not carry over to
    // the next.
    EXPECT_EQ(Errors(), c.error.empty() ? Strings{} : Strings{c.error});
  }
}

TEST_F(ReferenceTest, AStaticReachedThroughAnotherClassMustBeItsOwnersOwn) {
  // Hub's entry for "count" names yet another class: references are not
  // followed twice.
  Assemble("Hub", ".class Hub\n.ref static Far.count\n");
  // Relay's reference names Hub, but Hub's entry for count names Far rather than a static of Hub's
  // own. Resolution does not follow that second step: it reports the failure and never loads Far.
  Assemble("Relay", ".class Relay\n.ref static Hub.count\n");
  int32_t relay = LoadClass("Relay");
  EXPECT_EQ(vm.classes.ResolveStaticRef(Class(relay), Entry(relay, REF_STATIC, "count", false)), nullptr);
  EXPECT_EQ(Errors(), Strings{"Indirect static reference \"count\" failed"});
  EXPECT_EQ(vm.classes.FindClass("Far"), 0);
}

}  // namespace
}  // namespace vorlax::test
