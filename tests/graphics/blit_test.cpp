/*
 * Tests BlitPacked, which draws a packed picture onto a plain RGB565 surface, together with
 * Blend565 and Tint565, whose results serve as the expected values for every blended pixel.
 * Pictures come in two encodings. AlphaBlob and AlphaRow build rows of skips, opaque pixels,
 * translucent pixels with a level, and four-pixel quads. OpaqueBlob builds padded rows of plain
 * pixels. PackedSurface wraps either encoding, and the result is drawn onto a PlainCanvas whose
 * Pixels, At and Padding are compared with expected vectors. For clipping, ExpectedDrawing models
 * the drawing pixel by pixel, and ExpectPlacementsDrawn repeats each placement over several kinds
 * of destination and blob; truncated blobs and refused surfaces get their own tests.
 */
#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/packed_blob_builder.h"
#include "graphics/pixel_format.h"
#include "graphics/plain_canvas.h"

namespace vorlax {
namespace {

using testing::AlphaBlob;
using testing::AlphaRow;
using testing::OpaqueBlob;
using testing::PackedSurface;
using testing::PlainCanvas;

// RGB565 words as the worked values bear out: red in the top 5 bits, green in the middle 6, blue
// in the low 5.
constexpr Rgb565 kWhite = 0xFFFF;
constexpr Rgb565 kBlack = 0x0000;
constexpr Rgb565 kRed = 0xF800;
constexpr Rgb565 kGreen = 0x07E0;
constexpr Rgb565 kBlue = 0x001F;
// Canvases start in this colour; tests that judge drawing by what differs from it rely on no drawn
// pixel equalling it.
constexpr Rgb565 kBackground = 0x5555;

// Every case agrees with each channel becoming d + ⌊(s − d)·level/32⌋. For white over black at 16
// that gives red ⌊31·16/32⌋ = 15, green 31 and blue 15, so 0x7800 | 0x03E0 | 0x000F = 0x7BEF.
// Black over white gives red 31 + ⌊−15.5⌋ = 15, the same word.
TEST(Blend565, MatchesTheWorkedExamples) {
  struct Case {
    Rgb565 source, destination;
    uint32_t level;
    Rgb565 expected;
  };
  // At level 31, white over black is red ⌊31·31/32⌋ = 30, green 61 and blue 30, which is 0xF7BE,
  // one step short of white; only level 32 copies the source.
  const Case cases[] = {
      {kWhite, kBlack, 16, 0x7BEF},
      {kBlack, kWhite, 16, 0x7BEF},
      {kRed, kBlue, 16, 0x780F},
      {kWhite, kBlack, 31, 0xF7BE},
      // Level 32 is the source, level 0 the destination.
      {0x1234, 0xABCD, 32, 0x1234},
      {0x1234, 0xABCD, 0, 0xABCD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Blend565(c.source, c.destination, c.level), c.expected)
        << std::hex << c.source << " over " << c.destination << " at " << std::dec << c.level;
  }
}

// The cases agree with L = (r + g + b) >> 2 over the source's 5-, 6- and 5-bit channels, then each
// tint channel times L/32, rounded down. Black has L = 0, so every tint yields black, and the
// white-under-red case keeps only red 30, which is 0xF000.
TEST(Tint565, ScalesTheTintByTheSourceLuminance) {
  struct Case {
    Rgb565 source, tint, expected;
  };
  const Case cases[] = {
      // L = (63 + 31 + 31) >> 2 = 31: each channel × 31 / 32, rounded down.
      {kWhite, kWhite, 0xF7BE},
      // L = 31 >> 2 = 7: red 6, green 13, blue 6.
      {kRed, kWhite, 0x31A6},
      {kBlue, kWhite, 0x31A6},
      // L = 63 >> 2 = 15: red 14, green 29, blue 14.
      {kGreen, kWhite, 0x73AE},
      {kWhite, kRed, 0xF000},
      {kBlack, kWhite, kBlack},
      {kBlack, 0x1234, kBlack},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tint565(c.source, c.tint), c.expected) << std::hex << c.source << " tinted " << c.tint;
  }
}

// Each kind of source pixel in each mode, over pure blue. White over blue at
// level a is red ⌊31a/32⌋, green ⌊63a/32⌋, blue 31; white tinted red is
// 0xF000, which over blue at a keeps red ⌊30a/32⌋ and blue 31 + ⌊−31a/32⌋.
TEST(BlitPacked, AlphaEncodingAppliesEachModeToEachKindOfPixel) {
  struct Case {
    const char* name;
    BlitParams params;
    Rgb565 opaque, translucent;
  };
  // In translucent 16, the level-16 white pixel blends at 8: red ⌊31·8/32⌋ = 7, green ⌊63·8/32⌋ =
  // 15, blue stays 31, giving 0x3800 | 0x01E0 | 0x001F = 0x39FF.
  const Case cases[] = {
      {"normal", {BlitMode::kNormal, 0, 0}, kWhite, 0x7BFF},                   // e = 16
      {"translucent 16", {BlitMode::kTranslucent, 0, 16}, 0x7BFF, 0x39FF},      // k = 16; 16·16 >> 5 = 8
      {"translucent 30", {BlitMode::kTranslucent, 0, 30}, 0xEF7F, 0x73BF},      // k = 30; 30·16 >> 5 = 15
      {"tint", {BlitMode::kTint, kRed, 0}, 0xF000, 0x780F},                     // tint, then e = 16
      {"translucent tint", {BlitMode::kTranslucentTint, kRed, 16}, 0x780F, 0x3817},  // k = 16, then 8
  };
  // The row holds seven pixels in this order: one opaque, one at level 16, one skipped that keeps
  // the blue, then a quad of four opaque ones. Each expected vector follows that order.
  const Surface image = PackedSurface(
      AlphaBlob(7, {AlphaRow().Opaque(kWhite).Translucent(16, kWhite).Skip(1).Quad(kWhite, kWhite, kWhite, kWhite)}),
      7, 1);
  for (const Case& c : cases) {
    PlainCanvas canvas(7, 1, kBlue);
    BlitPacked(canvas.surface, 0, 0, nullptr, image, c.params);
    const std::vector<Rgb565> expected = {c.opaque, c.translucent, kBlue, c.opaque, c.opaque, c.opaque, c.opaque};
    EXPECT_EQ(canvas.Pixels(), expected) << c.name;
  }
}

// Opaque(kBlack, 0) is still drawn: the expected sixth pixel is black, not the background. Both
// black pixels therefore check that L = 0 clears any tint.
TEST(BlitPacked, TintTurnsWhiteGreyByLuminanceAndKeepsBlackBlack) {
  const Surface image = PackedSurface(
      AlphaBlob(6, {AlphaRow().Quad(kWhite, kRed, kGreen, kBlack).Opaque(kBlue).Opaque(kBlack, 0)}), 6, 1);
  // With a white tint, every pixel turns into the grey of its luminance. Red and blue both have L
  // = 7 and give 0x31A6.
  PlainCanvas grey(6, 1, kBackground);
  BlitPacked(grey.surface, 0, 0, nullptr, image, {BlitMode::kTint, kWhite, 0});
  EXPECT_EQ(grey.Pixels(), (std::vector<Rgb565>{0xF7BE, 0x31A6, 0x73AE, kBlack, 0x31A6, kBlack}));

  // Whatever the tint, the black pixels at columns 3 and 5 stay black, since their luminance is 0.
  for (Rgb565 tint : {kRed, kGreen, Rgb565{0x1234}}) {
    PlainCanvas canvas(6, 1, kBackground);
    BlitPacked(canvas.surface, 0, 0, nullptr, image, {BlitMode::kTint, tint, 0});
    EXPECT_EQ(canvas.At(3, 0), kBlack) << std::hex << tint;
    EXPECT_EQ(canvas.At(5, 0), kBlack) << std::hex << tint;
  }
}

// The opaque encoding ignores tints and blends only in kTranslucent, with
// level k·32/31 (1 → 1, 16 → 16, 30 → 30, 31 and above → a copy).
TEST(BlitPacked, OpaqueEncodingCopiesOrBlendsAtTheScaledLevel) {
  struct Case {
    const char* name;
    BlitParams params;
    std::vector<Rgb565> expected;  // white, red, black over blue
  };
  const Case cases[] = {
      {"normal", {BlitMode::kNormal, 0, 0}, {kWhite, kRed, kBlack}},
      {"tint copies", {BlitMode::kTint, kGreen, 0}, {kWhite, kRed, kBlack}},
      {"translucent tint copies", {BlitMode::kTranslucentTint, kGreen, 16}, {kWhite, kRed, kBlack}},
      // Red: 29 of 30·31/32; blue 31 + ⌊−30·31/32⌋ = 1.
      {"translucent 30", {BlitMode::kTranslucent, 0, 30}, {0xEF7F, 0xE801, 0x0001}},
      {"translucent 16", {BlitMode::kTranslucent, 0, 16}, {0x7BFF, 0x780F, 0x000F}},
      {"translucent 1", {BlitMode::kTranslucent, 0, 1}, {0x003F, 0x001E, 0x001E}},
      {"translucent 31", {BlitMode::kTranslucent, 0, 31}, {kWhite, kRed, kBlack}},
      {"translucent 0", {BlitMode::kTranslucent, 0, 0}, {kBlue, kBlue, kBlue}},
  };
  const Surface image = PackedSurface(OpaqueBlob(3, 1, {kWhite, kRed, kBlack}), 3, 1);
  for (const Case& c : cases) {
    PlainCanvas canvas(3, 1, kBlue);
    BlitPacked(canvas.surface, 0, 0, nullptr, image, c.params);
    EXPECT_EQ(canvas.Pixels(), c.expected) << c.name;
  }
}

// Rows long enough for the blended blocks and their scalar tails, with
// colours whose channels lie on both sides of the destination's; expected
// values from the shared blend and tint, per the mode table.
TEST(BlitPacked, LongRowsBlendEveryPixelAsTheSharedBlend) {
  constexpr int kWidth = 37, kHeight = 3;
  // A fixed linear congruential generator gives the same pseudo-random colours on every run, so a
  // failure repeats. The top 16 bits of the 32-bit state become each colour.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<Rgb565>(seed >> 16);
  };
  std::vector<Rgb565> source(kWidth * kHeight), background(kWidth * kHeight);
  for (Rgb565& p : source) p = next();
  for (Rgb565& p : background) p = next();
  // Levels cycle through 2 to 29 along each diagonal, so neighbouring pixels differ, and no pixel
  // is either a plain copy (32) or untouched (0).
  auto level = [](int x, int y) { return static_cast<uint32_t>(2 + (x + y) % 28); };
  std::vector<AlphaRow> alpha_rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) alpha_rows[y].Translucent(static_cast<int>(level(x, y)), source[y * kWidth + x]);
  }
  // Each draw needs a new canvas, because BlitPacked writes into the destination and each check
  // assumes the original random background beneath.
  auto fresh_canvas = [&] {
    auto canvas = std::make_unique<PlainCanvas>(kWidth, kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) canvas->Set(x, y, background[y * kWidth + x]);
    }
    return canvas;
  };

  const Surface opaque = PackedSurface(OpaqueBlob(kWidth, kHeight, source), kWidth, kHeight);
  auto translucent = fresh_canvas();
  // For the opaque encoding, level 20 scales to ⌊20·32/31⌋ = 20, so every pixel must equal
  // Blend565 at 20.
  BlitPacked(translucent->surface, 0, 0, nullptr, opaque, {BlitMode::kTranslucent, 0, 20});
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int i = y * kWidth + x;
      EXPECT_EQ(translucent->At(x, y), Blend565(source[i], background[i], 20)) << x << "," << y;  // 20·32/31 = 20
    }
  }

  const Rgb565 tint = 0xC618;
  const BlitParams modes[] = {
      {BlitMode::kNormal, 0, 0},
      {BlitMode::kTranslucent, 0, 23},
      {BlitMode::kTint, tint, 0},
      {BlitMode::kTranslucentTint, tint, 9},
  };
  std::vector<uint8_t> blob = AlphaBlob(kWidth, alpha_rows);
  // The second pass grows the same blob once, by 1024 zero bytes, so the rows are also read with
  // room past their end.
  for (bool spare_bytes : {false, true}) {
    if (spare_bytes) blob.resize(blob.size() + 1024);
    const Surface alpha = PackedSurface(blob, kWidth, kHeight);
    for (const BlitParams& mode : modes) {
      auto canvas = fresh_canvas();
      BlitPacked(canvas->surface, 0, 0, nullptr, alpha, mode);
      const bool tinted = mode.mode == BlitMode::kTint || mode.mode == BlitMode::kTranslucentTint;
      const bool scaled = mode.mode == BlitMode::kTranslucent || mode.mode == BlitMode::kTranslucentTint;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int i = y * kWidth + x;
          const Rgb565 s = tinted ? Tint565(source[i], tint) : source[i];
          // In the scaled modes, a pixel's own level is multiplied by the mode's level and shifted
          // down by 5. At mode level 23, a pixel of level 29 blends at (23·29) >> 5 = 20. In the
          // other modes the pixel's level is used as it stands.
          const uint32_t e = scaled ? (static_cast<uint32_t>(mode.level) * level(x, y)) >> 5 : level(x, y);
          EXPECT_EQ(canvas->At(x, y), Blend565(s, background[i], e))
              << "mode " << int(mode.mode) << " at " << x << "," << y << (spare_bytes ? ", spare bytes" : "");
        }
      }
    }
  }
}

