/*
 * Tests ObjectStore and RecordPool. Creating an object copies its class's member defaults into a
 * record from a pool. Member access checks the reference entry and every word of the run. Lookups
 * and unlocks report misuse. NewObject adds the constructor call. Deletion ends the object's
 * threads while its record still exists, then runs the destructor through the fixture's
 * FakeRunner: as a nested call when a class is running, otherwise as a started thread that the
 * kill spares. Handles come from a ring-based table and records from chunked pools that reuse
 * freed blocks before growing.
 */
#include <gtest/gtest.h>

#include "class_table_test_support.h"
#include "vm/object_pool.h"
#include "vm/object_store.h"

namespace vorlax::test {
namespace {

// Each test gets fresh Ship and Rock classes and the reference-entry indices of Ship's members and
// method, looked up once here.
class ObjectTest : public ClassFileTest {
 protected:
  // Ship: members speed (7), cargo (an array reference) and a two-word
  // structure at the end; entries for a member past the end, a static and
  // slot 0; a destructor.
  void SetUp() override {
    ClassFileTest::SetUp();
    ship_ = Load("Ship", R"(
.class Ship
.member INT32 speed = 7
.member INT32[] cargo
.member 0x20000A position
.member INT32
.ref member last data=4
.ref member shared flags=2 data=1
.method "fly()V"
  end
.end
.ref member outside data=0
.method "_delete_()V"
  end
.end
)");
    rock_ = Load("Rock", ".class Rock\n");
    ASSERT_NE(ship_, 0);
    ASSERT_NE(rock_, 0);
    speed_ = Entry(ship_, REF_MEMBER, "speed");
    cargo_ = Entry(ship_, REF_MEMBER, "cargo");
    position_ = Entry(ship_, REF_MEMBER, "position");
    last_ = Entry(ship_, REF_MEMBER, "last");
    static_member_ = Entry(ship_, REF_MEMBER, "shared");
    method_ = Entry(ship_, REF_METHOD, "fly()V");
    outside_ = Entry(ship_, REF_MEMBER, "outside");
    // Loading must raise no error, so each test's error list starts empty.
    ASSERT_EQ(Errors(), Strings{});
  }

  int32_t ship_ = 0, rock_ = 0;
  int32_t speed_ = 0, cargo_ = 0, position_ = 0, last_ = 0, static_member_ = 0, method_ = 0, outside_ = 0;
};

TEST_F(ObjectTest, CreationCopiesTheMemberDefaults) {
  int32_t ship = vm.object_store.CreateObject(ship_);
  // Object handles start at 3000001.
  EXPECT_EQ(ship, 3000001);
  ObjectRecord& object = Object(ship);
  EXPECT_EQ(object.ClassName(), "Ship");
  EXPECT_EQ(object.class_handle, ship_);
  EXPECT_EQ(object.member_count, 4);
  EXPECT_EQ(object.lock_count, 0);
  Value* speed = vm.object_store.MemberSlot(object, speed_);
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->type, INT32);
  EXPECT_EQ(speed->payload, 7);
  // The member keeps its declared array type even without a default.
  EXPECT_EQ(vm.object_store.MemberSlot(object, cargo_)->type, ARRAY_FLAG | INT32);
  // No constructor runs on creation.
  EXPECT_TRUE(runner.calls.empty());
  // One creation, one count.
  EXPECT_EQ(vm.allocation_counter, 1u);
  EXPECT_TRUE(Errors().empty());
}

// A class with 60 members gets a separate member block, while one with 49 keeps its members inside
// the record and has a null member_block.
TEST_F(ObjectTest, ClassesWithFiftyMembersOrMoreKeepThemOutsideTheRecord) {
  // 59 members without entries, then the 60th.
  std::string big = ".class Big\n";
  for (int k = 0; k < 59; ++k) big += ".member INT32\n";
  big += ".member INT32 last = 60\n";
  int32_t big_class = Load("Big", big);
  int32_t last = Entry(big_class, REF_MEMBER, "last");
  int32_t handle = vm.object_store.CreateObject(big_class);
  ObjectRecord& object = Object(handle);
  EXPECT_NE(object.member_block, nullptr);
  // The member entry still finds the slot through the separate block, with its default 60.
  Value* member = vm.object_store.MemberSlot(object, last);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->payload, 60);

