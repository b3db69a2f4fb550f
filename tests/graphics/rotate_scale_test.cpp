#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/rotate_scale.h"

namespace vorlax {
namespace {

Picture32 Filled(int32_t width, int32_t height, Argb8888 (*colour)(int32_t x, int32_t y)) {
  Picture32 picture;
  picture.width = width;
  picture.height = height;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) picture.pixels.push_back(colour(x, y));
  }
  return picture;
}

// Red 10 × x, green 10 × y, opaque: filtered channels are easy to work out.
Argb8888 Ramp(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(x * 10) << 16) | (uint32_t(y * 10) << 8); }

TEST(RotateScale, DestinationSizes) {
  struct Case {
    int32_t width;
    int32_t height;
    float angle;
    float scale;
    int32_t out_width;
    int32_t out_height;
  };
  const Case cases[] = {
      {10, 10, 0.0f, 2.0f, 21, 21},   // trunc(20) + 1
      {10, 10, 45.0f, 1.0f, 15, 15},  // trunc(√200 + 1)
      {10, 4, 0.0f, 0.5f, 6, 3},      // trunc(5) + 1, trunc(2) + 1
      {30, 40, 90.0f, 1.0f, 51, 51},  // trunc(50 + 1)
      {10, 10, 0.0f, 1.0f, 11, 11},
  };
  for (const Case& c : cases) {
    std::optional<Picture32> out = RotateScale(Filled(c.width, c.height, Ramp), c.angle, c.scale);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, c.out_width) << c.width << "x" << c.height << " " << c.angle << " " << c.scale;
    EXPECT_EQ(out->height, c.out_height);
    EXPECT_EQ(out->pixels.size(), static_cast<size_t>(c.out_width) * c.out_height);
  }
}

TEST(RotateScale, RefusesScalesThatMakeNoPicture) {
  Picture32 source = Filled(4, 4, Ramp);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  for (float scale : {0.0f, -1.0f, nan, infinity, 100000.0f}) {
    EXPECT_FALSE(RotateScale(source, 0.0f, scale)) << scale;
  }
  EXPECT_FALSE(RotateScale(source, nan, 1.0f));
}

TEST(RotateScale, DoublingSamplesWithTheFourTapFilter) {
  // Scale 2: source centre (5, 5), destination centre (10, 10), one
  // destination pixel moves the sample by 4096 / 8192 of a pixel.
  std::optional<Picture32> out = RotateScale(Filled(10, 10, Ramp), 0.0f, 2.0f);
  ASSERT_TRUE(out);
  auto at = [&](int x, int y) { return out->pixels[static_cast<size_t>(y) * 21 + x]; };
  // (10, 10) samples (5, 5) exactly: red (64·50 + 32·60 + 32·50) >> 7 = 52,
  // green the same by symmetry.
  EXPECT_EQ(at(10, 10), 0xFF343400u);
  // (11, 10): half a pixel right, fx 16: weights 48, 48, 16, 16. Red
  // (48·50 + 48·60 + 16·50 + 16·60) >> 7 = 55, green (48·50 + 48·50 + 16·60 + 16·60) >> 7 = 52.
  EXPECT_EQ(at(11, 10), 0xFF373400u);
  // (0, 0) samples (0, 0): red (32·10) >> 7 = 2, green the same.
  EXPECT_EQ(at(0, 0), 0xFF020200u);
  // (17, 10) samples x = 8.5, the last whole position with a right neighbour.
  EXPECT_EQ(at(17, 10) >> 24, 0xFFu);
  // (18, 10) samples x = 9: no pixel to its right, left transparent.
  EXPECT_EQ(at(18, 10), 0u);
  EXPECT_EQ(at(10, 20), 0u);
}

TEST(RotateScale, TransparentNeighboursLendNoColour) {
  // 2 × 2: only (0, 0) has neighbours on both sides. Its right and lower
  // neighbours are transparent red; they count with p00's colour.
  Picture32 source;
  source.width = 2;
  source.height = 2;
  source.pixels = {0xFF804020, 0x00FF0000, 0x00FF0000, 0xFF00FF00};
  std::optional<Picture32> out = RotateScale(source, 0.0f, 1.0f);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width, 3);
  // (0, 0) samples (0, 0) exactly, where p11 weighs nothing: alpha
  // (64·255 + 32·0 + 32·0) >> 7 = 127, and the colour stays 0x804020
  // (with red neighbours red would be (64·128 + 64·255) >> 7 = 191).
  EXPECT_EQ(out->pixels[0], 0x7F804020u);
}

TEST(RotateScale, PositiveAnglesTurnClockwise) {
  // 20 × 20 with only the top-left quarter opaque. A quarter turn clockwise
  // moves it to the top right.
  Picture32 source = Filled(20, 20, [](int32_t x, int32_t y) -> Argb8888 {
    return x < 10 && y < 10 ? 0xFFFFFFFF : 0x00000000;
  });
  std::optional<Picture32> out = RotateScale(source, 90.0f, 1.0f);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width, 29);  // trunc(√800 + 1)
  auto alpha = [&](int x, int y) { return out->pixels[static_cast<size_t>(y) * 29 + x] >> 24; };
  // Destination centre (14, 14); the source spans about 4..24 each way.
  EXPECT_EQ(alpha(19, 9), 0xFFu);  // top right quarter
  EXPECT_EQ(alpha(9, 9), 0u);      // top left
  EXPECT_EQ(alpha(9, 19), 0u);     // bottom left
  EXPECT_EQ(alpha(19, 19), 0u);    // bottom right
}

}  // namespace
}  // namespace vorlax
