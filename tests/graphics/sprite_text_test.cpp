#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/image_test_support.h"
#include "graphics/plain_canvas.h"
#include "graphics/sprite.h"
#include "graphics/tin_builder.h"

namespace vorlax {
namespace {

using testing::EncodeTestPng;
using testing::PlainCanvas;
using testing::TestPng;
using testing::TinTestFile;
using testing::TinTestImage;
using testing::WriteTin;
using Pos = Sprite::GlyphPosition;

constexpr Rgb565 kBlack = 0x0000;
constexpr Rgb565 kRed = 0xF800;
constexpr Rgb565 kGreen = 0x07E0;

std::vector<uint8_t> OnePixelPng(uint16_t r, uint16_t g, uint16_t b) {
  TestPng png;
  png.width = 1;
  png.height = 1;
  png.samples = {r, g, b, 255};
  return EncodeTestPng(png);
}

// Part 1 with `count` frames, all without bounds or picture until set.
TinPart FontPart(int32_t count) {
  TinPart part;
  part.id = 1;
  part.frames.resize(static_cast<size_t>(count));
  return part;
}

void SetGlyph(TinPart& part, char c, int32_t image_index, int32_t right, int32_t bottom) {
  TinFrame& f = part.frames[static_cast<size_t>(static_cast<unsigned char>(c) - 1)];
  f.image_index = image_index;
  f.right = right;
  f.bottom = bottom;
}

// Animation 1 (origin (3, 2), which widths do not see):
//   'A' 4x8, so W = 4, H = 8 and lineHeight = 8 / 4 + 8 = 10;
//   ' ' 6 wide: spaceWidth 6, charSpacing 3;
//   'a' 3 wide (red pixel), advance 3 + 3 = 6;
//   'b' 5 wide (green pixel) with spot {1, 0, 7, 0}: kerned 1 left, advance 7;
//   '\t' and '\n' without bounds.
// Animation 2: 'A' has no width, '0' is 6x10, no ' ' glyph: W = 6, H = 10,
//   lineHeight 12, spaceWidth 3, charSpacing 1; '\t' kerns 20 to the left.
std::unique_ptr<SpriteSource> MakeFont() {
  TinAnimation main;
  main.id = 1;
  main.origin_x = 3;
  main.origin_y = 2;
  TinPart glyphs = FontPart('b');
  SetGlyph(glyphs, 'A', 0, 4, 8);
  SetGlyph(glyphs, ' ', 0, 6, 1);
  SetGlyph(glyphs, 'a', 1, 3, 5);
  SetGlyph(glyphs, 'b', 2, 5, 5);
  main.parts.push_back(glyphs);
  main.spot_lists.push_back(TinSpotList{'b', {{1, 0, 7, 0}}});

  TinAnimation fallback;
  fallback.id = 2;
  TinPart digits = FontPart('A');
  SetGlyph(digits, '0', 0, 6, 10);
  fallback.parts.push_back(digits);
  fallback.spot_lists.push_back(TinSpotList{'\t', {{20, 0, 20, 0}}});

  TinTestFile file;
  file.animations = {main, fallback};
  file.images = {TinTestImage{1, 0, 0, OnePixelPng(255, 0, 0)}, TinTestImage{2, 0, 0, OnePixelPng(0, 255, 0)}};
  std::string error;
  auto source = ParseSpriteSource(WriteTin(file).bytes, &error);
  EXPECT_TRUE(source) << error;
  return source;
}

class SpriteTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = MakeFont();
    ASSERT_TRUE(font);
    sprite.SetSource(font.get());
    ASSERT_EQ(sprite.PlayAnimation(1, 0), 0);
  }

  std::unique_ptr<SpriteSource> font;
  Sprite sprite;
};

TEST(SpriteTextDefaults, MatchTheDataModel) {
  Sprite sprite;
  EXPECT_FALSE(sprite.has_text);
  EXPECT_EQ(sprite.proportional, 1);
  EXPECT_EQ(sprite.align, kTextAlignLeft);
  EXPECT_EQ(sprite.wrap_width, 0);
  EXPECT_EQ(sprite.tab_width, 32);
  EXPECT_EQ(sprite.extra_char_spacing, 0);
  EXPECT_EQ(sprite.extra_line_spacing, 0);
}

TEST_F(SpriteTextTest, MeasuresTheFont) {
  sprite.LayoutText("a", 0, 0);
  EXPECT_EQ(sprite.line_height, 10);
  EXPECT_EQ(sprite.space_width, 6);
  EXPECT_EQ(sprite.char_spacing, 3);

  sprite.extra_char_spacing = 2;
  sprite.extra_line_spacing = 5;
  sprite.LayoutText("aa\na", 0, 0);
  EXPECT_EQ(sprite.line_height, 15);
  EXPECT_EQ(sprite.char_spacing, 5);
  EXPECT_EQ(sprite.glyph_positions, (std::vector<Pos>{{0, 0}, {8, 0}, {16, 0}, {0, 15}}));
}

TEST_F(SpriteTextTest, FallsBackToZeroAndHalfTheWidthForSpaces) {
  ASSERT_EQ(sprite.PlayAnimation(2, 0), 0);
  sprite.LayoutText("A A\nA", 0, 0);
  EXPECT_EQ(sprite.line_height, 12);
  EXPECT_EQ(sprite.space_width, 3);
  EXPECT_EQ(sprite.char_spacing, 1);
  // 'A' has no width here: it advances by charSpacing alone.
  EXPECT_EQ(sprite.glyph_positions, (std::vector<Pos>{{0, 0}, {1, 0}, {4, 0}, {5, 0}, {0, 12}}));
}

