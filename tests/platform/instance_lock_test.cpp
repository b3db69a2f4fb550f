/*
 * Checks an exclusive lock on a file path. While one InstanceLock holds it, another Acquire fails
 * without counting as an error. Release and the destructor each free the lock for the next holder.
 * A path whose folders do not exist fails with IsError set, which tells that case apart from a
 * lock held elsewhere.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vorlax {
namespace {

TEST(InstanceLock, OnlyOneHolderAtATime) {
  testing::TempFolder folder;
  const std::string path = folder / "Game.lock";
  InstanceLock first;
  ASSERT_TRUE(first.Acquire(path));
  EXPECT_TRUE(first.IsHeld());
  {
    InstanceLock second;
    EXPECT_FALSE(second.Acquire(path));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_FALSE(second.IsError());  // held elsewhere, not broken
  }
  first.Release();
  EXPECT_FALSE(first.IsHeld());
  InstanceLock third;
  EXPECT_TRUE(third.Acquire(path));
}

TEST(InstanceLock, ReleasedByTheDestructor) {
  testing::TempFolder folder;
  const std::string path = folder / "Game.lock";
  { InstanceLock scoped; ASSERT_TRUE(scoped.Acquire(path)); }
  InstanceLock next;
  EXPECT_TRUE(next.Acquire(path));
}

TEST(InstanceLock, UncreatableFileIsAnError) {
  testing::TempFolder folder;
  InstanceLock lock;
  EXPECT_FALSE(lock.Acquire(folder / "missing/folder/Game.lock"));
  EXPECT_TRUE(lock.IsError());
  EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
}  // namespace vorlax
