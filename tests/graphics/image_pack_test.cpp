#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/image_pack.h"
#include "graphics/image_test_support.h"

namespace vorlax {
namespace {

using testing::Field16;
using testing::RowRecordOffset;

constexpr Argb8888 kClear = 0x00000000;
constexpr Argb8888 kWhite = 0xFFFFFFFF;
constexpr Argb8888 kRed = 0xFFFF0000;
constexpr Argb8888 kGrey = 0xFF808080;

std::vector<uint8_t> Blob(const Surface& surface) {
  return std::vector<uint8_t>(surface.pixels, surface.pixels + surface.packed_size);
}

bool Pack(std::vector<Argb8888>& pixels, int32_t width, int32_t height, int32_t flags, Surface& out) {
  return PackImage(pixels.data(), width, height, width * 4, flags, out);
}

TEST(PackImage, OpaqueEncodingHeaderAndPixels) {
  // 3 × 2: the pitch rounds 6 bytes up to 8.
  std::vector<Argb8888> pixels = {kWhite, kRed, kGrey, 0xFF000000, 0xFF00FF00, 0xFF0000FF};
  Surface surface;
  ASSERT_TRUE(Pack(pixels, 3, 2, 0, surface));
  std::vector<uint8_t> blob = Blob(surface);
  ASSERT_EQ(blob.size(), 16u + 8 * 2);
  const std::vector<uint8_t> header = {0x02, 0x00, 0x35, 0x02, 8, 0, 0, 0, 3, 0, 2, 0, 8, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + 16), header);
  const std::vector<uint8_t> row0 = {0xFF, 0xFF, 0x00, 0xF8, 0x10, 0x84};
  const std::vector<uint8_t> row1 = {0x00, 0x00, 0xE0, 0x07, 0x1F, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(blob.begin() + 16, blob.begin() + 22), row0);
  EXPECT_EQ(std::vector<uint8_t>(blob.begin() + 24, blob.begin() + 30), row1);
  EXPECT_EQ(surface.storage, SurfaceStorage::kPacked);
  EXPECT_EQ(surface.width, 3);
  EXPECT_EQ(surface.height, 2);
  EXPECT_EQ(surface.pitch, 6);
  EXPECT_EQ(surface.packed_size, 32);
  EXPECT_EQ(surface.bad, 0);
}

TEST(PackImage, EncodingChoiceFollowsTheLowestAlpha) {
  struct Case {
    const char* name;
    Argb8888 odd_pixel;
    int32_t flags;
    uint32_t magic;
  };
  const Case cases[] = {
      {"every alpha 240 or more keeps the opaque encoding", 0xF0123456, kPackKeepAlpha, kOpaquePackedMagic},
      {"one alpha 239 pixel makes it the alpha encoding", 0xEF123456, kPackKeepAlpha, kAlphaPackedMagic},
      {"a transparent pixel makes it the alpha encoding", 0x00000000, kPackKeepAlpha, kAlphaPackedMagic},
      {"without keep-alpha alpha is dropped", 0x00000000, 0, kOpaquePackedMagic},
  };
  for (const Case& c : cases) {
    std::vector<Argb8888> pixels(6 * 5, kWhite);
    pixels[17] = c.odd_pixel;
    Surface surface;
    ASSERT_TRUE(Pack(pixels, 6, 5, c.flags, surface)) << c.name;
    EXPECT_EQ(Field16(Blob(surface), 0) | (Field16(Blob(surface), 2) << 16), c.magic) << c.name;
  }
}

TEST(PackImage, AlphaRowRecordByteForByte) {
  // Transparent, five opaque, alpha 16, alpha 239, two transparent.
  const Argb8888 c1 = 0xFF0000FF, c2 = 0xFF00FF00, c3 = 0xFFFF0000, c4 = 0xFFFFFFFF, c5 = 0xF0000000;
  std::vector<Argb8888> pixels = {kClear, c1, c2, c3, c4, c5, 0x10FF0000, 0xEF0000FF, 0x0FFFFFFF, kClear};
  Surface surface;
  ASSERT_TRUE(Pack(pixels, 10, 1, kPackKeepAlpha, surface));
  const std::vector<uint8_t> expected = {
      0x02, 0x01, 0x34, 0x12, 4, 0, 0, 0, 10, 0, 1, 0,  // header
      32, 0, 12, 0, 24, 0,                              // length, singles at 12, quads at 24
      4, 2, 1, 71, 125, 6,                              // 1 clear, quad, opaque, levels 2 and 29, 2 clear
      0x00, 0x00, 0x00, 0xF8, 0x1F, 0x00,               // singles: c5, alpha-16 red, alpha-239 blue
      0, 0, 0, 0, 0, 0,                                 // padding to a multiple of 8
      0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0xFF, 0xFF,   // the quad: c1..c4
  };
  EXPECT_EQ(Blob(surface), expected);
}

TEST(PackImage, VisibleAndTransparentRunOpcodes) {
  struct Case {
    const char* name;
    std::vector<Argb8888> row;
    std::vector<uint8_t> opcodes;
  };
  const std::vector<Argb8888> five_opaque(5, kWhite);
  const std::vector<Argb8888> three_opaque(3, kWhite);
  const Case cases[] = {
      {"five opaque: a quad then a single", five_opaque, {2, 1}},
      {"three opaque: three singles", three_opaque, {1, 1, 1}},
      {"alpha 16 is level 2", {0x10FFFFFF}, {71}},
      {"alpha 239 is level 29", {0xEFFFFFFF}, {125}},
      {"alpha 128 is level 16", {0x80FFFFFF}, {99}},
      {"alpha 15 is transparent", {0x0FFFFFFF}, {4}},
      {"alpha 240 is opaque", {0xF0FFFFFF}, {1}},
      {"a translucent pixel breaks a quad", {kWhite, kWhite, 0x80FFFFFF, kWhite, kWhite}, {1, 1, 99, 1, 1}},
      {"a quad needs four opaque pixels in the run",
       {kWhite, kWhite, kWhite, kWhite, kClear, kWhite, kWhite, kWhite, kWhite, kWhite},
       {2, 4, 2, 1}},
  };
  for (const Case& c : cases) {
    // A second row with a translucent pixel keeps the alpha encoding even
    // when the row under test is opaque.
    int32_t width = static_cast<int32_t>(c.row.size());
    std::vector<Argb8888> pixels = c.row;
    pixels.resize(2 * c.row.size(), 0x80000000);
    Surface surface;
    ASSERT_TRUE(Pack(pixels, width, 2, kPackKeepAlpha, surface)) << c.name;
    std::vector<uint8_t> blob = Blob(surface);
    size_t singles_offset = Field16(blob, 12 + 2);
    EXPECT_EQ(singles_offset, (6 + c.opcodes.size() + 1) & ~size_t{1}) << c.name;
    std::vector<uint8_t> opcodes(blob.begin() + 12 + 6, blob.begin() + 12 + 6 + c.opcodes.size());
    EXPECT_EQ(opcodes, c.opcodes) << c.name;
  }
}

TEST(PackImage, WideTransparentRowSplitsIntoRunsOf126) {
  std::vector<Argb8888> pixels(300 * 2, kClear);
  pixels[300 + 7] = 0x80FFFFFF;  // one translucent pixel in the second row
  Surface surface;
  ASSERT_TRUE(Pack(pixels, 300, 2, kPackKeepAlpha, surface));
  std::vector<uint8_t> blob = Blob(surface);
  // 3 opcodes: singles at 10, no singles, quads at 16, row 16 bytes long.
  const std::vector<uint8_t> row0 = {16, 0, 10, 0, 16, 0, 254, 254, 98, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(blob.begin() + 12, blob.begin() + 28), row0);
  // Row 1: 7 clear (16), level 16 (99), 292 clear (126 + 126 + 40).
  size_t row1 = RowRecordOffset(blob, 1);
  EXPECT_EQ(row1, 28u);
  const std::vector<uint8_t> ops1 = {16, 99, 254, 254, 82};
  EXPECT_EQ(std::vector<uint8_t>(blob.begin() + row1 + 6, blob.begin() + row1 + 11), ops1);
}

TEST(PackImage, RefusesPicturesBeyondTheLimits) {
  struct Case {
    int32_t width;
    int32_t height;
    bool packs;
  };
  const Case cases[] = {{4096, 1, false}, {4095, 1, true}, {1, 65536, false}, {1, 65535, true}, {0, 1, false},
                        {1, 0, false}};
  for (const Case& c : cases) {
    std::vector<Argb8888> pixels(static_cast<size_t>(std::max(c.width, 1)) * std::max(c.height, 1), kWhite);
    Surface surface;
    EXPECT_EQ(Pack(pixels, c.width, c.height, 0, surface), c.packs) << c.width << "x" << c.height;
    if (!c.packs) {
      EXPECT_EQ(surface.pixels, nullptr);
      EXPECT_NE(surface.bad, 0);
    }
  }
}

TEST(PackImage, RefusesARowRecordItsLengthFieldCannotHold) {
  // 2727 translucent pixels: singles at 2734, colours up to 8188, the record
  // rounds up to 8192 bytes. 2726 fill exactly 2732 + 5452 = 8184 bytes.
  for (auto [width, packs] : {std::pair{2727, false}, std::pair{2726, true}}) {
    std::vector<Argb8888> pixels(static_cast<size_t>(width), 0x80123456);
    Surface surface = CreatePlainSurface(2, 2, 0, 0);
    EXPECT_EQ(Pack(pixels, width, 1, kPackKeepAlpha, surface), packs) << width;
    if (!packs) {
      EXPECT_EQ(surface.pixels, nullptr);
      EXPECT_TRUE(surface.owned.empty());
    } else {
      EXPECT_EQ(Field16(Blob(surface), 12), 8184u);
    }
  }
}

TEST(PackImage, DitheringFollowsTheThresholdMatrix) {
  // Every pixel red 100, green 100, blue 255. Red: T = 12.65, rounds up
  // where the 8×8 matrix is below 41. Green: T = 25.70, up where the 16×16
  // matrix is below 179. Blue: T = 30.88, up below 56. Matrix entries at
  // (row, column): 8×8 (0,0) 0, (0,1) 32, (1,0) 48, (1,1) 16, (7,0) 63;
  // 16×16 (0,0) 0, (0,1) 128, (1,0) 192, (1,1) 64, (7,0) 252.
  std::vector<Argb8888> pixels(8 * 8, 0xFF6464FF);
  Surface surface;
  ASSERT_TRUE(Pack(pixels, 8, 8, kPackDither, surface));
  std::vector<uint8_t> blob = Blob(surface);
  auto at = [&](int x, int y) { return Field16(blob, 16 + static_cast<size_t>(y) * 16 + x * 2); };
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return (r << 11) | (g << 5) | b; };
  EXPECT_EQ(at(0, 0), rgb(13, 26, 31));
  EXPECT_EQ(at(1, 0), rgb(13, 26, 31));
  EXPECT_EQ(at(0, 1), rgb(12, 25, 31));
  EXPECT_EQ(at(1, 1), rgb(13, 26, 31));
  EXPECT_EQ(at(0, 7), rgb(12, 25, 30));
  // The pixels changed in place too: the 5-bit level 12 is 12 × 255 / 31 = 98.
  EXPECT_EQ(pixels[8] >> 16 & 0xFF, 98u);
}

