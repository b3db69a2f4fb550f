/*
 * Checks the PNG loader and the PNG-to-surface path against files built in memory by EncodeTestPng
 * from a TestPng description. Each colour type and bit depth is decoded to ARGB and compared with
 * pixels worked out by hand. Interlaced, truncated, damaged and oversized files check that LoadPng
 * either returns whole pixels or fails with a message. SurfaceFromPng is checked to pack with
 * alpha, to give the same sizes as RotateScale when scaling or rotating, and to leave an empty
 * surface after a failure. Random pictures come from RandomRgba, seeded by their size, so each run
 * sees the same samples.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/image_pack.h"
#include "graphics/image_test_support.h"

namespace vorlax {
namespace {

using testing::EncodeTestPng;
using testing::PngHeaderOnly;
using testing::TestPng;

// One decoding case: the samples as written into the file, one value per channel in row order, and
// the ARGB pixels LoadPng must give. The palette, its alpha list and the transparent colour stay
// empty or off unless a case sets them, so the initialisers below may stop after expected.
struct ColourCase {
  const char* name;
  int colour_type;
  int bit_depth;
  uint32_t width;
  uint32_t height;
  std::vector<uint16_t> samples;
  std::vector<Argb8888> expected;
  std::vector<png_color> palette = {};
  std::vector<uint8_t> palette_alpha = {};
  bool has_transparent_colour = false;
  png_color_16 transparent_colour = {};
};

// Calls entry with each index from 0 up to entries - 1. The lambdas below can be passed as plain
// function pointers because they capture nothing.
std::vector<png_color> Palette(int entries, png_color (*entry)(int)) {
  std::vector<png_color> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(entry(i));
  return palette;
}

TEST(LoadPng, EveryColourTypeAndDepthBecomesArgb) {
  const std::vector<png_color> two = {{10, 20, 30}, {200, 100, 50}};
  const std::vector<png_color> four = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}};
  const std::vector<png_color> sixteen =
      Palette(16, [](int i) { return png_color{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i)}; });
  const std::vector<png_color> all = Palette(256, [](int i) { return png_color{uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)}; });
  png_color_16 grey_key{};
  grey_key.gray = 0x80;
  png_color_16 rgb_key{};
  rgb_key.red = 0x11;
  rgb_key.green = 0x22;
  rgb_key.blue = 0x33;

  // Worked examples: low depths stretch to eight bits, so 2-bit grey 1 gives 0x55. 16-bit samples
  // keep only the high byte, so 0x00FF gives 0x00. The transparent key clears alpha only on an
  // exact match, so 0x112234 stays opaque. Index 5 of sixteen is (80, 175, 5), giving 0xFF50AF05.
  // Entries past the end of the alpha list stay opaque, so index 200 of all gives 0xFFC86437.
  const ColourCase cases[] = {
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, 3, 2, {0, 1, 1, 1, 0, 1},
       {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2, 4, 1, {0, 1, 2, 3}, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, 3, 2, {0, 7, 15, 1, 8, 14},
       {0xFF000000, 0xFF777777, 0xFFFFFFFF, 0xFF111111, 0xFF888888, 0xFFEEEEEE}},
      {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8, 3, 1, {0x12, 0x80, 0xFE}, {0xFF121212, 0xFF808080, 0xFFFEFEFE}},
      {"grey 16-bit keeps the high byte", PNG_COLOR_TYPE_GRAY, 16, 3, 1, {0x1234, 0xABCD, 0x00FF},
       {0xFF121212, 0xFFABABAB, 0xFF000000}},
      {"grey 8-bit with a transparent grey", PNG_COLOR_TYPE_GRAY, 8, 2, 1, {0x12, 0x80}, {0xFF121212, 0x00808080}, {},
       {}, true, grey_key},
      {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 3, 1, {0x40, 0x00, 0x80, 0x7F, 0xFF, 0xFF},
       {0x00404040, 0x7F808080, 0xFFFFFFFF}},
      {"grey and alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, 1, {0x4000, 0x01FF, 0xFFFF, 0x8000},
       {0x01404040, 0x80FFFFFF}},
      {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, 2, 1, {0x11, 0x22, 0x33, 0xFE, 0x01, 0x80}, {0xFF112233, 0xFFFE0180}},
      {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, 1, 1, {0x1122, 0x3344, 0x5566}, {0xFF113355}},
      {"RGB 8-bit with a transparent colour", PNG_COLOR_TYPE_RGB, 8, 2, 1, {0x11, 0x22, 0x33, 0x11, 0x22, 0x34},
       {0x00112233, 0xFF112234}, {}, {}, true, rgb_key},
      {"RGBA 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 1, {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x7F, 0xFF},
       {0x44112233, 0xFFFF007F}},
      {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 1, {0x1111, 0x2222, 0x3333, 0x4444}, {0x44112233}},
      {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1, 3, 2, {0, 1, 1, 1, 0, 0},
       {0xFF0A141E, 0xFFC86432, 0xFFC86432, 0xFFC86432, 0xFF0A141E, 0xFF0A141E}, two},
      {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2, 4, 1, {3, 0, 1, 2}, {0xFFFAFBFC, 0xFF010203, 0xFF040506, 0xFF070809},
       four},
      {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, 3, 1, {0, 5, 15}, {0xFF00FF00, 0xFF50AF05, 0xFFF00F0F}, sixteen},
      {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8, 3, 1, {0, 128, 255}, {0xFF0000FF, 0xFF80407F, 0xFFFF7F00}, all},
      {"palette 8-bit with alphas for the first entries", PNG_COLOR_TYPE_PALETTE, 8, 3, 1, {0, 1, 200},
       {0x000000FF, 0x80010000 | 0xFE, 0xFFC86437}, all, {0x00, 0x80}},
      {"palette 2-bit with alphas", PNG_COLOR_TYPE_PALETTE, 2, 2, 1, {1, 3}, {0x20040506, 0xFFFAFBFC}, four,
       {0xFF, 0x20}},
  };
  for (const ColourCase& c : cases) {
    TestPng fixture;
    fixture.width = c.width;
    fixture.height = c.height;
    fixture.colour_type = c.colour_type;
    fixture.bit_depth = c.bit_depth;
    fixture.samples = c.samples;
    fixture.palette = c.palette;
    fixture.palette_alpha = c.palette_alpha;
    fixture.has_transparent_colour = c.has_transparent_colour;
    fixture.transparent_colour = c.transparent_colour;
    std::vector<uint8_t> file = EncodeTestPng(fixture);
    // An ASSERT inside the loop ends the whole test at the first failing case; the case name in
    // the message says which one it was.
    ASSERT_FALSE(file.empty()) << c.name;
    std::string error;
    std::optional<Picture32> picture = LoadPng(file, &error);
    ASSERT_TRUE(picture) << c.name << ": " << error;
    EXPECT_EQ(picture->width, static_cast<int32_t>(c.width)) << c.name;
    EXPECT_EQ(picture->height, static_cast<int32_t>(c.height)) << c.name;
    EXPECT_EQ(picture->pixels, c.expected) << c.name;
  }
}

// Fills width × height × 4 samples from a Mersenne Twister seeded with width × 131 + height, so a
// given size always gives the same picture. Masking with 0xFF keeps every sample within eight
// bits.
TestPng RandomRgba(uint32_t width, uint32_t height, bool interlaced, int compression_level = 6) {
  std::mt19937 random(width * 131 + height);
  TestPng fixture;
  fixture.width = width;
  fixture.height = height;
  fixture.interlaced = interlaced;
  fixture.compression_level = compression_level;
  for (uint32_t i = 0; i < width * height * 4; ++i) fixture.samples.push_back(static_cast<uint16_t>(random() & 0xFF));
  return fixture;
}

// Neither 13 nor 11 is a multiple of the 8 × 8 Adam7 block, so the interlace passes end in partial
// blocks. Each expected pixel is built from its four samples, read as red, green, blue and alpha.
TEST(LoadPng, InterlacedPicturesComeOutWhole) {
  TestPng fixture = RandomRgba(13, 11, true);
  std::optional<Picture32> picture = LoadPng(EncodeTestPng(fixture));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->pixels.size(), 13u * 11);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    const uint16_t* s = &fixture.samples[i * 4];
    Argb8888 expected = (uint32_t{s[3]} << 24) | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
    ASSERT_EQ(picture->pixels[i], expected) << "pixel " << i;
  }
}

TEST(LoadPng, TruncatedDataFails) {
  // Stored without compression, so the image data is long and every cut
  // below lands in a known place.
  std::vector<uint8_t> file = EncodeTestPng(RandomRgba(16, 16, false, 0));
  // At level 0 the 16 × 16 × 4 sample bytes are stored without compression, so the file grows past
  // 1000 bytes and its later cuts fall inside the image data.
  ASSERT_GT(file.size(), 1000u);
  // The cuts are: empty input, inside the 8-byte signature, inside the 25-byte header chunk that
  // follows it, just past that header, further into the data, and 13 bytes short. The last one
  // drops the 12-byte end chunk and the final byte of the chunk before it.
  const size_t cuts[] = {0, 7, 20, 40, 100, file.size() / 2, file.size() - 13};
  for (size_t cut : cuts) {
    std::string error;
    std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_FALSE(LoadPng(part, &error)) << "cut at " << cut;
    EXPECT_NE(error.find("PNG decoding failed"), std::string::npos) << error;
  }
  // The end chunk is never read: the pixels are all there without it.
  std::vector<uint8_t> no_end(file.begin(), file.end() - 12);
  EXPECT_TRUE(LoadPng(no_end));
}

TEST(LoadPng, CorruptDataFails) {
  std::vector<uint8_t> file = EncodeTestPng(RandomRgba(16, 16, false));
  struct Damage {
    const char* name;
    size_t at;
  };
  // Offsets follow the PNG layout: byte 1 is in the signature, bytes 8 to 11 hold the header
  // chunk's length, and bytes 16 to 19 hold its width. XOR with 0x5A changes every byte it
  // touches.
  const Damage damages[] = {
      {"signature", 1},
      {"header length", 10},
      {"header width (its checksum no longer matches)", 18},
      {"image data", file.size() / 2},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = file;
    bad[d.at] ^= 0x5A;
    std::string error;
    EXPECT_FALSE(LoadPng(bad, &error)) << d.name;
    EXPECT_FALSE(error.empty()) << d.name;
  }
  // Plain text, with no PNG signature at all.
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(LoadPng(text));
}

// The files hold only a header, so each refusal must come from the size checks on that header.
// 4095 × 10000 is 40950000 pixels: each side is within its limit, but the total is not. 1000 ×
// 1000 passes both limits, so it fails only because the data is too short.
TEST(LoadPng, OversizedHeadersAreRefusedBeforeDecoding) {
  struct Case {
    uint32_t width;
    uint32_t height;
    const char* reason;
  };
  const Case cases[] = {
      {100000, 100000, "PNG picture is 100000x100000 pixels; the largest is 4095x65535"},
      {4096, 1, "the largest is 4095x65535"},
      {1, 65536, "the largest is 4095x65535"},
      {4095, 10000, "at most 33554432 pixels"},
      {1000, 1000, "too short for a 1000x1000 picture"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = PngHeaderOnly(c.width, c.height);
    ASSERT_FALSE(file.empty());
    std::string error;
    EXPECT_FALSE(LoadPng(file, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// The first picture has no transparent pixel, so its packed data starts with kOpaquePackedMagic,
// read little-endian from the first four bytes. The second is packed in another form, checked by
// its first two bytes and by CheckPackedImage.
TEST(SurfaceFromPng, PacksKeepingAlpha) {
  TestPng opaque;
  opaque.width = 5;
  opaque.height = 2;
  opaque.samples.assign(5 * 2 * 4, 0xF0);  // alpha 240: still the opaque encoding
  TestPng holed = opaque;
  // Sample 4 × 3 + 3 is the alpha of pixel (3, 0).
  holed.samples[4 * 3 + 3] = 0;

  Surface surface;
  std::string error;
  ASSERT_TRUE(SurfaceFromPng(surface, EncodeTestPng(opaque), 0.0f, 1.0f, &error)) << error;
  EXPECT_EQ(surface.width, 5);
  EXPECT_EQ(surface.pixels[0] | surface.pixels[1] << 8 | surface.pixels[2] << 16 | surface.pixels[3] << 24,
            static_cast<int>(kOpaquePackedMagic));
  ASSERT_TRUE(SurfaceFromPng(surface, EncodeTestPng(holed), 0.0f, 1.0f, &error)) << error;
  EXPECT_EQ(surface.pixels[0], 0x02);
  EXPECT_EQ(surface.pixels[1], 0x01);
  EXPECT_TRUE(CheckPackedImage(std::span<const uint8_t>(surface.pixels, surface.packed_size)));
}

TEST(SurfaceFromPng, ScalesWhenAsked) {
  TestPng fixture = RandomRgba(10, 10, false);
  Surface surface;
  ASSERT_TRUE(SurfaceFromPng(surface, EncodeTestPng(fixture), 0.0f, 2.0f));
  // Same sizes as RotateScale: 10 at scale 2 gives trunc(20) + 1 = 21, and 45 degrees at scale 1
  // gives trunc(√200 + 1) = 15.
  EXPECT_EQ(surface.width, 21);
  EXPECT_EQ(surface.height, 21);
  ASSERT_TRUE(SurfaceFromPng(surface, EncodeTestPng(fixture), 45.0f, 1.0f));
  EXPECT_EQ(surface.width, 15);
  EXPECT_TRUE(CheckPackedImage(std::span<const uint8_t>(surface.pixels, surface.packed_size)));
}

// The first call fills the surface, so the checks after the failing call show that a failure
// clears the pixels left by an earlier success and sets bad.
TEST(SurfaceFromPng, FailureLeavesNoPixels) {
  Surface surface;
  ASSERT_TRUE(SurfaceFromPng(surface, EncodeTestPng(RandomRgba(4, 4, false)), 0.0f, 1.0f));
  // Starts like a PNG signature but ends after seven bytes.
  const std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  std::string error;
  EXPECT_FALSE(SurfaceFromPng(surface, junk, 0.0f, 1.0f, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(surface.pixels, nullptr);
  EXPECT_EQ(surface.packed_size, 0);
  EXPECT_NE(surface.bad, 0);
  // A scale the filter refuses fails the same way.
  EXPECT_FALSE(SurfaceFromPng(surface, EncodeTestPng(RandomRgba(4, 4, false)), 0.0f, -1.0f, &error));
  EXPECT_EQ(surface.pixels, nullptr);
}

TEST(ImageLibraries, VersionsComeFromTheHeaders) {
  // The version LoadPng reports must match the libpng header this test is built against.
  EXPECT_STREQ(PngLibraryVersion(), PNG_LIBPNG_VER_STRING);
  EXPECT_NE(std::string(JpegLibraryVersion()).find("62"), std::string::npos) << JpegLibraryVersion();
}

}  // namespace
}  // namespace vorlax
