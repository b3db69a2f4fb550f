/*
 * Checks how Surface objects are made and released. CreatePlainSurface builds an owned 16-bit
 * buffer, filled with the 24-bit colour reduced to 565 unless kPlainSurfaceNoFill is given.
 * Non-positive sizes yield a bad surface. WrapPixels borrows caller memory, which Free must leave
 * intact.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/surface.h"

namespace vorlax {
namespace {

TEST(PlainSurface, IsFilledWithTheReducedColour) {
  Surface surface = CreatePlainSurface(3, 2, 0, 0xFF0000);
  ASSERT_EQ(surface.bad, 0);
  EXPECT_EQ(surface.storage, SurfaceStorage::kOwnedPlain);
  EXPECT_EQ(surface.width, 3);
  EXPECT_EQ(surface.height, 2);
  // 3 pixels of 2 bytes each give a pitch of 6; 0xFF0000 keeps the top 5 red bits, giving 0xF800.
  EXPECT_EQ(surface.pitch, 6);
  EXPECT_EQ(surface.packed_size, 0);
  EXPECT_TRUE(surface.IsPlain());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(surface.Row(y)[x], 0xF800) << x << "," << y;
  }
}

TEST(PlainSurface, NoFillFlagLeavesItBlack) {
  Surface surface = CreatePlainSurface(4, 4, kPlainSurfaceNoFill, 0xFFFFFF);
  ASSERT_EQ(surface.bad, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.Row(y)[x], 0);
  }
}

TEST(PlainSurface, SizesThatAreNotPositiveAreBad) {
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 3}}) {
    Surface surface = CreatePlainSurface(w, h, 0, 0);
    EXPECT_NE(surface.bad, 0) << w << "x" << h;
    EXPECT_EQ(surface.pixels, nullptr);
  }
}

TEST(PlainSurface, MovingKeepsThePixels) {
  Surface first = CreatePlainSurface(2, 2, 0, 0x0000FF);
  Surface second = std::move(first);
  ASSERT_NE(second.pixels, nullptr);
  // After the move, pixels must point into the new owner's buffer; 0x0000FF reduces to 0x001F.
  EXPECT_EQ(second.pixels, second.owned.data());
  EXPECT_EQ(second.Row(1)[1], 0x001F);
}

TEST(SurfaceFree, EmptiesAnOwnedSurface) {
  Surface surface = CreatePlainSurface(8, 8, 0, 0x123456);
  surface.Free();
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_TRUE(surface.owned.empty());
  EXPECT_EQ(surface.owned.capacity(), 0u);
  EXPECT_EQ(surface.width, 0);
  EXPECT_EQ(surface.height, 0);
  EXPECT_EQ(surface.storage, SurfaceStorage::kNone);
}

TEST(SurfaceFree, LeavesBorrowedMemoryAlone) {
  std::vector<uint16_t> frame(4 * 3, 0xABCD);
  // A bottom-up frame: the surface starts at the last row, pitch negative.
  Surface surface = WrapPixels(reinterpret_cast<uint8_t*>(&frame[8]), 4, 3, -8);
  EXPECT_EQ(surface.storage, SurfaceStorage::kBorrowed);
  EXPECT_EQ(surface.bad, 0);
  surface.Row(2)[0] = 0x1111;
  EXPECT_EQ(frame[0], 0x1111);
  surface.Free();
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_EQ(frame[11], 0xABCD);
  frame[11] = 0;  // still ours to write
}

}  // namespace
}  // namespace vorlax