// A picture written out pixel by pixel (0 = transparent) with the opcodes
// that encode it, drawn at many positions and clips; every destination pixel
// is then the picture's pixel when it lies in the visible area and is not
// transparent, and the background otherwise. Its translucent pixels have
// level 32 (opcode 131, which the packer never writes), so that they take
// the translucent path but draw their colour unchanged.
constexpr Rgb565 A(int x) { return static_cast<Rgb565>(0x1001 + x); }
// A, B and C give every pixel of rows 0, 1 and 2 its own nonzero colour. That lets 0 mark
// transparency, and a pixel drawn in the wrong place shows up.
constexpr Rgb565 B(int x) { return static_cast<Rgb565>(0x2001 + x); }
constexpr Rgb565 C(int x) { return static_cast<Rgb565>(0x3001 + x); }

constexpr int kPictureWidth = 12;
constexpr int kPictureHeight = 3;
const std::vector<Rgb565> kAlphaPicture = {
    A(0), A(1), A(2), A(3), 0, 0, 0, A(7), A(8), A(9), A(10), A(11),  //
    B(0), 0, B(2), B(3), B(4), B(5), B(6), B(7), B(8), 0, 0, 0,       //
    C(0), C(1), C(2), 0, 0, 0, 0, 0, C(8), C(9), C(10), C(11),        //
};