TEST_F(SpriteTextTest, TabFromANegativePenKeepsTheRemaindersSign) {
  ASSERT_EQ(sprite.PlayAnimation(2, 0), 0);
  sprite.tab_width = 8;
  sprite.LayoutText("0\t0", 0, 0);
  // '0' advances 7; the tab's kerning takes the pen to -13, and
  // 8 - (-5 % 8) = 8 - (-5) brings it to 0.
  EXPECT_EQ(sprite.glyph_positions, (std::vector<Pos>{{0, 0}, {-13, 0}, {0, 0}}));
}

struct LayoutCase {
  const char* name;
  std::string text;
  int32_t proportional;
  int32_t align;
  int32_t wrap_width;
  int32_t tab_width;
  std::vector<Pos> positions;
};

TEST_F(SpriteTextTest, PlacesGlyphs) {
  const LayoutCase cases[] = {
      // a +6; b kerned to 5, +7 from its spot; space +6.
      {"proportional", "ab a", 1, kTextAlignLeft, 0, 32, {{0, 0}, {5, 0}, {12, 0}, {18, 0}}},
      // Every glyph +3+4, the spot's kerning still applies.
      {"fixed pitch", "ab a", 0, kTextAlignLeft, 0, 32, {{0, 0}, {6, 0}, {13, 0}, {20, 0}}},
      {"newline", "ab\na", 1, kTextAlignLeft, 0, 32, {{0, 0}, {5, 0}, {12, 0}, {0, 10}}},
      // Line widths 12 and 6; the newline itself is not moved.
      {"centre", "ab\na", 1, kTextAlignCentre, 0, 32, {{-6, 0}, {-1, 0}, {12, 0}, {-3, 10}}},
      {"right", "ab\na", 1, kTextAlignRight, 0, 32, {{-12, 0}, {-7, 0}, {12, 0}, {-6, 10}}},
      // The space takes the pen to 18 > 15: the space ends the first line.
      {"wrap at the space", "aa aa", 1, kTextAlignLeft, 15, 32, {{0, 0}, {6, 0}, {12, 0}, {0, 10}, {6, 10}}},
      {"wrap, right aligned", "aa aa", 1, kTextAlignRight, 15, 32,
       {{-12, 0}, {-6, 0}, {12, 0}, {-12, 10}, {-6, 10}}},
      // The word passes 12 at its first letter: back to the space; the
      // second line has no space, so it runs on past the wrap width.
      {"wrap goes back", "a aaa", 1, kTextAlignLeft, 12, 32, {{0, 0}, {6, 0}, {0, 10}, {6, 10}, {12, 10}}},
      // A tab moves the pen to the next multiple strictly after it.
      {"tab", "a\ta", 1, kTextAlignLeft, 0, 8, {{0, 0}, {6, 0}, {8, 0}}},
      {"tab at a stop", "\ta", 1, kTextAlignLeft, 0, 8, {{0, 0}, {8, 0}}},
      {"tab width 0 acts as 1", "a\ta", 1, kTextAlignLeft, 0, 0, {{0, 0}, {6, 0}, {7, 0}}},
      {"fixed pitch tab", "a\ta", 0, kTextAlignLeft, 0, 8, {{0, 0}, {7, 0}, {14, 0}}},
      {"empty", "", 1, kTextAlignCentre, 0, 32, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    sprite.proportional = c.proportional;
    sprite.align = c.align;
    sprite.wrap_width = c.wrap_width;
    sprite.tab_width = c.tab_width;
    sprite.LayoutText(c.text, 0, 0);
    EXPECT_TRUE(sprite.has_text);
    EXPECT_EQ(sprite.text, c.text);
    EXPECT_EQ(sprite.glyph_positions, c.positions);
  }
}

TEST_F(SpriteTextTest, OffsetMovesEveryGlyph) {
  sprite.LayoutText("ab\na", 10, -20);
  EXPECT_EQ(sprite.glyph_positions, (std::vector<Pos>{{10, -20}, {15, -20}, {22, -20}, {10, -10}}));
}

TEST_F(SpriteTextTest, TextWidthIsOneLineOfGlyphWidths) {
  sprite.LayoutText("ab a", 0, 0);
  // a 3+3, b 5+3, space 6, a 3+3.
  EXPECT_EQ(sprite.TextWidth(nullptr), 26);
  // Tabs and newlines count as glyphs without width; spots are ignored.
  const std::string other = "a\tb\n";
  EXPECT_EQ(sprite.TextWidth(&other), 6 + 3 + 8 + 3);
  const std::string empty;
  EXPECT_EQ(sprite.TextWidth(&empty), 0);
}

TEST_F(SpriteTextTest, DrawsGlyphsInsteadOfParts) {
  sprite.x = 2.0f;
  sprite.y = 1.0f;
  // Byte 200 has no glyph and is skipped; the space has no picture.
  sprite.LayoutText("ab \xC8", 0, 0);
  PlainCanvas canvas(10, 3, kBlack);
  sprite.Draw(canvas.surface);
  std::vector<Rgb565> want(30, kBlack);
  want[1 * 10 + 2] = kRed;    // a at P + (0, 0), no animation origin
  want[1 * 10 + 7] = kGreen;  // b at P + (5, 0)
  EXPECT_EQ(canvas.Pixels(), want);

  // An empty text still replaces the parts.
  sprite.LayoutText("", 0, 0);
  PlainCanvas blank(10, 3, kBlack);
  sprite.Draw(blank.surface);
  EXPECT_EQ(blank.Pixels(), std::vector<Rgb565>(30, kBlack));
}

}  // namespace
}  // namespace vorlax