  std::string small = ".class Small\n";
  for (int k = 0; k < 49; ++k) small += ".member INT32\n";
  EXPECT_EQ(Object(vm.object_store.CreateObject(Load("Small", small))).member_block, nullptr);
}

TEST_F(ObjectTest, AnIllegalDefaultIsReportedAndCopiedAnyway) {
  // The member's type code is one the store refuses; creation reports it but still copies the raw
  // payload 3.
  int32_t odd = Load("Odd", ".class Odd\n.member 0x55 odd = raw 3\n");
  int32_t member = Entry(odd, REF_MEMBER, "odd");
  int32_t handle = vm.object_store.CreateObject(odd);
  EXPECT_EQ(Errors(), Strings{"Illegal variable type"});
  EXPECT_EQ(vm.object_store.MemberSlot(Object(handle), member)->payload, 3);
}

TEST_F(ObjectTest, MemberAccessChecksTheEntryAndTheWholeRun) {
  int32_t ship = vm.object_store.CreateObject(ship_);
  ObjectRecord& object = Object(ship);
  struct Case {
    int32_t entry;
    int32_t words;
    const char* error;  // null: the access succeeds
  };
  // Ship has nine reference entries, so valid entry indices run 0..9, as the error for 10 shows.
  const int32_t refs = Class(ship_).RefCount();
  const Case cases[] = {
      {position_, 2, nullptr},
      {last_, 1, nullptr},
      // A structure move from the last member would reach past the block.
      {last_, 2, "Member index 4 out of range (1..4)\n"},
      {position_, 3, "Member index 3 out of range (1..4)\n"},
      {outside_, 1, nullptr},  // slot 0 is the first place of the block
      {refs + 1, 1, "Member ref 10 out of range (0..9)\n"},
      {0, 1, "Member ref 0 does not contains a valid Member\n"},
      {method_, 1, "Member ref 7 does not contains a valid Member\n"},
      {static_member_, 1, "Member access to static variable @6"},
  };
  ASSERT_EQ(refs, 9);
  for (const Case& c : cases) {
    // Each failing case returns null and leaves exactly one message.
    Value* slot = vm.object_store.MemberSlot(object, c.entry, c.words);
    if (c.error) {
      EXPECT_EQ(slot, nullptr) << c.entry;
      EXPECT_EQ(Errors(), Strings{c.error}) << c.entry;
    } else {
      EXPECT_NE(slot, nullptr) << c.entry;
      EXPECT_TRUE(Errors().empty()) << c.entry;
    }
  }
  // The entry index counts only in its low 16 bits.
  EXPECT_EQ(vm.object_store.MemberSlot(object, 0x10000 | speed_), vm.object_store.MemberSlot(object, speed_));
}

TEST_F(ObjectTest, LookupNamesHandlesOutsideTheTableAndDeletedOnes) {
  int32_t ship = vm.object_store.CreateObject(ship_);
  EXPECT_EQ(vm.object_store.LookupObject(ship), &Object(ship));
  // false skips the destructor; the record and handle are freed at once.
  vm.object_store.DeleteObject(ship, false);
  EXPECT_EQ(vm.object_store.LookupObject(ship), nullptr);
  EXPECT_EQ(vm.object_store.LookupObject(3999999), nullptr);
  EXPECT_EQ(Errors(), (Strings{"Object handle 3000001 was deleted", "Object handle 3999999 out of range (3000000..3000255)"}));
  EXPECT_FALSE(vm.object_store.IsLiveObject(ship));
  // IsLiveObject answers quietly, unlike LookupObject.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectTest, LocksCountAndRefuseToGoBelowZero) {
  int32_t ship = vm.object_store.CreateObject(ship_);
  EXPECT_EQ(vm.object_store.LockObject(ship, true), 1);
  // Removing the one lock reports nothing.
  EXPECT_EQ(vm.object_store.LockObject(ship, false), 1);
  EXPECT_TRUE(Errors().empty());
  vm.object_store.LockObject(ship, false);
  // The extra unlock is refused and the count stays at 0.
  EXPECT_EQ(Errors(), Strings{"Object 3000001 unlocked too many times"});
  EXPECT_EQ(Object(ship).lock_count, 0);
  // An unallocated handle gives 0 without a message.
  EXPECT_EQ(vm.object_store.LockObject(3000100, true), 0);
}