// Each row must add up to the 12 columns of kAlphaPicture: row 0 is 4 + 3 + 1 + 4, row 1 is 1 + 1
// + 4 + 3 + 3, and row 2 is 1 + 1 + 1 + 5 + 4.
std::vector<uint8_t> AlphaPictureBlob() {
  return AlphaBlob(kPictureWidth,
                   {
                       AlphaRow().Quad(A(0), A(1), A(2), A(3)).Skip(3).Opaque(A(7)).Quad(A(8), A(9), A(10), A(11)),
                       AlphaRow()
                           .Translucent(32, B(0))
                           .Skip(1)
                           .Quad(B(2), B(3), B(4), B(5))
                           .Translucent(32, B(6))
                           .Translucent(32, B(7))
                           .Translucent(32, B(8))
                           .Skip(3),
                       AlphaRow()
                           .Opaque(C(0))
                           .Translucent(32, C(1))
                           .Opaque(C(2), 0)
                           .Skip(5)
                           .Quad(C(8), C(9), C(10), C(11)),
                   });
}

// The canvas is narrower than the 12-column picture, so even a placement at x = 0 loses the
// picture's right edge.
constexpr int kCanvasWidth = 10;
constexpr int kCanvasHeight = 6;

// x and y are where the picture's top-left pixel lands. When clip is present, it further limits
// which destination pixels may change.
struct Placement {
  const char* name;
  int32_t x, y;
  std::optional<ClipRect> clip;
};

