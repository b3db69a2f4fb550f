/*
 * Tests RgbTo565, which rounds each 8-bit channel to the nearest 5- or 6-bit level, and
 * Rgb565ToRgb, which widens by shifting left and leaves the low bits zero.
 */
#include <gtest/gtest.h>

#include "graphics/pixel_format.h"

namespace vorlax {
namespace {

struct Reduction {
  uint32_t rgb;
  Rgb565 expected;
};

TEST(ColourConversion, ScriptColoursReduceToNearestLevels) {
  const Reduction cases[] = {
      {0xFFFFFF, 0xFFFF},
      {0x000000, 0x0000},
      // 128 × 31 / 255 = 15.56 → 16; 128 × 63 / 255 = 31.62 → 32.
      {0x808080, 0x8410},
      {0xFF0000, 0xF800},
      {0x00FF00, 0x07E0},
      {0x0000FF, 0x001F},
      // 4 × 31 / 255 = 0.49 → 0 and 5 × 31 / 255 = 0.61 → 1: the rounding edge of 5 bits.
      {0x040000, 0x0000},
      {0x050000, 0x0800},
      // 2 × 63 / 255 = 0.49 → 0, 3 × 63 / 255 = 0.74 → 1 for green.
      {0x000200, 0x0000},
      {0x000300, 0x0020},
  };
  for (const Reduction& c : cases) {
    EXPECT_EQ(RgbTo565(c.rgb), c.expected) << std::hex << c.rgb;
  }
  // Only the low 24 bits count: an ARGB word's alpha is ignored.
  EXPECT_EQ(RgbTo565(0x7F808080), 0x8410);
}

TEST(ColourConversion, WideningLeavesLowBitsZero) {
  // 0xFFFF widens to red 31 << 3 = 0xF8 and green 63 << 2 = 0xFC, not 0xFF, while 0x8410 widens
  // back to exactly 0x808080.
  EXPECT_EQ(Rgb565ToRgb(0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(Rgb565ToRgb(0x0000), 0x000000u);
  EXPECT_EQ(Rgb565ToRgb(0xF800), 0xF80000u);
  EXPECT_EQ(Rgb565ToRgb(0x07E0), 0x00FC00u);
  EXPECT_EQ(Rgb565ToRgb(0x001F), 0x0000F8u);
  EXPECT_EQ(Rgb565ToRgb(0x8410), 0x808080u);
}

}  // namespace
}  // namespace vorlax