TEST(PackImage, NarrowPicturesAreNotDithered) {
  // Straight reduction of red 100 gives 12; dithering would make (0,0) 13.
  std::vector<Argb8888> pixels(3 * 2, 0xFF640000);
  Surface surface;
  ASSERT_TRUE(Pack(pixels, 3, 2, kPackDither, surface));
  EXPECT_EQ(Field16(Blob(surface), 16), 12u << 11);
  EXPECT_EQ(pixels[0], 0xFF640000u);
}

TEST(PackImage, AlphaIsDitheredOnlyWhenKeptAndTranslucent) {
  // Alpha 128: T = 15.90, up to level 16 (alpha 131, opcode 99) where the
  // 8×8 matrix is below 57, else level 15 (alpha 123, opcode 97). Row 7
  // starts with matrix entry 63.
  std::vector<Argb8888> pixels(8 * 8, 0x80FFFFFF);
  pixels[8 * 7 + 1] = 0xF0FFFFFF;  // opaque: left alone
  pixels[8 * 7 + 2] = 0x0A000000;  // transparent: left alone
  Surface surface;
  ASSERT_TRUE(Pack(pixels, 8, 8, kPackDither | kPackKeepAlpha, surface));
  std::vector<uint8_t> blob = Blob(surface);
  EXPECT_EQ(blob[RowRecordOffset(blob, 0) + 6], 99);
  size_t row7 = RowRecordOffset(blob, 7);
  EXPECT_EQ(blob[row7 + 6], 97);
  EXPECT_EQ(blob[row7 + 7], 1);
  EXPECT_EQ(blob[row7 + 8], 4);
  EXPECT_EQ(pixels[8 * 7 + 1] >> 24, 0xF0u);
  EXPECT_EQ(pixels[8 * 7 + 2] >> 24, 0x0Au);
}