// Expected canvas contents, row by row, for one placement of the picture, with 0 treated as
// transparent.
std::vector<Rgb565> ExpectedDrawing(const std::vector<Rgb565>& picture, int width, int height,
                                    const Placement& p) {
  std::vector<Rgb565> expected;
  for (int64_t y = 0; y < kCanvasHeight; ++y) {
    for (int64_t x = 0; x < kCanvasWidth; ++x) {
      // The clip is half-open: left and top count as inside, right and bottom do not. A clip whose
      // right lies left of its left therefore hides every pixel.
      const bool clipped = p.clip && (x < p.clip->left || x >= p.clip->right || y < p.clip->top || y >= p.clip->bottom);
      // The 64-bit arithmetic keeps this exact at the int limits. With p.x = INT_MIN and x = 0, px
      // = 2^31, which fails px < width instead of wrapping round.
      const int64_t px = x - p.x, py = y - p.y;
      Rgb565 colour = kBackground;
      if (!clipped && px >= 0 && px < width && py >= 0 && py < height && picture[py * width + px] != 0) {
        colour = picture[py * width + px];
      }
      expected.push_back(colour);
    }
  }
  return expected;
}

// Draws with every kind of destination (rows top-down or bottom-up with a
// padded pitch) and with the blob followed by spare bytes or not (which
// decides whether rows are walked with or without read checks).
void ExpectPlacementsDrawn(const std::vector<uint8_t>& blob, const std::vector<Rgb565>& picture, int width,
                           int height, const std::vector<Placement>& placements) {
  // A copy of the blob followed by 4096 bytes of 0xCC. Rows near the end then have bytes after
  // them, and any such byte drawn would appear as a wrong colour.
  const std::vector<uint8_t> padded = [&blob] {
    std::vector<uint8_t> bytes = blob;
    bytes.resize(blob.size() + 4096, 0xCC);
    return bytes;
  }();
  for (const Placement& p : placements) {
    for (bool bottom_up : {false, true}) {
      for (const std::vector<uint8_t>* bytes : {&blob, &padded}) {
        Surface image = PackedSurface(*bytes, width, height);
        // Bottom-up canvases also get three padding pixels per row, and the loop below requires
        // them to stay background.
        PlainCanvas canvas(kCanvasWidth, kCanvasHeight, kBackground, bottom_up ? kCanvasWidth + 3 : 0, bottom_up);
        const ClipRect* clip = p.clip ? &*p.clip : nullptr;
        BlitPacked(canvas.surface, p.x, p.y, clip, image, {});
        EXPECT_EQ(canvas.Pixels(), ExpectedDrawing(picture, width, height, p))
            << p.name << (bottom_up ? ", bottom-up" : "") << (bytes == &padded ? ", spare bytes" : "");
        for (Rgb565 pad : canvas.Padding()) EXPECT_EQ(pad, kBackground) << p.name;
      }
    }
  }
}