TEST_F(ObjectTest, DeletionRunsTheDestructorAsANestedCallWhileAMethodRuns) {
  int32_t ship = vm.object_store.CreateObject(ship_);
  // A running class makes the store call the destructor nested instead of starting it as a thread.
  runner.running_class = rock_;
  // The object's threads end while its record still exists.
  bool live_while_killing = false;
  // Checks, at the moment the threads are ended, that the object is still live.
  runner.on_kill = [&](const FakeRunner::Kill& kill) { live_while_killing = vm.object_store.IsLiveObject(kill.object); };
  vm.object_store.DeleteObject(ship, true);
  EXPECT_TRUE(live_while_killing);
  // One nested call: Ship's class, the object as me, code index 2.
  EXPECT_EQ(runner.calls, (std::vector<FakeRunner::Run>{{ship_, ship, 2}}));
  EXPECT_TRUE(runner.starts.empty());
  EXPECT_EQ(runner.kills, (std::vector<FakeRunner::Kill>{{ship, 0, 0}}));
  EXPECT_FALSE(vm.object_store.IsLiveObject(ship));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectTest, WithNoMethodRunningTheDestructorStartsAsAThreadThatTheDeletionSpares) {
  int32_t ship = vm.object_store.CreateObject(ship_);
  vm.object_store.DeleteObject(ship, true);
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_EQ(runner.starts, (std::vector<FakeRunner::Run>{{ship_, ship, 2}}));
  // The destructor yielded in its first run; ending the object's threads
  // must not end it.
  EXPECT_EQ(runner.kills, (std::vector<FakeRunner::Kill>{{ship, 0, 5000001}}));
  EXPECT_FALSE(vm.object_store.IsLiveObject(ship));
}

