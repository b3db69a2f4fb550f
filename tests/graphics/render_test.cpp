// Rendering tests: frames composed with the blitter and compared with
// reference pictures. One picture with every kind of packed pixel (opaque
// quads and singles, transparent runs, translucent pixels) is drawn in each
// blend mode, cut by every edge of the frame and by a clip rectangle, and
// rotated and scaled.
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/image_pack.h"
#include "graphics/pixel_format.h"
#include "graphics/rotate_scale.h"
#include "plain_canvas.h"
#include "reference_picture.h"

namespace vorlax {
namespace {

constexpr Argb8888 Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// 12 x 8: two rows of opaque colour ramps, a transparent row with opaque
// ends, two rows of yellow at rising alpha, then a blue block with a
// translucent column and a transparent right half.
Picture32 TestPicture() {
  Picture32 picture;
  picture.width = 12;
  picture.height = 8;
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 12; ++x) {
      Argb8888 pixel = 0;
      if (y < 2) pixel = Argb(255, x * 20, 200 - y * 100, 255 - x * 20);
      else if (y == 2) pixel = (x == 0 || x == 11) ? Argb(255, 255, 255, 255) : 0;
      else if (y < 5) pixel = Argb(40 + x * 16, 255, 220, 0);
      else if (x < 5) pixel = Argb(255, 30, 60, 200);
      else if (x == 5) pixel = Argb(100, 30, 60, 200);
      picture.pixels.push_back(pixel);
    }
  }
  return picture;
}

Surface Packed(Picture32 picture) {
  Surface surface;
  EXPECT_TRUE(PackImage(picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                        kPackKeepAlpha, surface));
  return surface;
}

// Two greys in 8 x 8 cells, so that blending shows against both.
void Checker(testing::PlainCanvas& canvas, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) canvas.Set(x, y, ((x / 8 + y / 8) % 2) ? RgbTo565(0x606060) : RgbTo565(0xA0A0A0));
}

TEST(RenderTest, BlendModesClippingRotationAndScaling) {
  testing::PlainCanvas canvas(96, 64, 0);
  Checker(canvas, 96, 64);
  Surface& frame = canvas.surface;
  Surface picture = Packed(TestPicture());
  ASSERT_TRUE(picture.IsPacked());

  // The four modes side by side.
  BlitPacked(frame, 2, 2, nullptr, picture, {});
  BlitPacked(frame, 18, 2, nullptr, picture, {.mode = BlitMode::kTranslucent, .level = 16});
  BlitPacked(frame, 34, 2, nullptr, picture, {.mode = BlitMode::kTint, .tint = RgbTo565(0xFF4040)});
  BlitPacked(frame, 50, 2, nullptr, picture,
             {.mode = BlitMode::kTranslucentTint, .tint = RgbTo565(0x40FF40), .level = 20});
  // Cut by each edge of the frame: top, right, left (through a group of four
  // opaque pixels), bottom.
  BlitPacked(frame, 70, -4, nullptr, picture, {});
  BlitPacked(frame, 90, 14, nullptr, picture, {});
  BlitPacked(frame, -7, 14, nullptr, picture, {});
  BlitPacked(frame, 40, 60, nullptr, picture, {});
  // Cut by a clip rectangle.
  ClipRect clip{.left = 20, .top = 20, .right = 27, .bottom = 24};
  BlitPacked(frame, 18, 18, &clip, picture, {});
  // Rotated by 30 degrees, scaled by 2, and both (-45 degrees at 0.75).
  std::optional<Picture32> rotated = RotateScale(TestPicture(), 30.0f, 1.0f);
  std::optional<Picture32> scaled = RotateScale(TestPicture(), 0.0f, 2.0f);
  std::optional<Picture32> both = RotateScale(TestPicture(), -45.0f, 0.75f);
  ASSERT_TRUE(rotated && scaled && both);
  BlitPacked(frame, 38, 20, nullptr, Packed(*rotated), {});
  BlitPacked(frame, 60, 24, nullptr, Packed(*scaled), {});
  BlitPacked(frame, 2, 36, nullptr, Packed(*both), {});

  EXPECT_TRUE(testing::MatchesReference(frame, "blend_clip_rotate"));
}

TEST(RenderTest, PrimitivesOnAPlainSurface) {
  testing::PlainCanvas canvas(40, 30, 0);
  Surface& frame = canvas.surface;
  FillSurface(frame, 0x102040);
  DrawLine(frame, 1, 1, 38, 9, 0xFFFFFF);     // shallow
  DrawLine(frame, 2, 28, 9, 3, 0xFF8000);     // steep, upwards
  DrawLine(frame, -5, 20, 45, 20, 0x00FF00);  // through both edges
  DrawEllipse(frame, 28, 20, 9, 6, 0xFFFF00);
  DrawEllipse(frame, 38, 2, 5, 5, 0xFF00FF);  // cut by the corner
  DrawEllipse(frame, 12, 22, 0, 4, 0x00FFFF); // a vertical line
  Plot(frame, 0, 29, 0xFF0000);
  Plot(frame, 40, 29, 0xFF0000);  // outside: nothing
  EXPECT_TRUE(testing::MatchesReference(frame, "primitives"));
}

}  // namespace
}  // namespace vorlax