// The placements move the left and right edges across each kind of run in the picture and push
// whole rows off the top and bottom. They also use the int limits and clips that are empty,
// inverted, partial or larger than the canvas.
TEST(BlitPacked, AlphaEncodingIsClippedOnEverySide) {
  const std::vector<Placement> placements = {
      {"whole rows, right edge cutting a quad", 0, 1, std::nullopt},
      {"left edge in the middle of a quad", -2, 0, std::nullopt},
      {"left edge on a quad's last pixel and in row 1's quad", -3, 2, std::nullopt},
      {"left edge on a quad boundary", -4, 0, std::nullopt},
      {"left edge inside a transparent run", -5, 1, std::nullopt},
      {"left edge just after a run, inside a translucent one", -7, 0, std::nullopt},
      {"right edge cutting a translucent run", 3, 0, std::nullopt},
      {"one column left", -11, 0, std::nullopt},
      {"top row skipped", 0, -1, std::nullopt},
      {"two top rows skipped", -1, -2, std::nullopt},
      {"bottom rows cut", 0, 4, std::nullopt},
      {"last row only", 1, 5, std::nullopt},
      {"right edge cutting a quad after its first pixel", 7, 0, std::nullopt},
      {"one column right", 9, 0, std::nullopt},
      {"outside left", -12, 0, std::nullopt},
      {"outside right", 10, 0, std::nullopt},
      {"outside top", 0, -3, std::nullopt},
      {"outside bottom", 0, 6, std::nullopt},
      {"far left", INT_MIN, 0, std::nullopt},
      {"far right", INT_MAX, 0, std::nullopt},
      {"far down", 0, INT_MAX, std::nullopt},
      {"clip inside", 1, 0, ClipRect{3, 1, 7, 3}},
      {"clip cutting a quad on the left", 0, 0, ClipRect{2, 0, 10, 6}},
      {"clip cutting one quad on both sides", -3, 0, ClipRect{0, 0, 2, 6}},
      {"clip cutting rows", 0, 0, ClipRect{0, 1, 10, 2}},
      {"clip partly off the surface", -1, -1, ClipRect{-5, -5, 4, 2}},
      {"clip larger than the surface", -2, 0, ClipRect{-100, -100, 100, 100}},
      {"empty clip", 0, 0, ClipRect{5, 0, 5, 6}},
      {"clip beside the picture", 0, 0, ClipRect{0, 3, 10, 6}},
      {"inverted clip", 0, 0, ClipRect{8, 4, 2, 1}},
  };
  ExpectPlacementsDrawn(AlphaPictureBlob(), kAlphaPicture, kPictureWidth, kPictureHeight, placements);
}

