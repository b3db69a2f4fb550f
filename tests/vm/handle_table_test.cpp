/*
 * Tests HandleTable's handing out of handles and ArrayStore's use of it. A table first queues a
 * fixed number of slots in a ring. Allocation takes from the ring in order, then scans for freed
 * slots the ring had no room for, then grows one slot at a time up to the range limit. After that
 * it returns 0. Freed handles join the back of the ring, so a handle is reused only after every
 * handle queued before it.
 */
#include "vm/handle_table.h"

#include <gtest/gtest.h>

#include "vm_test_support.h"

namespace vorlax::test {
namespace {

// A small table shows the ring's order and the range's end.
class HandleTableTest : public ::testing::Test {
 protected:
  int records[16] = {};
  // Handles start above 100 and never pass 110; four slots are queued at construction.
  HandleTable<int> table{"Test", 4, 100, 110};
};

TEST_F(HandleTableTest, HandsOutTheQueuedSlotsInOrder) {
  // Slot 0 plus the four queued slots 101..104.
  EXPECT_EQ(table.slot_count(), 5);
  for (int32_t expected = 101; expected <= 104; ++expected) EXPECT_EQ(table.Allocate(&records[0]), expected);
  EXPECT_EQ(table.live_count(), 4);
  EXPECT_EQ(table.Find(100), nullptr);  // slot 0 is never handed out
  EXPECT_EQ(table.Find(102), &records[0]);
}

TEST_F(HandleTableTest, AFreedHandleComesBackAfterTheSlotsQueuedBeforeIt) {
  EXPECT_EQ(table.Allocate(&records[1]), 101);
  table.Free(101);
  EXPECT_EQ(table.Find(101), nullptr);
  EXPECT_EQ(table.live_count(), 0);
  // 102..104 were queued first.
  EXPECT_EQ(table.Allocate(&records[2]), 102);
  EXPECT_EQ(table.Allocate(&records[3]), 103);
  EXPECT_EQ(table.Allocate(&records[4]), 104);
  // The freed 101 went behind 102..104 in the ring.
  EXPECT_EQ(table.Allocate(&records[5]), 101);
}

TEST_F(HandleTableTest, FreedHandlesComeBackInTheOrderTheyWereFreed) {
  for (int n = 0; n < 4; ++n) table.Allocate(&records[n]);
  table.Free(103);
  table.Free(101);
  table.Free(104);
  EXPECT_EQ(table.Allocate(&records[5]), 103);
  EXPECT_EQ(table.Allocate(&records[6]), 101);
  EXPECT_EQ(table.Allocate(&records[7]), 104);
  // Nothing queued and no holes: the table grows one slot.
  EXPECT_EQ(table.Allocate(&records[8]), 105);
  EXPECT_EQ(table.slot_count(), 6);
}

TEST_F(HandleTableTest, AFullRingDropsFreedSlotsThatAScanFindsLater) {
  for (int n = 0; n < 8; ++n) table.Allocate(&records[n]);  // 101..108
  // Eight frees into a four-place ring: 101..104 are queued and 105..108 are dropped. The scan
  // later finds those.
  for (int32_t handle = 101; handle <= 108; ++handle) table.Free(handle);
  // The ring holds the first four freed; the scan finds the rest in slot order.
  Ints handed;
  for (int n = 0; n < 8; ++n) handed.push_back(table.Allocate(&records[n]));
  EXPECT_EQ(handed, (Ints{101, 102, 103, 104, 105, 106, 107, 108}));
  // Slot 0 plus 101..108; reuse needed no growth.
  EXPECT_EQ(table.slot_count(), 9);
}

TEST_F(HandleTableTest, NeverRunsPastItsLimit) {
  Ints handed;
  for (int n = 0; n < 12; ++n) handed.push_back(table.Allocate(&records[n]));
  // 110 is the last handle issued; after it, allocation returns 0.
  EXPECT_EQ(handed, (Ints{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 0, 0}));
  EXPECT_EQ(table.highest_handle(), 110);
  EXPECT_FALSE(table.InRange(111));
  EXPECT_EQ(table.Find(111), nullptr);
  table.Free(107);
  // Once full, a freed slot is still handed out again through the ring.
  EXPECT_EQ(table.Allocate(&records[0]), 107);
}

TEST_F(HandleTableTest, IgnoresFreesOfHandlesItDoesNotHold) {
  table.Allocate(&records[0]);
  table.Free(101);
  table.Free(101);
  table.Free(0);
  table.Free(999);
  EXPECT_EQ(table.live_count(), 0);
  Ints handed;
  for (int n = 0; n < 4; ++n) handed.push_back(table.Allocate(&records[n]));
  // The double free and the frees of 0 and 999 queue nothing, so 101 appears once, after 102..104.
  EXPECT_EQ(handed, (Ints{102, 103, 104, 101}));
}

class ArrayHandleTest : public VmTest {};

TEST_F(ArrayHandleTest, ArraysReuseHandlesThroughTheRing) {
  int32_t first = vm.arrays.CreateArray(INT32, 1, 1);
  EXPECT_EQ(first, 4000001);
  vm.arrays.DeleteArray(first);
  Ints handed;
  // 254 handles are still queued behind the freed 4000001: handed[0..253] are 4000002..4000255 and
  // handed[254] is 4000001. Only the next creation grows the table to 4000256.
  for (int n = 0; n < 255; ++n) handed.push_back(vm.arrays.CreateArray(INT32, 1, 1));
  EXPECT_EQ(handed.front(), 4000002);
  EXPECT_EQ(handed[253], 4000255);
  EXPECT_EQ(handed.back(), 4000001);
  EXPECT_EQ(vm.arrays.CreateArray(INT32, 1, 1), 4000256);
  // The counter counts every creation, the deleted array included: 1 + 255 + 1.
  EXPECT_EQ(vm.allocation_counter, 257u);
}

TEST_F(ArrayHandleTest, CreationFailsOnceTheRangeIsUsedUp) {
  uint32_t created = 0;
  // The store counts creations in `created` and stops at 4000300, so exactly 300 arrays fit.
  ArrayStore small(created, 4000300);
  for (int n = 0; n < 300; ++n) ASSERT_NE(small.CreateArray(INT32, 1, 1), 0);
  EXPECT_EQ(small.CreateArray(INT32, 1, 1), 0);
  EXPECT_EQ(small.CreateString("x"), 0);
  // Each refused creation reports, CreateString too.
  EXPECT_EQ(Errors(), (Strings{"Out of Array handles (4000000..4000300)\n",
                               "Out of Array handles (4000000..4000300)\n"}));
  EXPECT_EQ(small.live_count(), 300);
  small.DeleteArray(4000123);
  EXPECT_EQ(small.CreateArray(INT32, 1, 1), 4000123);
}

TEST_F(ArrayHandleTest, LookupReportsRangeAndDeletion) {
  int32_t handle = vm.arrays.CreateArray(INT32, 1, 1);
  vm.arrays.DeleteArray(handle);
  EXPECT_EQ(vm.arrays.LookupArray(handle), nullptr);
  EXPECT_EQ(vm.arrays.LookupArray(4999999), nullptr);
  EXPECT_EQ(vm.arrays.LookupArray(3000001), nullptr);
  // The range in these messages is the table's current extent, not its limit.
  EXPECT_EQ(Errors(), (Strings{"Array handle 4000001 was deleted",
                               "Array handle 4999999 out of range (4000000..4000255)",
                               "Array handle 3000001 out of range (4000000..4000255)"}));
  EXPECT_FALSE(vm.arrays.IsLiveArray(handle));
  vm.arrays.DeleteArray(0);
  // Deleting handle 0 is silently ignored.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayHandleTest, LockCountsNeverGoBelowZero) {
  int32_t handle = vm.arrays.CreateArray(INT32, 1, 1);
  EXPECT_EQ(vm.arrays.LockArray(handle, true), 1);
  EXPECT_EQ(Array(handle).lock_count, 1);
  vm.arrays.LockArray(handle, false);
  vm.arrays.LockArray(handle, false);
  EXPECT_EQ(Errors(), Strings{"Array 4000001 unlocked too many times"});
  EXPECT_EQ(Array(handle).lock_count, 0);
  // Locking an unknown handle returns 0 and reports nothing.
  EXPECT_EQ(vm.arrays.LockArray(4000100, true), 0);
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace vorlax::test
