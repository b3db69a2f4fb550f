/*
 * Checks the JPEG decoder against pictures made by a test encoder. Baseline and progressive files
 * must decode to four flat colour blocks, and truncated or corrupted files must fail with an error
 * text. Widths past 4095 are refused, and decoded RGB triples are widened to opaque ARGB or packed
 * into a surface. FourBlocks makes the input, and ExpectFourBlocks checks each block's centre to
 * within 4 steps of its colour.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/image_pack.h"
#include "graphics/image_test_support.h"

namespace vorlax {
namespace {

using testing::EncodeTestJpeg;

// 16 × 16 in four flat 8 × 8 blocks: each block is one JPEG block, so the
// decoded colours stay within a step or two of the originals.
constexpr uint32_t kBlocks[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};

PictureRgb FourBlocks() {
  PictureRgb picture;
  picture.width = 16;
  picture.height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint32_t rgb = kBlocks[(y / 8) * 2 + x / 8];
      picture.bytes.push_back(static_cast<uint8_t>(rgb >> 16));
      picture.bytes.push_back(static_cast<uint8_t>(rgb >> 8));
      picture.bytes.push_back(static_cast<uint8_t>(rgb));
    }
  }
  return picture;
}

void ExpectFourBlocks(const PictureRgb& picture) {
  ASSERT_EQ(picture.width, 16);
  ASSERT_EQ(picture.height, 16);
  ASSERT_EQ(picture.bytes.size(), 16u * 16 * 3);
  for (int block = 0; block < 4; ++block) {
    // The block's centre pixel.
    int x = (block % 2) * 8 + 4;
    int y = (block / 2) * 8 + 4;
    const uint8_t* p = &picture.bytes[(static_cast<size_t>(y) * 16 + x) * 3];
    for (int c = 0; c < 3; ++c) {
      // Shifts of 16, 8 and 0 take red, green and blue from the block's 0xRRGGBB value.
      int expected = static_cast<int>((kBlocks[block] >> (16 - 8 * c)) & 0xFF);
      EXPECT_NEAR(p[c], expected, 4) << "block " << block << " channel " << c;
    }
  }
}

TEST(LoadJpeg, DecodesBaselineAndProgressive) {
  for (bool progressive : {false, true}) {
    std::string error;
    // The same blocks are encoded both ways, and any decode error is printed with the failure.
    std::optional<PictureRgb> picture = LoadJpeg(EncodeTestJpeg(FourBlocks(), 95, progressive), &error);
    ASSERT_TRUE(picture) << error;
    ExpectFourBlocks(*picture);
  }
}

TEST(LoadJpeg, TruncatedDataFailsWithoutReadingPastIt) {
  std::vector<uint8_t> file = EncodeTestJpeg(FourBlocks(), 95);
  for (size_t cut : {size_t{0}, size_t{2}, size_t{100}, file.size() / 2, file.size() - 10}) {
    // A copy of exactly `cut` bytes, so that a read past it is an address error.
    std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
    std::string error;
    EXPECT_FALSE(LoadJpeg(part, &error)) << "cut at " << cut;
    // Every cut, down to no bytes at all, fails with the decoder's general message.
    EXPECT_NE(error.find("JPEG decoding failed"), std::string::npos) << error;
  }
  // Cut in the image data and closed with an end marker: the scan stops at
  // the marker, and the rest of the picture is not made up.
  size_t scan_data = 0;
  for (size_t i = 0; i + 3 < file.size() && scan_data == 0; ++i) {
    // The start-of-scan length is big-endian and counts its own two bytes but not the marker, so
    // the scan data begins at i + 2 + length.
    if (file[i] == 0xFF && file[i + 1] == 0xDA) scan_data = i + 2 + (file[i + 2] << 8 | file[i + 3]);
  }
  ASSERT_GT(scan_data, 0u);
  // There must be more than 8 bytes of scan data before the final two-byte end marker, so that the
  // cut lands inside the image data.
  ASSERT_LT(scan_data + 8, file.size() - 2);
  size_t middle = (scan_data + file.size() - 2) / 2;
  std::vector<uint8_t> closed(file.begin(), file.begin() + static_cast<ptrdiff_t>(middle));
  closed.push_back(0xFF);
  closed.push_back(0xD9);
  std::string error;
  EXPECT_FALSE(LoadJpeg(closed, &error));
  EXPECT_NE(error.find("ends before the picture does"), std::string::npos) << error;
  // Only the end marker missing: every scan line is there.
  std::vector<uint8_t> no_end(file.begin(), file.end() - 2);
  std::optional<PictureRgb> picture = LoadJpeg(no_end);
  ASSERT_TRUE(picture);
  ExpectFourBlocks(*picture);
}

TEST(LoadJpeg, CorruptDataFails) {
  std::vector<uint8_t> file = EncodeTestJpeg(FourBlocks(), 95);
  std::vector<uint8_t> no_start = file;
  no_start[1] = 0x00;  // the start-of-image marker
  std::vector<uint8_t> bad_frame = file;
  // The frame header's precision byte: find the SOF0 marker.
  for (size_t i = 0; i + 4 < bad_frame.size(); ++i) {
    if (bad_frame[i] == 0xFF && bad_frame[i + 1] == 0xC0) {
      // i + 2 and i + 3 hold the segment length, so i + 4 is the sample precision, which baseline
      // frames set to 8.
      bad_frame[i + 4] = 3;
      break;
    }
  }
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  for (const auto& data : {no_start, bad_frame, text}) {
    std::string error;
    EXPECT_FALSE(LoadJpeg(data, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(LoadJpeg, RefusesPicturesWiderThanThePacker) {
  PictureRgb wide;
  wide.width = 4096;
  wide.height = 8;
  wide.bytes.assign(4096 * 8 * 3, 0);
  std::string error;
  EXPECT_FALSE(LoadJpeg(EncodeTestJpeg(wide, 50), &error));
  EXPECT_NE(error.find("JPEG picture is 4096x8 pixels; the largest is 4095x65535"), std::string::npos) << error;
}

TEST(WidenToArgb, TriplesBecomeOpaquePixels) {
  PictureRgb picture;
  picture.width = 2;
  picture.height = 1;
  picture.bytes = {0x01, 0x02, 0x03, 0xFF, 0x80, 0x00};
  Picture32 wide = WidenToArgb(picture);
  EXPECT_EQ(wide.width, 2);
  EXPECT_EQ(wide.height, 1);
  // Each triple becomes alpha 0xFF followed by red, green and blue.
  EXPECT_EQ(wide.pixels, (std::vector<Argb8888>{0xFF010203, 0xFFFF8000}));
}

TEST(SurfaceFromJpeg, PacksOpaqueWithOrWithoutDithering) {
  std::vector<uint8_t> file = EncodeTestJpeg(FourBlocks(), 95);
  // With or without kPackKeepAlpha the result is the opaque packed format, since the decoded
  // picture holds no alpha.
  for (int32_t flags : {0, kPackDither, kPackDither | kPackKeepAlpha}) {
    Surface surface;
    std::string error;
    ASSERT_TRUE(SurfaceFromJpeg(surface, file, flags, &error)) << error;
    EXPECT_EQ(surface.width, 16);
    EXPECT_EQ(surface.height, 16);
    std::span<const uint8_t> blob(surface.pixels, surface.packed_size);
    // The field at byte 2 is the upper half of the 32-bit magic, which is stored little-endian
    // from byte 0.
    EXPECT_EQ(testing::Field16(blob, 2), kOpaquePackedMagic >> 16);
    EXPECT_TRUE(CheckPackedImage(blob));
  }
  Surface surface;
  // A 50-byte prefix fails and leaves the surface without pixels and with bad set.
  EXPECT_FALSE(SurfaceFromJpeg(surface, std::vector<uint8_t>(file.begin(), file.begin() + 50), 0));
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_NE(surface.bad, 0);
}

}  // namespace
}  // namespace vorlax