TEST(BlitPacked, OpaqueEncodingIsClippedOnEverySide) {
  // 5 pixels a row: each row has one pad pixel, which must never be drawn.
  constexpr int kWidth = 5, kHeight = 3;
  // The values 0x1001 + 0x1000·y + x are all nonzero, so ExpectedDrawing draws every one of them.
  // None equals the 0xEEEE given to OpaqueBlob, so a drawn pad pixel would be caught.
  std::vector<Rgb565> picture;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.push_back(static_cast<Rgb565>(0x1001 + 0x1000 * y + x));
  }
  const std::vector<Placement> placements = {
      {"inside", 2, 1, std::nullopt},
      {"left", -2, 0, std::nullopt},
      {"right", 8, 2, std::nullopt},
      {"top", 0, -2, std::nullopt},
      {"bottom", 3, 5, std::nullopt},
      {"corner", -4, -2, std::nullopt},
      {"outside left", -5, 0, std::nullopt},
      {"outside right", 10, 0, std::nullopt},
      {"outside top", 0, -3, std::nullopt},
      {"outside bottom", 0, 6, std::nullopt},
      {"far away", INT_MAX, INT_MIN, std::nullopt},
      {"clip inside", 1, 1, ClipRect{2, 2, 4, 3}},
      {"clip on the edges", -1, -1, ClipRect{-3, -3, 3, 1}},
      {"empty clip", 0, 0, ClipRect{2, 2, 2, 4}},
  };
  ExpectPlacementsDrawn(OpaqueBlob(kWidth, kHeight, picture, 0xEEEE), picture, kWidth, kHeight, placements);
}

// Runs of translucent pixels long enough to be blended a block at a time.
constexpr Rgb565 D(int x) { return static_cast<Rgb565>(0x4001 + x); }
constexpr Rgb565 E(int x) { return static_cast<Rgb565>(0x5001 + x); }
// Each 30-column row is filled exactly: row 0 is 3 skipped + 20 + 1 + 3 + 3 skipped, and row 1 is
// 12 + a quad of 4 + 8 + 6 skipped.
constexpr int kRunsWidth = 30;

// Only columns 3 to 26 of row 0 and columns 0 to 23 of row 1 are set. The zeros match the skips in
// RunsBlob.
std::vector<Rgb565> RunsPicture() {
  std::vector<Rgb565> picture(2 * kRunsWidth, 0);
  for (int x = 3; x <= 26; ++x) picture[x] = D(x);
  for (int x = 0; x <= 23; ++x) picture[kRunsWidth + x] = E(x);
  return picture;
}

// Level 32 makes each translucent pixel draw its own colour, so the result must equal RunsPicture.
// The opaque D(23) and the quad split the translucent stretches into runs of 20 and 3 in row 0,
// and 12 and 8 in row 1.
std::vector<uint8_t> RunsBlob() {
  AlphaRow first, second;
  first.Skip(3);
  for (int x = 3; x <= 22; ++x) first.Translucent(32, D(x));
  first.Opaque(D(23));
  for (int x = 24; x <= 26; ++x) first.Translucent(32, D(x));
  first.Skip(3);
  for (int x = 0; x <= 11; ++x) second.Translucent(32, E(x));
  second.Quad(E(12), E(13), E(14), E(15));
  for (int x = 16; x <= 23; ++x) second.Translucent(32, E(x));
  second.Skip(6);
  return AlphaBlob(kRunsWidth, {first, second});
}