TEST(PackImage, RowBytesMayExceedTheWidth) {
  // Two rows of 2 pixels stored 3 words apart: the third word is never read.
  std::vector<Argb8888> pixels = {kWhite, kRed, 0x12345678, kRed, kWhite, 0x12345678};
  Surface surface;
  ASSERT_TRUE(PackImage(pixels.data(), 2, 2, 12, 0, surface));
  std::vector<uint8_t> blob = Blob(surface);
  EXPECT_EQ(Field16(blob, 16), 0xFFFFu);
  EXPECT_EQ(Field16(blob, 18), 0xF800u);
  EXPECT_EQ(Field16(blob, 20), 0xF800u);
  EXPECT_EQ(Field16(blob, 22), 0xFFFFu);
}

TEST(PackImage, EveryPackedPictureChecksOut) {
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    int32_t width = 1 + static_cast<int32_t>(random() % 70);
    int32_t height = 1 + static_cast<int32_t>(random() % 9);
    std::vector<Argb8888> pixels(static_cast<size_t>(width) * height);
    // Alphas drawn from a few values so that runs of each kind occur.
    const uint32_t alphas[] = {0, 0, 0x0F, 0x10, 0x80, 0xEF, 0xF0, 0xFF, 0xFF, 0xFF};
    for (Argb8888& p : pixels) p = (alphas[random() % 10] << 24) | (random() & 0xFFFFFF);
    Surface surface;
    int32_t flags = kPackKeepAlpha | (round % 2 ? kPackDither : 0);
    ASSERT_TRUE(Pack(pixels, width, height, flags, surface));
    std::string error;
    EXPECT_TRUE(CheckPackedImage(Blob(surface), &error)) << width << "x" << height << ": " << error;
    std::vector<uint8_t> blob = Blob(surface);
    for (int y = 0; y < height && Field16(blob, 0) == 0x0102; ++y) {
      EXPECT_EQ(Field16(blob, RowRecordOffset(blob, y)) % 8, 0u);
    }
  }
}

}  // namespace
}  // namespace vorlax