TEST_F(ObjectTest, ObjectsWithoutDestructorOrNotAskedToRunItGoSilently) {
  int32_t rock = vm.object_store.CreateObject(rock_);
  int32_t ship = vm.object_store.CreateObject(ship_);
  runner.running_class = rock_;
  vm.object_store.DeleteObject(rock, true);
  vm.object_store.DeleteObject(ship, false);
  vm.object_store.DeleteObject(0, true);
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_TRUE(runner.starts.empty());
  // Rock and Ship are both killed with no destructor run; deleting handle 0 kills nothing.
  EXPECT_EQ(runner.kills.size(), 2u);
  EXPECT_EQ(vm.object_store.live_count(), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectTest, ADestructorThatDeletesItsObjectAgainRunsOnce) {
  int32_t ship = vm.object_store.CreateObject(ship_);
  runner.running_class = rock_;
  // The destructor deletes its own object again; the store must not call it a second time.
  runner.on_call = [&](const FakeRunner::Run& run) { vm.object_store.DeleteObject(run.me, true); };
  vm.object_store.DeleteObject(ship, true);
  EXPECT_EQ(runner.calls.size(), 1u);
  EXPECT_FALSE(vm.object_store.IsLiveObject(ship));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectTest, DeletingTwiceIsReportedOnlyInDebugMode) {
  int32_t first = vm.object_store.CreateObject(rock_);
  vm.object_store.DeleteObject(first, true);
  vm.object_store.DeleteObject(first, true);
  // Outside debug mode a repeated delete is silent.
  EXPECT_TRUE(Errors().empty());
  vm.debug_mode = true;
  vm.object_store.DeleteObject(first, true);
  EXPECT_EQ(Errors(), Strings{"Object 3000001 already deleted"});
}

TEST_F(ObjectTest, NewObjectRunsTheConstructorTheClassDefines) {
  int32_t handle = Load("Built", ".class Built\n.method \"_new_()V\"\n  end\n.end\n");
  runner.running_class = rock_;
  int32_t object = vm.object_store.NewObject(handle);
  // NewObject calls _new_ with the new object as me.
  EXPECT_EQ(runner.calls, (std::vector<FakeRunner::Run>{{handle, object, Code(handle, "_new_()V")}}));
  // Without one nothing is called.
  vm.object_store.NewObject(rock_);
  EXPECT_EQ(runner.calls.size(), 1u);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjectTest, CreationOfAnUnknownClassGivesNoObject) {
  EXPECT_EQ(vm.object_store.CreateObject(2000099), 0);
  // Only two classes are loaded, so the class range is 2000001..2000002.
  EXPECT_EQ(Errors(), Strings{"Class handle 2000099 out of range (2000001..2000002)"});
  EXPECT_EQ(vm.object_store.live_count(), 0);
}

TEST_F(ObjectTest, TheHandleRangeEndRefusesCreation) {
  // A store limited to 3000002 holds two objects.
  ObjectStore store(vm, 3000002);
  EXPECT_EQ(store.CreateObject(rock_), 3000001);
  EXPECT_EQ(store.CreateObject(rock_), 3000002);
  EXPECT_EQ(store.CreateObject(rock_), 0);
  EXPECT_EQ(Errors(), Strings{"Out of Object handles (3000000..3000002)"});
  EXPECT_EQ(store.live_count(), 2);
  // The pool's count of blocks in use matches the live objects.
  EXPECT_EQ(store.pool().in_use(), 2);
  // A freed handle is taken again.
  store.DeleteObject(3000001, false);
  EXPECT_EQ(store.CreateObject(rock_), 3000001);
}

TEST_F(ObjectTest, FreedRecordsAndHandlesAreReused) {
  int32_t first = vm.object_store.CreateObject(rock_);
  int32_t second = vm.object_store.CreateObject(rock_);
  ObjectRecord* first_record = &Object(first);
  vm.object_store.DeleteObject(first, false);
  // The ring hands out the slots queued before the freed one first.
  int32_t third = vm.object_store.CreateObject(rock_);
  // The freed 3000001 waits in the ring behind 3000003 and the other queued handles.
  EXPECT_EQ(third, 3000003);
  // The pool hands the freed block out again.
  EXPECT_EQ(&Object(third), first_record);
  EXPECT_EQ(vm.object_store.pool().in_use(), 2);
  // The reused block keeps the peak at two.
  EXPECT_EQ(vm.object_store.pool().high_water(), 2);
  EXPECT_EQ(second, 3000002);
}

// --- Record pools ------------------------------------------------------------

struct Counted {
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() { --alive; }
  int value;
  // Counts constructions minus destructions, so the tests can see that Take constructs a record
  // and Give destroys it.
  static inline int alive = 0;
};

TEST(RecordPoolTest, ChunksFillInOrderAndFreedBlocksComeBackFirst) {
  // Each chunk holds two records.
  RecordPool<Counted> pool(2);
  Counted* a = pool.Take(1);
  Counted* b = pool.Take(2);
  // Records of one chunk are adjacent.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(pool.chunk_count(), 1);
  Counted* c = pool.Take(3);  // the first chunk is full: a second one
  Counted* e = pool.Take(5);
  EXPECT_EQ(pool.chunk_count(), 2);
  pool.Give(a);
  // Four taken, one given back: three alive.
  EXPECT_EQ(Counted::alive, 3);
  // The chunk that served last is full: the search from the first chunk
  // finds a's block.
  Counted* d = pool.Take(4);
  EXPECT_EQ(d, a);
  EXPECT_EQ(d->value, 4);
  EXPECT_EQ(pool.in_use(), 4);
  EXPECT_EQ(pool.high_water(), 4);
  // Freeing every record leaves the peak at 4 and keeps both chunks.
  for (Counted* record : {b, c, d, e}) pool.Give(record);
  EXPECT_EQ(pool.in_use(), 0);
  EXPECT_EQ(pool.high_water(), 4);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(pool.chunk_count(), 2);  // chunks are never given back
  // A record from elsewhere is not taken.
  Counted outside(9);
  // Holds is false for a record outside every chunk.
  EXPECT_FALSE(pool.Holds(&outside));
}

TEST(RecordPoolTest, ArrayRecordsComeFromTheArrayPool) {
  VmState vm;
  int32_t a = vm.arrays.CreateArray(INT32, 1, 3);
  ArrayRecord* record = vm.arrays.FindArray(a);
  // Array records come from the array store's own pool, and a deleted array's block serves the
  // next array.
  EXPECT_TRUE(vm.arrays.pool().Holds(record));
  vm.arrays.DeleteArray(a);
  EXPECT_EQ(vm.arrays.pool().in_use(), 0);
  EXPECT_EQ(vm.arrays.FindArray(vm.arrays.CreateArray(INT32, 1, 3)), record);
}

}  // namespace
}  // namespace vorlax::test