// At x = −16 the left edge falls on column 16 of row 0, inside the last eight of its 20-pixel run.
// At −23 it falls on the opaque D(23), just before the final run of three.
TEST(BlitPacked, LongTranslucentRunsAreClipped) {
  const std::vector<Placement> placements = {
      {"seven of a run before the right edge", 0, 0, std::nullopt},
      {"a run cut by the right edge", -3, 1, std::nullopt},
      {"left edge inside a run", -5, 0, std::nullopt},
      {"ten left of a run", -13, 2, std::nullopt},
      {"left edge in the last eight", -16, 0, std::nullopt},
      {"left edge before the last three", -23, 0, std::nullopt},
      {"clipped on both sides inside a run", -4, 0, ClipRect{2, 0, 9, 6}},
      {"clipped to five of a run", -5, 0, ClipRect{3, 0, 8, 6}},
  };
  ExpectPlacementsDrawn(RunsBlob(), RunsPicture(), kRunsWidth, 2, placements);
}

TEST(BlitPacked, TranslucentModesAreClippedLikeTheNormalOne) {
  // Level 32 draws the source unchanged, in both encodings.
  const Surface alpha = PackedSurface(AlphaPictureBlob(), kPictureWidth, kPictureHeight);
  std::vector<Rgb565> full_row;
  for (int x = 0; x < kPictureWidth; ++x) full_row.push_back(A(x));
  const Surface opaque = PackedSurface(OpaqueBlob(kPictureWidth, 1, full_row), kPictureWidth, 1);
  const Placement p = {"left, right and top cut", -3, -1, ClipRect{0, 0, 8, 6}};
  PlainCanvas from_alpha(kCanvasWidth, kCanvasHeight, kBackground);
  // Translucent tint at 32 leaves each tinted pixel unscaled. The expected image is therefore the
  // picture with every nonzero pixel passed through Tint565 with white.
  BlitPacked(from_alpha.surface, p.x, p.y, &*p.clip, alpha, {BlitMode::kTranslucentTint, kWhite, 32});
  std::vector<Rgb565> tinted = kAlphaPicture;
  for (Rgb565& pixel : tinted) {
    if (pixel) pixel = Tint565(pixel, kWhite);
  }
  EXPECT_EQ(from_alpha.Pixels(), ExpectedDrawing(tinted, kPictureWidth, kPictureHeight, p));

  PlainCanvas from_opaque(kCanvasWidth, kCanvasHeight, kBackground);
  // For the opaque encoding, level 31 scales to 32, which is a copy. The one-row picture is
  // expected at y = 0 under the same clip.
  BlitPacked(from_opaque.surface, -3, 0, &*p.clip, opaque, {BlitMode::kTranslucent, 0, 31});
  EXPECT_EQ(from_opaque.Pixels(), ExpectedDrawing(full_row, kPictureWidth, 1, {"", -3, 0, p.clip}));
}

