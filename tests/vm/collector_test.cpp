/*
 * Tests the garbage collector over objects and arrays built on classes loaded from assembled class
 * files. The tests cover which roots keep records alive, that cycles and unreachable records are
 * freed, that long chains are marked, that destructors start through the runner, and what the log
 * and schedule settings do. Each test builds records through the object store and array table,
 * holds some of them from the stack, the fake frames, a static or a lock, runs a collection or a
 * scheduling call, and checks liveness with Live().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "class_table_test_support.h"
#include "vm/collector.h"
#include "vm/object_store.h"

namespace vorlax::test {
namespace {

// Node objects have one OBJECT member "next" and one array member "items";
// Holder has one static "held". Kept has a destructor.
class CollectorTest : public ClassFileTest {
 protected:
  void SetUp() override {
    ClassFileTest::SetUp();
    node_ = Load("Node", ".class Node\n.member OBJECT next\n.member OBJECT[] items\n");
    holder_ = Load("Holder", ".class Holder\n.static OBJECT held\n");
    kept_ = Load("Kept", ".class Kept\n.method \"_delete_()V\"\n  end\n.end\n");
    // The entry indices of next, items and held are looked up once, because MemberSlot and
    // ResolveStaticRef take these indices.
    next_ = Entry(node_, REF_MEMBER, "next");
    items_ = Entry(node_, REF_MEMBER, "items");
    held_ = Entry(holder_, REF_STATIC, "held");
    ASSERT_TRUE(node_ && holder_ && kept_);
  }

  int32_t NewNode() { return vm.object_store.CreateObject(node_); }
  // Returns the member's Value inside the object, so writing its payload changes the object
  // directly.
  Value& Next(int32_t node) { return *vm.object_store.MemberSlot(Object(node), next_); }
  Value& Items(int32_t node) { return *vm.object_store.MemberSlot(Object(node), items_); }
  void Link(int32_t from, int32_t to) { Next(from).payload = to; }
  // An OBJECT[] array holding the objects.
  int32_t ObjectArray(std::vector<int32_t> objects) {
    int32_t handle = vm.arrays.CreateArray(OBJECT, 1, static_cast<int32_t>(objects.size()));
    // Element indices start at 1, so object k is stored at k+1.
    for (size_t k = 0; k < objects.size(); ++k)
      vm.arrays.SetElement(Array(handle), static_cast<int32_t>(k) + 1, objects[k]);
    return handle;
  }
  Value& HeldStatic() { return *vm.classes.ResolveStaticRef(Class(holder_), held_); }

  // Chains mix objects and arrays, so a handle counts as live if either table still holds it.
  bool Live(int32_t handle) { return vm.object_store.IsLiveObject(handle) || vm.arrays.IsLiveArray(handle); }

  int32_t node_ = 0, holder_ = 0, kept_ = 0, next_ = 0, items_ = 0, held_ = 0;
};

// A chain root -> node -> array -> node, reached from each kind of root.
TEST_F(CollectorTest, EveryKindOfRootKeepsWhatItReaches) {
  struct Root {
    const char* name;
    std::function<void(int32_t)> hold;
  };
  // Each root kind holds only the chain's first node. The array and the last node survive only if
  // marking follows the first node's items member and then the array's elements.
  const Root roots[] = {
      {"stack", [this](int32_t first) { vm.stack.Push(OBJECT, first); }},
      {"frames", [this](int32_t first) { frames.locals.push_back(Value{OBJECT, first}); }},
      {"statics", [this](int32_t first) { HeldStatic().payload = first; }},
      {"locked object",
       [this](int32_t first) {
         int32_t locked = NewNode();
         // Nothing refers to the locked node; its lock makes it a root, and its next member
         // carries the chain.
         Link(locked, first);
         vm.object_store.LockObject(locked, true);
       }},
      {"locked array",
       [this](int32_t first) { vm.arrays.LockArray(ObjectArray({first}), true); }},
  };
  for (const Root& root : roots) {
    int32_t first = NewNode();
    int32_t last = NewNode();
    int32_t middle = ObjectArray({last});
    Items(first).payload = middle;
    // loose is held by nothing, so it must be freed in the same collection.
    int32_t loose = NewNode();
    root.hold(first);
    vm.collector.CollectGarbage();
    EXPECT_TRUE(Live(first)) << root.name;
    EXPECT_TRUE(Live(middle)) << root.name;
    EXPECT_TRUE(Live(last)) << root.name;
    EXPECT_FALSE(Live(loose)) << root.name;
    EXPECT_TRUE(Errors().empty()) << root.name;
    // Once the root lets go, the chain goes at the next collection.
    vm.stack.Clear();
    frames.locals.clear();
    HeldStatic().payload = 0;
    // Zeroing every record's lock_count releases the records locked by the lock cases without
    // tracking their handles; AtSlot may give null, which is skipped.
    for (int32_t slot = 1; slot < vm.object_store.table().slot_count(); ++slot)
      if (ObjectRecord* object = vm.object_store.table().AtSlot(slot)) object->lock_count = 0;
    for (int32_t slot = 1; slot < vm.arrays.table().slot_count(); ++slot)
      if (ArrayRecord* array = vm.arrays.table().AtSlot(slot)) array->lock_count = 0;
    vm.collector.CollectGarbage();
    EXPECT_FALSE(Live(first)) << root.name;
    EXPECT_FALSE(Live(middle)) << root.name;
    EXPECT_FALSE(Live(last)) << root.name;
  }
}

TEST_F(CollectorTest, ALockedObjectSurvivesWithNothingReferringToIt) {
  int32_t locked = NewNode();
  vm.object_store.LockObject(locked, true);
  vm.collector.CollectGarbage();
  EXPECT_TRUE(Live(locked));
}

TEST_F(CollectorTest, AnyValuesKeepNothingAlive) {
  int32_t node = NewNode();
  // Values typed ANY do not act as references, even on the stack or in frames, so the node is
  // freed.
  frames.locals.push_back(Value{ANY, node});
  vm.stack.Push(ANY, node);
  vm.collector.CollectGarbage();
  EXPECT_FALSE(Live(node));
}

TEST_F(CollectorTest, UnreachableCyclesThroughMembersAndArraysAreCollected) {
  int32_t a = NewNode();
  int32_t b = NewNode();
  // a and b point at each other, and c's items array holds c, so each group refers to itself but
  // nothing outside reaches it. kept's self-link, rooted on the stack, shows that a cycle with a
  // root survives.
  Link(a, b);
  Link(b, a);
  int32_t c = NewNode();
  int32_t ring = ObjectArray({c});
  Items(c).payload = ring;
  int32_t kept = NewNode();
  Link(kept, kept);
  vm.stack.Push(OBJECT, kept);
  vm.collector.CollectGarbage();
  for (int32_t handle : {a, b, c, ring}) EXPECT_FALSE(Live(handle)) << handle;
  EXPECT_TRUE(Live(kept));
}

TEST_F(CollectorTest, LongChainsAreMarkedWithoutDeepRecursion) {
  int32_t first = NewNode();
  int32_t previous = first;
  for (int n = 0; n < 100000; ++n) {
    int32_t node = NewNode();
    Link(previous, node);
    previous = node;
  }
  vm.stack.Push(OBJECT, first);
  vm.collector.CollectGarbage();
  // A single chain of 100000 links reached from one stack value must leave all 100001 nodes alive.
  EXPECT_EQ(vm.object_store.live_count(), 100001);
}

TEST_F(CollectorTest, StructureElementsHoldingHandlesKeepThemAlive) {
  int32_t in_row = NewNode();
  int32_t in_block = NewNode();
  int32_t array_in_block = vm.arrays.CreateArray(INT32, 1, 1);
  // StructType(2) elements hold two words each, and words holding handles must count as
  // references: the second word of row element 2, and both words of block element (2,1), one a
  // node and one an INT32 array.
  int32_t row = vm.arrays.CreateArray(StructType(2), 1, 2);
  vm.arrays.WriteWords(Array(row), 2)[1] = in_row;
  int32_t block = vm.arrays.CreateArray2D(StructType(2), 1, 2, 1, 2);
  auto words = vm.arrays.WriteWords2D(Array(block), 2, 1);
  words[0] = in_block;
  words[1] = array_in_block;
  vm.stack.Push(ARRAY_FLAG | StructType(2), row);
  vm.stack.Push(ARRAY_FLAG | StructType(2), block);
  vm.collector.CollectGarbage();
  EXPECT_TRUE(Live(in_row));
  EXPECT_TRUE(Live(in_block));
  EXPECT_TRUE(Live(array_in_block));
}

TEST_F(CollectorTest, CollectedObjectsRunTheirDestructors) {
  int32_t kept = vm.object_store.CreateObject(kept_);
  vm.collector.CollectGarbage();
  EXPECT_FALSE(Live(kept));
  // The destructor starts as a thread with the dying object as receiver and code index 1, Kept's
  // only method.
  EXPECT_EQ(runner.starts, (std::vector<FakeRunner::Run>{{kept_, kept, 1}}));
}

TEST_F(CollectorTest, ObjectsAndArraysCreatedByDestructorsSurviveTheCollection) {
  // The new records take handles after the dying object's, where the
  // sweep under way has yet to look.
  int32_t dying = vm.object_store.CreateObject(kept_);
  std::vector<int32_t> created;
  runner.on_start = [&](const FakeRunner::Run&) {
    // While the sweep runs, the destructor hook creates a node and a string and asks for another
    // collection.
    created.push_back(NewNode());
    created.push_back(vm.arrays.CreateString("made while collecting"));
    // A collection asked for by a destructor is ignored.
    vm.collector.CollectGarbage();
  };
  vm.collector.CollectGarbage();
  EXPECT_FALSE(Live(dying));
  ASSERT_EQ(created.size(), 2u);
  for (int32_t handle : created) EXPECT_TRUE(Live(handle)) << handle;
  // collections() stays at 1, so the nested request did not start a second pass.
  EXPECT_EQ(vm.collector.collections(), 1);
  // They are ordinary garbage at the next collection.
  runner.on_start = nullptr;
  vm.collector.CollectGarbage();
  for (int32_t handle : created) EXPECT_FALSE(Live(handle)) << handle;
}

TEST_F(CollectorTest, UnreferencedStringConstantsAreFreedWithoutComplaint) {
  // A constant string that nothing refers to is freed like any array and adds no error.
  int32_t constant = vm.arrays.CreateConstString("title");
  vm.collector.CollectGarbage();
  EXPECT_FALSE(Live(constant));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(CollectorTest, TheLogNamesEachStepAndEveryDeletion) {
  vm.collector_log = true;
  int32_t node = NewNode();
  int32_t array = vm.arrays.CreateArray(INT32, 1, 1);
  vm.stack.Push(OBJECT, 3000200);  // a deleted object on the stack
  vm.collector.CollectGarbage();
  const Strings& prints = sink.prints;
  auto has = [&prints](const std::string& line) {
    return std::find(prints.begin(), prints.end(), line) != prints.end();
  };
  EXPECT_TRUE(has("Start Garbage collecting\n"));
  EXPECT_TRUE(has("Done Garbage collecting\n"));
  // Node, the first class the fixture loads, has handle 2000001.
  EXPECT_TRUE(has("Garbage collecting class 2000001\n"));
  EXPECT_TRUE(has("Deleted Object 3000200 found on the stack\n"));
  EXPECT_TRUE(has(FormatText("Deleting Object %d\n", node)));
  EXPECT_TRUE(has(FormatText("Deleting Array %d\n", array)));
}

TEST_F(CollectorTest, TheItemCountIsShownInDebugModeUnderTheDefaultSetting) {
  vm.debug_mode = true;
  NewNode();
  NewNode();
  vm.collector.CollectGarbage();
  // In debug mode the printed count is 2, the two nodes, and the allocation counter is back at 0
  // after the collection.
  EXPECT_NE(std::find(sink.prints.begin(), sink.prints.end(), "Garbage Collecting 2 items\n"), sink.prints.end());
  EXPECT_EQ(vm.allocation_counter, 0u);
}

// --- Schedule -------------------------------------------------------------------

TEST_F(CollectorTest, APositiveSettingCollectsEveryNPlusOneFrames) {
  // Setting 5 collects on every sixth call of CollectIfDue, so over 18 frames it collects at
  // frames 6, 12 and 18.
  vm.collector.SetCollectorSetting(5);
  std::vector<int> collected_at;
  for (int frame = 1; frame <= 18; ++frame) {
    int64_t before = vm.collector.collections();
    vm.collector.CollectIfDue();
    if (vm.collector.collections() != before) collected_at.push_back(frame);
  }
  EXPECT_EQ(collected_at, (std::vector<int>{6, 12, 18}));
}

TEST_F(CollectorTest, TheDefaultSettingCollectsAfterMoreThanAHundredAllocations) {
  EXPECT_EQ(vm.collector.setting(), kCollectByAllocations);
  for (int n = 0; n < 100; ++n) NewNode();
  vm.collector.CollectIfDue();
  EXPECT_EQ(vm.collector.collections(), 0);
  // After 100 allocations CollectIfDue does nothing. This array is the 101st allocation, so arrays
  // count toward the threshold, and the collection frees every unrooted node.
  vm.arrays.CreateArray(INT32, 1, 1);
  vm.collector.CollectIfDue();
  EXPECT_EQ(vm.collector.collections(), 1);
  EXPECT_EQ(vm.object_store.live_count(), 0);
}

TEST_F(CollectorTest, OtherSettingsDecideWhenToCollect) {
  for (int n = 0; n < 200; ++n) NewNode();
  // Setting 0 never collects, neither once per frame nor before nested calls.
  vm.collector.SetCollectorSetting(0);
  for (int frame = 0; frame < 10; ++frame) vm.collector.CollectIfDue();
  vm.collector.CollectBeforeNestedCall();
  EXPECT_EQ(vm.collector.collections(), 0);

  // kCollectBeforeNestedCalls ignores CollectIfDue and collects only in CollectBeforeNestedCall.
  vm.collector.SetCollectorSetting(kCollectBeforeNestedCalls);
  vm.collector.CollectIfDue();
  EXPECT_EQ(vm.collector.collections(), 0);
  vm.collector.CollectBeforeNestedCall();
  EXPECT_EQ(vm.collector.collections(), 1);

  // -1 collects at once and leaves the setting as it was.
  vm.collector.SetCollectorSetting(kCollectNow);
  EXPECT_EQ(vm.collector.collections(), 2);
  EXPECT_EQ(vm.collector.setting(), kCollectBeforeNestedCalls);
}

}  // namespace
}  // namespace vorlax::test
