/*
 * Round-trips 16-bit surfaces and 32-bit pictures through the JPEG and PNG writers and back
 * through the decoders, checking the colours stored. Each channel is widened by shifting it to the
 * top of its byte with the low bits zero, so white comes back as 248, 252, 248. The writers return
 * false for packed or empty surfaces and for folders that do not exist, and they expand path
 * variables in the names they are given.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/image_pack.h"
#include "graphics/image_write.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using vorlax::testing::TempFolder;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// 16 × 16, four flat 8 × 8 blocks: white, black, red, blue.
Surface FourBlockSurface() {
  Surface surface = CreatePlainSurface(16, 16, 0, 0);
  const Rgb565 blocks[4] = {0xFFFF, 0x0000, 0xF800, 0x001F};
  for (int y = 0; y < 16; ++y) {
    // The index (y / 8) * 2 + x / 8 runs left to right, then down: pixel (12, 3) is in block 1,
    // black.
    for (int x = 0; x < 16; ++x) surface.Row(y)[x] = blocks[(y / 8) * 2 + x / 8];
  }
  return surface;
}

TEST(WriteJpeg, WritesTheSurfaceWidenedWithLowBitsZero) {
  TempFolder folder;
  Surface surface = FourBlockSurface();
  std::string path = folder / "shot.jpg";
  ASSERT_TRUE(WriteJpeg(path, surface, 95));
  std::optional<PictureRgb> picture = LoadJpeg(Bytes(TempFolder::ReadFile(path)));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 16);
  ASSERT_EQ(picture->height, 16);
  // 0xFFFF is written as (248, 252, 248), not white.
  const int expected[4][3] = {{248, 252, 248}, {0, 0, 0}, {248, 0, 0}, {0, 0, 248}};
  for (int block = 0; block < 4; ++block) {
    // The centres (4, 4), (12, 4), (4, 12) and (12, 12) lie away from block edges, and the
    // tolerance of 3 absorbs the rounding of the lossy encode.
    int x = (block % 2) * 8 + 4;
    int y = (block / 2) * 8 + 4;
    const uint8_t* p = &picture->bytes[(static_cast<size_t>(y) * 16 + x) * 3];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[block][c], 3) << "block " << block << " channel " << c;
  }
}

TEST(WriteJpeg, ExpandsPathVariables) {
  TempFolder folder;
  // The expanded name joins the folder's trailing slash to a backslash, and the test expects
  // frame.jpg directly in the folder.
  SetPathVariable("shots", folder.path() + "/");
  Surface surface = CreatePlainSurface(8, 8, 0, 0x336699);
  ASSERT_TRUE(WriteJpeg("$shots\\frame.jpg", surface, 80));
  EXPECT_TRUE(LoadJpeg(Bytes(folder.Read("frame.jpg"))));
}

TEST(WriteJpeg, RefusesPackedSurfacesAndUnwritablePaths) {
  TempFolder folder;
  std::vector<Argb8888> pixels(4, 0xFFFFFFFF);
  Surface packed;
  ASSERT_TRUE(PackImage(pixels.data(), 2, 2, 8, 0, packed));
  EXPECT_FALSE(WriteJpeg(folder / "packed.jpg", packed, 90));
  EXPECT_TRUE(folder.Read("packed.jpg").empty());
  Surface plain = CreatePlainSurface(4, 4, 0, 0);
  EXPECT_FALSE(WriteJpeg(folder / "no/such/folder/shot.jpg", plain, 90));
  EXPECT_FALSE(WriteJpeg(folder / "empty.jpg", Surface{}, 90));
}

TEST(EncodePng, SurfaceRoundTripsWidenedAsTheScreenshots) {
  Surface surface = FourBlockSurface();
  surface.Row(3)[5] = 0x8410;
  std::optional<Picture32> picture = LoadPng(EncodePng(surface));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 16);
  EXPECT_EQ(picture->pixels[0], 0xFFF8FCF8u);
  EXPECT_EQ(picture->pixels[8], 0xFF000000u);
  EXPECT_EQ(picture->pixels[8 * 16], 0xFFF80000u);
  EXPECT_EQ(picture->pixels[15 * 16 + 15], 0xFF0000F8u);
  // 0x8410 holds 16, 32 and 16; shifted up by 3, 2 and 3, each gives 128.
  EXPECT_EQ(picture->pixels[3 * 16 + 5], 0xFF808080u);
}

TEST(EncodePng, PictureRoundTripsWithAlpha) {
  Picture32 picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x010000FF, 0x7F123456, 0xFFFFFFFF};
  TempFolder folder;
  ASSERT_TRUE(WritePng(folder / "diff.png", picture));
  std::optional<Picture32> back = LoadPng(Bytes(folder.Read("diff.png")));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, picture.pixels);
  // An empty picture encodes to no bytes.
  EXPECT_TRUE(EncodePng(Picture32{}).empty());
}

TEST(WritePng, WritesPlainSurfaces) {
  TempFolder folder;
  ASSERT_TRUE(WritePng(folder / "frame.png", CreatePlainSurface(5, 3, 0, 0xFF0000)));
  std::optional<Picture32> back = LoadPng(Bytes(folder.Read("frame.png")));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 5);
  // Pixel 14 is the last of 5 × 3. Red 0xFF keeps its top 5 bits and widens to 0xF8.
  EXPECT_EQ(back->pixels[14], 0xFFF80000u);
  EXPECT_FALSE(WritePng(folder / "missing/frame.png", CreatePlainSurface(5, 3, 0, 0)));
}

}  // namespace
}  // namespace vorlax