// Damaged blobs are drawn as far as their bytes go and never read past;
// run under the address sanitizer, a read past the end is caught.
TEST(BlitPacked, TruncatedBlobsAreDrawnOnlyAsFarAsTheirBytes) {
  struct Picture {
    std::vector<uint8_t> blob;
    std::vector<Rgb565> pixels;
    int width, height;
    int x;  // drawn at (x, 0)
  };
  // The two runs placements start at −1 and −14, so cuts land while the left edge lies inside a
  // long run.
  const Picture pictures[] = {
      {AlphaPictureBlob(), kAlphaPicture, kPictureWidth, kPictureHeight, 0},
      {RunsBlob(), RunsPicture(), kRunsWidth, 2, -1},
      {RunsBlob(), RunsPicture(), kRunsWidth, 2, -14},
  };
  for (const Picture& picture : pictures) {
    const std::vector<uint8_t>& whole = picture.blob;
    // Removes from 1 to size − 1 bytes off the end, so every truncation point down to a single
    // remaining byte is tried.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      const Surface image = PackedSurface({whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut)},
                                          picture.width, picture.height);
      PlainCanvas canvas(kCanvasWidth, kCanvasHeight, kBackground);
      BlitPacked(canvas.surface, picture.x, 0, nullptr, image, {});
      // Each pixel is the picture's or untouched, never anything else.
      for (int y = 0; y < kCanvasHeight; ++y) {
        for (int x = 0; x < kCanvasWidth; ++x) {
          const int px = x - picture.x;
          // Rows below the picture have no pixels of their own, so own is 0 there, and transparent
          // pixels are 0 as well. Any drawn pixel in either place fails.
          const Rgb565 own = y < picture.height ? picture.pixels[y * picture.width + px] : 0;
          if (canvas.At(x, y) != kBackground) {
            EXPECT_EQ(canvas.At(x, y), own) << "cut " << cut << " at " << x << "," << y;
          }
        }
      }
    }
  }

  // The clipping picture's first row record (32 bytes after the 12-byte
  // header) is drawn whole while its bytes are there.
  const std::vector<uint8_t> whole = AlphaPictureBlob();
  // From 12 + 32 = 44 bytes upward, row 0 is complete, so canvas columns 0 to 9 must show it
  // whatever later bytes are missing.
  for (size_t kept = 12 + 32; kept < whole.size(); ++kept) {
    const Surface image = PackedSurface({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept)},
                                        kPictureWidth, kPictureHeight);
    PlainCanvas canvas(kCanvasWidth, kCanvasHeight, kBackground);
    BlitPacked(canvas.surface, 0, 0, nullptr, image, {});
    for (int x = 0; x < kCanvasWidth; ++x) {
      EXPECT_EQ(canvas.At(x, 0), kAlphaPicture[x] ? kAlphaPicture[x] : kBackground) << "kept " << kept;
    }
  }

  std::vector<Rgb565> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<uint8_t> opaque = OpaqueBlob(3, 3, pixels);
  // 16 header bytes, rows of 8 bytes of which the last 2 are padding.
  const Surface two_rows = PackedSurface({opaque.begin(), opaque.begin() + 16 + 8 + 6}, 3, 3);
  PlainCanvas canvas(3, 3, kBackground);
  BlitPacked(canvas.surface, 0, 0, nullptr, two_rows, {});
  EXPECT_EQ(canvas.Pixels(), (std::vector<Rgb565>{1, 2, 3, 4, 5, 6, kBackground, kBackground, kBackground}));
}

TEST(BlitPacked, DrawsNothingWithoutAPictureOrAPlainDestination) {
  const Surface image = PackedSurface(AlphaPictureBlob(), kPictureWidth, kPictureHeight);
  PlainCanvas canvas(kCanvasWidth, kCanvasHeight, kBackground);
  // A snapshot taken before any call: the single comparison below covers all three refused sources
  // at once.
  const std::vector<Rgb565> untouched = canvas.Pixels();

  Surface plain_source;  // a plain surface is not a packed picture
  plain_source.pixels = canvas.surface.pixels;
  plain_source.width = kCanvasWidth;
  plain_source.height = kCanvasHeight;
  plain_source.pitch = kCanvasWidth * 2;
  plain_source.storage = SurfaceStorage::kBorrowed;
  BlitPacked(canvas.surface, 0, 0, nullptr, plain_source, {});

  Surface bad = PackedSurface(AlphaPictureBlob(), kPictureWidth, kPictureHeight);
  bad.bad = 1;
  BlitPacked(canvas.surface, 0, 0, nullptr, bad, {});

  std::vector<uint8_t> unknown = AlphaPictureBlob();
  unknown[3] = 0x55;  // magic 0x55340102
  BlitPacked(canvas.surface, 0, 0, nullptr, PackedSurface(unknown, kPictureWidth, kPictureHeight), {});
  EXPECT_EQ(canvas.Pixels(), untouched);

  // A packed destination is not drawn on.
  Surface packed_destination = PackedSurface(AlphaPictureBlob(), kPictureWidth, kPictureHeight);
  // A packed surface has no plain pixels to inspect, so its owned bytes are compared before and
  // after the call.
  const std::vector<uint8_t> before = packed_destination.owned;
  BlitPacked(packed_destination, 0, 0, nullptr, image, {});
  EXPECT_EQ(packed_destination.owned, before);
}

}  // namespace
}  // namespace vorlax
