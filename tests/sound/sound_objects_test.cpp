/*
 * Checks SoundObjects handles: Create counts up from 30000000, each handle holds one asset that
 * starts at zero, and handles that were deleted or never created make SetAsset, AssetOf and Delete
 * fail without changing anything.
 */
#include "sound/sound_objects.h"

#include <gtest/gtest.h>

namespace vorlax {
namespace {

TEST(SoundObjects, HandlesCountUpFrom30000000AndAreNeverReused) {
  SoundObjects objects;
  EXPECT_EQ(objects.Create(), 30000000);
  EXPECT_EQ(objects.Create(), 30000001);
  EXPECT_TRUE(objects.Delete(30000001));
  // The deleted 30000001 is not handed out again; the next handle is one past the last one
  // created.
  EXPECT_EQ(objects.Create(), 30000002);
  EXPECT_EQ(objects.size(), 2u);
}

TEST(SoundObjects, AnObjectRemembersOneAssetStartingAtZero) {
  SoundObjects objects;
  int32_t handle = objects.Create();
  EXPECT_EQ(objects.AssetOf(handle), 0);
  EXPECT_TRUE(objects.SetAsset(handle, 41));
  EXPECT_TRUE(objects.SetAsset(handle, 42));
  EXPECT_EQ(objects.AssetOf(handle), 42);
}

TEST(SoundObjects, MissingHandlesChangeNothing) {
  SoundObjects objects;
  int32_t handle = objects.Create();
  EXPECT_FALSE(objects.SetAsset(handle + 1, 5));
  EXPECT_FALSE(objects.AssetOf(handle + 1).has_value());
  EXPECT_FALSE(objects.Delete(0));
  EXPECT_TRUE(objects.Delete(handle));
  EXPECT_FALSE(objects.Delete(handle));
  EXPECT_FALSE(objects.AssetOf(handle).has_value());
  EXPECT_FALSE(objects.SetAsset(handle, 5));
}

}  // namespace
}  // namespace vorlax
