/*
 * Checks Sprite's playback, movement, fading, drawing and queries against a hand-built source
 * whose pictures are solid colours, so drawn output can be written as rows of characters. The
 * fixture parses MakeSource into a SpriteSource and attaches it with SetSource. PlayAnimation then
 * picks an animation by id, rewinds to frame 1 and recomputes per-frame bounds. Prepare advances
 * the frame by speed and counts loops, Update applies movement and fade steps, and Draw places
 * each visible part at the truncated position plus the parent's, less the animation and frame
 * origins, blitting onto a PlainCanvas. The last test compares a blended, clipped and parented
 * scene with a stored reference picture.
 */
#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/blit.h"
#include "graphics/drawable_list.h"
#include "graphics/image_test_support.h"
#include "graphics/plain_canvas.h"
#include "graphics/reference_picture.h"
#include "graphics/tin_builder.h"

namespace vorlax {
namespace {

using testing::EncodeTestPng;
using testing::PlainCanvas;
using testing::TestPng;
using testing::TinTestFile;
using testing::TinTestImage;
using testing::WriteTin;

// RGB565: red in the top 5 bits, green in the middle 6, blue in the low 5.
constexpr Rgb565 kBlack = 0x0000;
constexpr Rgb565 kRed = 0xF800;
constexpr Rgb565 kGreen = 0x07E0;
constexpr Rgb565 kBlue = 0x001F;
constexpr Rgb565 kWhite = 0xFFFF;

// `clear_last`: the last pixel is transparent, which makes the packer use
// the encoding that honours tints.
std::vector<uint8_t> SolidPng(uint32_t width, uint32_t height, uint16_t r, uint16_t g, uint16_t b,
                              bool clear_last = false) {
  TestPng png;
  png.width = width;
  png.height = height;
  for (uint32_t i = 0; i < width * height; ++i) {
    // Only the final pixel gets alpha 0.
    uint16_t alpha = clear_last && i + 1 == width * height ? 0 : 255;
    png.samples.insert(png.samples.end(), {r, g, b, alpha});
  }
  return EncodeTestPng(png);
}

// One frame showing image `image_index`, with the given origin and one bounding rectangle; its id
// keeps the TinFrame default.
TinFrame Frame(int32_t image_index, int32_t origin_x, int32_t origin_y, SpriteRect bounds) {
  TinFrame frame;
  frame.image_index = image_index;
  frame.origin_x = origin_x;
  frame.origin_y = origin_y;
  frame.left = bounds.left;
  frame.top = bounds.top;
  frame.right = bounds.right;
  frame.bottom = bounds.bottom;
  return frame;
}

// Images: 1 red 2x2, 2 green 2x2, 3 blue 3x1, 4 white 1x1, 5 red 2x1 with
// its right pixel transparent.
// Animation 10, origin (1, 1), four frames:
//   part 1 (id 7, offset 0, 0): red, green, red, green; frame origins 0.
//   part 2 (id 8, offset 4, 0): blue with frame origin (1, 0) in every frame.
// Animation 20, origin 0: one white frame, with spots on frame slots 0 and 1.
// Animation 30, origin 0: one frame of image 5.
std::unique_ptr<SpriteSource> MakeSource() {
  TinTestFile file;
  TinAnimation walk;
  walk.id = 10;
  walk.origin_x = 1;
  walk.origin_y = 1;
  // Frame 3 has an empty rectangle in both parts, and part 7's frame 4 rectangle (5,5,5,9) has
  // zero width, which the bounds union treats as empty.
  walk.parts.push_back(TinPart{7, 0, 0,
                               {Frame(1, 0, 0, {-1, -1, 1, 1}), Frame(2, 0, 0, {0, 0, 2, 2}), Frame(1, 0, 0, {}),
                                Frame(2, 0, 0, {5, 5, 5, 9})}});
  walk.parts.push_back(TinPart{8, 4, 0,
                               {Frame(3, 1, 0, {2, 3, 5, 4}), Frame(3, 1, 0, {}), Frame(3, 1, 0, {}),
                                Frame(3, 1, 0, {0, 0, 1, 1})}});
  TinAnimation still;
  still.id = 20;
  still.parts.push_back(TinPart{1, 0, 0, {Frame(4, 0, 0, {0, 0, 1, 1})}});
  still.spot_lists.push_back(TinSpotList{1, {{1, 2, 3, 4}, {5, 6, 7, 8}}});
  still.spot_lists.push_back(TinSpotList{0, {{9, 9, 9, 9}}});
  TinAnimation tintable;
  tintable.id = 30;
  tintable.parts.push_back(TinPart{1, 0, 0, {Frame(5, 0, 0, {})}});
  file.animations = {walk, still, tintable};
  file.images = {TinTestImage{1, 0, 0, SolidPng(2, 2, 255, 0, 0)}, TinTestImage{2, 0, 0, SolidPng(2, 2, 0, 255, 0)},
                 TinTestImage{3, 0, 0, SolidPng(3, 1, 0, 0, 255)},
                 TinTestImage{4, 0, 0, SolidPng(1, 1, 255, 255, 255)},
                 TinTestImage{5, 0, 0, SolidPng(2, 1, 255, 0, 0, true)}};
  std::string error;
  auto source = ParseSpriteSource(WriteTin(file).bytes, &error);
  // EXPECT rather than ASSERT, since this helper returns a value; callers check the result for
  // null.
  EXPECT_TRUE(source) << error;
  return source;
}

// A picture as rows of characters: . black, r red, g green, b blue, w white.
std::vector<Rgb565> Picture(const std::vector<std::string>& rows) {
  std::vector<Rgb565> pixels;
  for (const std::string& row : rows) {
    for (char c : row) {
      switch (c) {
        case 'r': pixels.push_back(kRed); break;
        case 'g': pixels.push_back(kGreen); break;
        case 'b': pixels.push_back(kBlue); break;
        case 'w': pixels.push_back(kWhite); break;
        default: pixels.push_back(kBlack); break;
      }
    }
  }
  return pixels;
}

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = MakeSource();
    ASSERT_TRUE(source);
    // Every SpriteTest sprite starts with the source attached but no animation.
    sprite.SetSource(source.get());
  }

  std::unique_ptr<SpriteSource> source;
  Sprite sprite;
};

TEST(SpriteDefaults, MatchTheDataModel) {
  Sprite sprite;
  EXPECT_EQ(sprite.tint_colour, 0xFFFFFFu);
  EXPECT_EQ(sprite.speed, 1.0f);
  EXPECT_EQ(sprite.blend_flags, 0);
  EXPECT_EQ(sprite.alpha, 0.0f);
  EXPECT_EQ(sprite.play_state, kSpriteStopped);
  EXPECT_EQ(sprite.source, nullptr);
  EXPECT_EQ(sprite.animation, nullptr);
  EXPECT_EQ(sprite.parent, nullptr);
  // One bounds entry per frame slot 0..256, and one hidden flag per part up to kSpriteMaxParts
  // (100).
  EXPECT_EQ(sprite.frame_bounds.size(), 257u);
  EXPECT_EQ(sprite.part_hidden.size(), 100u);
}

TEST_F(SpriteTest, PlayAnimationStartsAndUnknownIdClearsEverything) {
  ASSERT_EQ(sprite.PlayAnimation(10, 3), 0);
  EXPECT_EQ(sprite.animation, source->Animation(1));
  EXPECT_EQ(sprite.animation_id, 10);
  EXPECT_EQ(sprite.loops_left, 3);
  EXPECT_EQ(sprite.frame, 1.0f);
  EXPECT_EQ(sprite.play_state, kSpritePlaying);

  // 0 restarts the current animation with new loops.
  sprite.frame = 3.5f;
  sprite.play_state = kSpriteFinished;
  ASSERT_EQ(sprite.PlayAnimation(0, -1), 0);
  EXPECT_EQ(sprite.animation_id, 10);
  EXPECT_EQ(sprite.loops_left, -1);
  EXPECT_EQ(sprite.frame, 1.0f);
  EXPECT_EQ(sprite.play_state, kSpritePlaying);

  sprite.frame = 2.0f;
  // SetLoops also rewinds to frame 1.
  ASSERT_EQ(sprite.SetLoops(2), 0);
  EXPECT_EQ(sprite.loops_left, 2);
  EXPECT_EQ(sprite.frame, 1.0f);

  // An unknown id returns 1 and resets the animation, id, frame, loops and state.
  EXPECT_EQ(sprite.PlayAnimation(99, 1), 1);
  EXPECT_EQ(sprite.animation, nullptr);
  EXPECT_EQ(sprite.animation_id, 0);
  EXPECT_EQ(sprite.frame, 0.0f);
  EXPECT_EQ(sprite.loops_left, 0);
  EXPECT_EQ(sprite.play_state, kSpriteStopped);
}

TEST(SpriteWithoutSource, EveryQueryAnswersZero) {
  Sprite sprite;
  // With no source, each call gives zero or does nothing: HidePart(-1) changes no flag, Prepare
  // leaves the frame, and Draw paints no pixel.
  EXPECT_EQ(sprite.PlayAnimation(10, 1), 1);
  EXPECT_EQ(sprite.FrameBounds(0, 1), SpriteRect{});
  EXPECT_EQ(sprite.SpotRect(1, 1), SpriteRect{});
  EXPECT_EQ(sprite.HitTest(1, 1, 0), 0);
  sprite.HidePart(-1);
  sprite.ShowPart(-1);
  EXPECT_EQ(sprite.part_hidden, (std::array<bool, kSpriteMaxParts>{}));
  sprite.frame = 2.0f;
  sprite.loops_left = 1;
  sprite.Prepare();
  EXPECT_EQ(sprite.frame, 2.0f);
  PlainCanvas canvas(4, 4, kBlack);
  sprite.Draw(canvas.surface);
  EXPECT_EQ(canvas.Pixels(), std::vector<Rgb565>(16, kBlack));
}

TEST_F(SpriteTest, ShowingAnotherSourceDropsTheAnimation) {
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  // The source already shown is kept along with its animation; only a different source drops it.
  sprite.SetSource(source.get());  // the same source: kept
  EXPECT_EQ(sprite.animation_id, 10);

  auto other = MakeSource();
  sprite.SetSource(other.get());
  EXPECT_EQ(sprite.source, other.get());
  EXPECT_EQ(sprite.animation, nullptr);
  EXPECT_EQ(sprite.animation_id, 0);
  EXPECT_EQ(sprite.frame, 0.0f);
  EXPECT_EQ(sprite.play_state, kSpriteStopped);
  // The same id plays again from the new source.
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  EXPECT_EQ(sprite.animation, other->Animation(1));
}

// Frame number after each Prepare, and the play state.
struct Tick {
  float frame;
  int32_t play_state;
};

TEST_F(SpriteTest, FourFramesTwiceThenFinishedForOneTick) {
  ASSERT_EQ(sprite.PlayAnimation(10, 2), 0);
  // Two loops of four frames at speed 1: 2, 3, 4, then wrap to 1, which uses the first loop. After
  // the second pass the frame stays at 4 and the state goes 1 (playing), 2 (finished, for one
  // tick), then 0 (stopped).
  const std::vector<Tick> want = {{2, 1}, {3, 1}, {4, 1}, {1, 1}, {2, 1}, {3, 1},
                                  {4, 1}, {4, 2}, {4, 0}, {4, 0}};
  for (size_t i = 0; i < want.size(); ++i) {
    sprite.Prepare();
    EXPECT_EQ(sprite.frame, want[i].frame) << "tick " << i + 1;
    EXPECT_EQ(sprite.play_state, want[i].play_state) << "tick " << i + 1;
  }
  EXPECT_EQ(sprite.loops_left, 0);
}

TEST_F(SpriteTest, WrapDropsTheOvershoot) {
  ASSERT_EQ(sprite.PlayAnimation(10, -1), 0);
  sprite.speed = 1.5f;
  // From frame 1 at speed 1.5: 2.5, 4.0, then 5.5 passes the fourth frame and wraps to 1.0, not
  // 1.5, because the overshoot is dropped.
  const std::vector<float> want = {2.5f, 4.0f, 1.0f, 2.5f, 4.0f, 1.0f};
  for (size_t i = 0; i < want.size(); ++i) {
    sprite.Prepare();
    EXPECT_EQ(sprite.frame, want[i]) << "tick " << i + 1;
    EXPECT_EQ(sprite.play_state, kSpritePlaying);
  }
  EXPECT_EQ(sprite.loops_left, -1);
}

TEST_F(SpriteTest, PausedOrNoLoopsDoesNotAdvance) {
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  // Either a set paused flag or loops_left 0 leaves the frame and play state unchanged.
  sprite.paused = 1;
  sprite.Prepare();
  EXPECT_EQ(sprite.frame, 1.0f);
  sprite.paused = 0;
  sprite.loops_left = 0;
  sprite.Prepare();
  EXPECT_EQ(sprite.frame, 1.0f);
  EXPECT_EQ(sprite.play_state, kSpritePlaying);
}

struct MoveCase {
  int32_t ticks;
  float want_x, want_y;
  int32_t want_ticks;
};

TEST(SpriteMovement, MovesForItsTicksOrForEver) {
  // Update adds dx and dy once per tick while move_ticks is nonzero, counting positive values
  // down; -1 moves forever and is never changed. Over 5 ticks, 3 moves three times and stops at 0,
  // while 7 moves five times and leaves 2.
  const MoveCase cases[] = {
      {3, 10.0f + 3 * 1.5f, 20.0f - 3 * 2.0f, 0},
      {-1, 10.0f + 5 * 1.5f, 20.0f - 5 * 2.0f, -1},
      {0, 10.0f, 20.0f, 0},
      {7, 10.0f + 5 * 1.5f, 20.0f - 5 * 2.0f, 2},
  };
  for (const MoveCase& c : cases) {
    Sprite sprite;
    sprite.x = 10.0f;
    sprite.y = 20.0f;
    sprite.dx = 1.5f;
    sprite.dy = -2.0f;
    sprite.move_ticks = c.ticks;
    for (int i = 0; i < 5; ++i) sprite.Update();
    EXPECT_EQ(sprite.x, c.want_x) << c.ticks;
    EXPECT_EQ(sprite.y, c.want_y) << c.ticks;
    EXPECT_EQ(sprite.move_ticks, c.want_ticks) << c.ticks;
  }
}

TEST_F(SpriteTest, FadeOutGoesBelowZeroAndStopsDrawing) {
  ASSERT_EQ(sprite.PlayAnimation(20, 1), 0);
  sprite.alpha = 255.0f;
  sprite.fade_step = -0.1f * 255.0f;
  sprite.fade_ticks = 20;
  for (int tick = 1; tick <= 21; ++tick) {
    sprite.Update();
    // Each tick takes 25.5 off alpha, reaching -255 at tick 20; at tick 21 no fade ticks are left,
    // so alpha stays. The sprite stays marked translucent throughout.
    float want_alpha = tick <= 20 ? 255.0f - 25.5f * static_cast<float>(tick) : -255.0f;
    EXPECT_FLOAT_EQ(sprite.alpha, want_alpha) << tick;
    EXPECT_TRUE(sprite.blend_flags & kSpriteTranslucent) << tick;
    PlainCanvas canvas(1, 1, kBlack);
    sprite.Draw(canvas.surface);
    // White at level trunc(alpha) / 8 (mapped onto 32 steps by the blit)
    // over black: red channel 31 * level / 32.
    int32_t level = static_cast<int32_t>(want_alpha) / 8;
    if (level <= 0) {
      EXPECT_EQ(canvas.At(0, 0), kBlack) << tick;
    } else {
      int32_t blit_level = level * 32 / 31;
      EXPECT_EQ(canvas.At(0, 0) >> 11, 31 * blit_level / 32) << tick;
    }
  }
  EXPECT_EQ(sprite.fade_ticks, 0);
  // Fading back above 255 makes the sprite opaque again.
  sprite.alpha = 250.0f;
  sprite.fade_step = 10.0f;
  sprite.fade_ticks = -1;
  sprite.Update();
  EXPECT_FALSE(sprite.blend_flags & kSpriteTranslucent);
  EXPECT_EQ(sprite.fade_ticks, -1);
  EXPECT_EQ(sprite.alpha, 260.0f);
}

struct BlendCase {
  int32_t flags;
  float alpha;
  Rgb565 want;  // white over black
};

TEST_F(SpriteTest, TranslucencyLevelIsTruncatedAlphaOverEight) {
  ASSERT_EQ(sprite.PlayAnimation(20, 1), 0);
  // The level is the truncated alpha over 8: 127.5 gives 127 / 8 = 15 and 247.9 gives 30. 248
  // reaches 31, which draws opaque, while 7.9, 0 and negative alpha give level 0 and draw nothing.
  const BlendCase cases[] = {
      {kSpriteTranslucent, 127.5f, (14 << 11) | (29 << 5) | 14},  // A 15: 31*15/32 = 14, 63*15/32 = 29
      {kSpriteTranslucent, 247.9f, (29 << 11) | (59 << 5) | 29},   // A 30
      {kSpriteTranslucent, 248.0f, kWhite},                        // A 31: opaque
      {kSpriteTranslucent, 7.9f, kBlack},                          // A 0
      {kSpriteTranslucent, 0.0f, kBlack},
      {kSpriteTranslucent, -40.0f, kBlack},
      {0, 0.0f, kWhite},  // alpha is ignored unless translucent
  };
  for (const BlendCase& c : cases) {
    sprite.blend_flags = c.flags;
    sprite.alpha = c.alpha;
    PlainCanvas canvas(1, 1, kBlack);
    sprite.Draw(canvas.surface);
    EXPECT_EQ(canvas.At(0, 0), c.want) << c.alpha;
  }
}

TEST_F(SpriteTest, TintUsesTheColourAndTheLevel) {
  ASSERT_EQ(sprite.PlayAnimation(30, 1), 0);
  // Image 5 has a transparent pixel, so it is packed in the encoding that honours tints.
  const SourceImage* red = source->Image(5);
  struct Case {
    int32_t flags;
    float alpha;
    BlitParams params;
  };
  // The expected canvas is drawn with BlitPacked in the mode the sprite should pick: plain tint,
  // translucent tint at level 15 for alpha 127.5, and plain tint again at alpha 255, whose level
  // 31 is opaque.
  const Case cases[] = {
      {kSpriteTinted, 0.0f, {BlitMode::kTint, RgbTo565(0x3080C0), 0}},
      {kSpriteTinted | kSpriteTranslucent, 127.5f, {BlitMode::kTranslucentTint, RgbTo565(0x3080C0), 15}},
      {kSpriteTinted | kSpriteTranslucent, 255.0f, {BlitMode::kTint, RgbTo565(0x3080C0), 0}},
  };
  for (const Case& c : cases) {
    sprite.hidden = 0;
    sprite.x = 1.0f;
    sprite.y = 1.0f;
    sprite.blend_flags = c.flags;
    sprite.alpha = c.alpha;
    sprite.tint_colour = 0x3080C0;
    PlainCanvas drawn(4, 4, 0x1234);
    sprite.Draw(drawn.surface);
    PlainCanvas want(4, 4, 0x1234);
    BlitPacked(want.surface, 1, 1, nullptr, red->picture, c.params);
    EXPECT_EQ(drawn.Pixels(), want.Pixels()) << c.flags << " " << c.alpha;
    EXPECT_NE(drawn.At(1, 1), kRed);
    // (2, 1) is the picture's transparent pixel, so the background shows through.
    EXPECT_EQ(drawn.At(2, 1), 0x1234);
  }
}

TEST_F(SpriteTest, DrawsEveryPartAtItsPlace) {
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  sprite.x = 3.7f;
  sprite.y = 2.2f;
  PlainCanvas canvas(9, 4, kBlack);
  sprite.Draw(canvas.surface);
  // P = (3, 2). Red at P - origin (1, 1) = (2, 1); blue at P + (4, 0) - (1, 1) - (1, 0) = (5, 1).
  EXPECT_EQ(canvas.Pixels(), Picture({".........",  //
                                      "..rr.bbb.",  //
                                      "..rr.....",  //
                                      "........."}));

  // Frame 2 shows green; frames are normalised into 1..maxFrames first.
  struct Case {
    float frame;
    float normalised;
    char colour;
  };
  // Draw first brings the frame into 1..max_frames: values below 1 become 1, 9.5 becomes 4, and
  // 2.9 stays but draws frame 2, its truncated value.
  const Case cases[] = {{2.9f, 2.9f, 'g'}, {0.0f, 1.0f, 'r'}, {-3.0f, 1.0f, 'r'}, {9.5f, 4.0f, 'g'}};
  for (const Case& c : cases) {
    sprite.frame = c.frame;
    PlainCanvas again(9, 4, kBlack);
    sprite.Draw(again.surface);
    EXPECT_EQ(sprite.frame, c.normalised);
    std::string row = std::string("..") + c.colour + c.colour + ".bbb.";
    std::string second = std::string("..") + c.colour + c.colour + ".....";
    EXPECT_EQ(again.Pixels(), Picture({".........", row, second, "........."})) << c.frame;
  }
}

TEST_F(SpriteTest, HiddenOrWithoutAnimationDrawsNothing) {
  PlainCanvas canvas(9, 4, kBlack);
  sprite.x = 3.0f;
  sprite.y = 2.0f;
  sprite.Draw(canvas.surface);  // no animation yet
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  sprite.hidden = 1;
  sprite.Draw(canvas.surface);
  // Nothing is drawn, neither before an animation is played nor while hidden is set.
  EXPECT_EQ(canvas.Pixels(), std::vector<Rgb565>(36, kBlack));
}

TEST_F(SpriteTest, ClipRectangleIsInclusive) {
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  sprite.x = 3.0f;
  sprite.y = 2.0f;
  sprite.clip_left = 3;
  sprite.clip_top = 1;
  sprite.clip_right = 6;
  sprite.clip_bottom = 1;
  PlainCanvas canvas(9, 4, kBlack);
  sprite.Draw(canvas.surface);
  // The inclusive clip (3, 1)-(6, 1) keeps only row 1, columns 3..6: one red pixel at 3 and blue
  // at 5..6.
  EXPECT_EQ(canvas.Pixels(), Picture({".........",  //
                                      "...r.bb..",  //
                                      ".........",  //
                                      "........."}));
}

TEST_F(SpriteTest, ParentMovesTheSpriteButNotItsOwnParent) {
  ASSERT_EQ(sprite.PlayAnimation(20, 1), 0);
  Sprite parent;
  Sprite grandparent;
  grandparent.x = 100.0f;
  grandparent.y = 100.0f;
  parent.parent = &grandparent;
  parent.x = 2.9f;
  parent.y = 1.1f;
  sprite.parent = &parent;
  sprite.x = 1.9f;
  sprite.y = -0.5f;
  PlainCanvas canvas(5, 3, kBlack);
  sprite.Draw(canvas.surface);
  // trunc(1.9) + trunc(2.9) = 3, trunc(-0.5) + trunc(1.1) = 1.
  EXPECT_EQ(canvas.Pixels(), Picture({".....", "...w.", "....."}));
}

TEST_F(SpriteTest, PartsHideAndShowByIdNumberOrAlone) {
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  auto hidden = [&] { return std::vector<bool>{sprite.part_hidden[0], sprite.part_hidden[1], sprite.part_hidden[2]}; };
  sprite.HidePart(8);  // by id
  EXPECT_EQ(hidden(), (std::vector<bool>{false, true, false}));
  sprite.ShowPart(2);  // by number
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false}));
  // -1 picks part 1 alone: HidePart(-1) hides it and shows the rest, and ShowPart(-1) does the
  // reverse across all kSpriteMaxParts flags, which is why flag 99 ends up set.
  sprite.HidePart(-1);  // hide 1, show the others
  EXPECT_EQ(hidden(), (std::vector<bool>{true, false, false}));
  sprite.ShowPart(-1);  // show 1, hide the others
  EXPECT_EQ(hidden(), (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(sprite.part_hidden[99]);

  // Parts that do not exist change nothing.
  const auto before = sprite.part_hidden;
  // Arguments that match no part's id or number, and negatives other than -1, leave the flags as
  // they were.
  for (int32_t part : {-3, -100, -101, INT32_MIN, 3, 101, INT32_MAX}) {
    sprite.ShowPart(part);
    sprite.HidePart(part);
    EXPECT_EQ(sprite.part_hidden, before) << part;
  }

  sprite.x = 3.0f;
  sprite.y = 2.0f;
  PlainCanvas canvas(9, 4, kBlack);
  sprite.Draw(canvas.surface);
  // Only part 1, the red one, is drawn, since every other part is hidden.
  EXPECT_EQ(canvas.Pixels(), Picture({".........", "..rr.....", "..rr.....", "........."}));

  // Playing the same animation again keeps the flags; another clears them.
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  EXPECT_TRUE(sprite.part_hidden[1]);
  ASSERT_EQ(sprite.PlayAnimation(20, 1), 0);
  EXPECT_EQ(sprite.part_hidden, (std::array<bool, kSpriteMaxParts>{}));
}

TEST_F(SpriteTest, FrameBoundsUnionAndLookups) {
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  // Union per frame before the origin is taken off: frame 1 widens
  // (-1,-1,1,1) by (2,3,5,4); frame 2 has one rectangle; frame 3 none;
  // frame 4's first rectangle (5,5,5,9) is empty, so (0,0,1,1) replaces it.
  EXPECT_EQ(sprite.frame_bounds[1], (SpriteRect{-1, -1, 5, 4}));
  EXPECT_EQ(sprite.frame_bounds[2], (SpriteRect{0, 0, 2, 2}));
  EXPECT_EQ(sprite.frame_bounds[3], SpriteRect{});
  EXPECT_EQ(sprite.frame_bounds[4], (SpriteRect{0, 0, 1, 1}));
  EXPECT_EQ(sprite.frame_bounds[5], SpriteRect{});

  struct Case {
    int32_t part, frame;
    SpriteRect want;  // less the origin (1, 1)
  };
  // Part 0 or -1 means all parts. Parts 8 and 2 find the blue part by id and by number. A frame
  // with no rectangle, even 300, gives (-1,-1,-1,-1), the empty rectangle less the origin. Frame 0
  // and unknown part 9 give zeros.
  const Case cases[] = {
      {0, 1, {-2, -2, 4, 3}},   {0, 2, {-1, -1, 1, 1}},    {0, 3, {-1, -1, -1, -1}},
      {0, 4, {-1, -1, 0, 0}},   {0, 5, {-1, -1, -1, -1}},  {0, 300, {-1, -1, -1, -1}},
      {0, 0, {}},               {-4, -2, {}},              {8, 1, {1, 2, 4, 3}},
      {2, 1, {1, 2, 4, 3}},     {7, 4, {4, 4, 4, 8}},      {7, 9, {-1, -1, -1, -1}},
      {-1, 1, {-2, -2, 4, 3}},  {9, 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sprite.FrameBounds(c.part, c.frame), c.want) << c.part << "/" << c.frame;

  // Another animation recomputes every entry.
  ASSERT_EQ(sprite.PlayAnimation(20, 1), 0);
  EXPECT_EQ(sprite.frame_bounds[1], (SpriteRect{0, 0, 1, 1}));
  EXPECT_EQ(sprite.frame_bounds[2], SpriteRect{});
}

TEST_F(SpriteTest, HitTestIncludesTheEdges) {
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  sprite.x = 10.9f;
  sprite.y = 20.5f;
  // Frame 1, all parts: (-2, -2, 4, 3) around (10, 20).
  struct Case {
    int32_t x, y, part, want;
  };
  // The bounds cover x 8..14 and y 18..23 with edges included. Part 8 alone, (2,3,5,4) less (1,1)
  // around (10,20), covers x 11..14, y 22..23; part 7 covers x 8..10, y 18..20.
  const Case cases[] = {
      {14, 23, 0, 1}, {8, 18, 0, 1}, {15, 23, 0, 0}, {14, 24, 0, 0}, {7, 18, 0, 0},
      {11, 22, 8, 1}, {14, 23, 8, 1}, {10, 22, 8, 0}, {14, 23, 7, 0}, {10, 20, 7, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(sprite.HitTest(c.x, c.y, c.part), c.want) << c.x << "," << c.y << " " << c.part;
}

TEST_F(SpriteTest, SpotLookups) {
  EXPECT_EQ(sprite.SpotRect(1, 1), SpriteRect{});  // no animation
  ASSERT_EQ(sprite.PlayAnimation(20, 1), 0);
  struct Case {
    int32_t spot, frame;
    SpriteRect want;
  };
  // Spot numbers outside 1..32 (0, 33, -5) act as spot 1. Frame numbers 0 or below use the current
  // frame, here 1. Frames 2, 257 and INT32_MAX, and the missing spot 3, give zeros.
  const Case cases[] = {
      {2, 1, {5, 6, 7, 8}}, {1, 1, {1, 2, 3, 4}}, {0, 1, {1, 2, 3, 4}},  {33, 1, {1, 2, 3, 4}},
      {-5, 1, {1, 2, 3, 4}}, {2, 0, {5, 6, 7, 8}}, {1, -7, {1, 2, 3, 4}}, {3, 1, {}},
      {1, 2, {}},           {1, 257, {}},         {1, INT32_MAX, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sprite.SpotRect(c.spot, c.frame), c.want) << c.spot << "/" << c.frame;
  // Frame slot 0 is reached when the current frame truncates to 0.
  sprite.frame = 0.5f;
  EXPECT_EQ(sprite.SpotRect(1, 0), (SpriteRect{9, 9, 9, 9}));
}

TEST_F(SpriteTest, EqualDepthsDrawTheNewestOnTop) {
  Sprite second;
  second.SetSource(source.get());
  ASSERT_EQ(sprite.PlayAnimation(10, 1), 0);
  ASSERT_EQ(second.PlayAnimation(10, 1), 0);
  second.frame = 2.0f;  // green where the first is red
  for (Sprite* s : {&sprite, &second}) {
    s->x = 1.0f;
    s->y = 1.0f;
    s->HidePart(8);
  }
  DrawableList list;
  // Both at depth 0, so the later-added second sprite (green) draws on top.
  list.Add(&sprite, 0);
  list.Add(&second, 0);
  PlainCanvas canvas(2, 2, kBlack);
  list.DrawAll(canvas.surface);
  EXPECT_EQ(canvas.Pixels(), Picture({"gg", "gg"}));

  // Setting the same depth again lifts the sprite above its equals; -5 also sets z and puts it
  // below.
  list.ChangeDepth(&sprite, 0);
  list.DrawAll(canvas.surface);
  EXPECT_EQ(canvas.Pixels(), Picture({"rr", "rr"}));

  list.ChangeDepth(&sprite, -5);
  EXPECT_EQ(sprite.z, -5);
  list.DrawAll(canvas.surface);
  EXPECT_EQ(canvas.Pixels(), Picture({"gg", "gg"}));
}

TEST(SpriteExtremes, HugeValuesStayDefined) {
  TinTestFile file;
  TinAnimation far;
  far.id = 1;
  far.origin_x = INT32_MIN;
  far.origin_y = INT32_MAX;
  far.parts.push_back(TinPart{1, INT32_MAX, INT32_MIN, {Frame(1, INT32_MIN, INT32_MAX, {0, 0, INT32_MAX, 1})}});
  file.animations = {far};
  file.images = {TinTestImage{1, 0, 0, SolidPng(1, 1, 255, 0, 0)}};
  auto source = ParseSpriteSource(WriteTin(file).bytes);
  ASSERT_TRUE(source);
  Sprite sprite;
  sprite.SetSource(source.get());
  ASSERT_EQ(sprite.PlayAnimation(1, 1), 0);
  // 0 - INT32_MIN and INT32_MAX - INT32_MIN saturate; 0 - INT32_MAX does not.
  EXPECT_EQ(sprite.FrameBounds(0, 1), (SpriteRect{INT32_MAX, -INT32_MAX, INT32_MAX, 1 - INT32_MAX}));
  EXPECT_EQ(sprite.FrameBounds(1, INT32_MAX), (SpriteRect{INT32_MAX, -INT32_MAX, INT32_MAX, -INT32_MAX}));
  sprite.x = 3e20f;
  sprite.y = -3e20f;
  sprite.clip_right = INT32_MAX;
  sprite.clip_bottom = INT32_MAX;
  // With huge positions and clips, HitTest misses and Draw paints nothing on the small canvas.
  EXPECT_EQ(sprite.HitTest(INT32_MIN, INT32_MAX, 0), 0);
  PlainCanvas canvas(2, 2, kBlack);
  sprite.Draw(canvas.surface);
  EXPECT_EQ(canvas.Pixels(), std::vector<Rgb565>(4, kBlack));
  sprite.speed = 3e38f;
  sprite.frame = 3e38f;
  sprite.Prepare();
  // Speed and frame near the float maximum end at frame 1.
  EXPECT_EQ(sprite.frame, 1.0f);
}

// 10 x 6: a colour ramp, a transparent lower-right corner and a column of
// half-transparent yellow.
std::vector<uint8_t> RampPng() {
  TestPng png;
  png.width = 10;
  png.height = 6;
  for (uint16_t y = 0; y < 6; ++y) {
    for (uint16_t x = 0; x < 10; ++x) {
      // Columns 7..9 of rows 4..5 are transparent; column 2 is yellow at alpha 128, the only
      // partial alpha.
      uint16_t alpha = x >= 7 && y >= 4 ? 0 : 255;
      if (x == 2) {
        png.samples.insert(png.samples.end(), {255, 255, 0, 128});
      } else {
        // Red rises 28 per column (0..252), green 51 per row (0..255), and blue stays 160.
        png.samples.insert(png.samples.end(), {static_cast<uint16_t>(x * 28), static_cast<uint16_t>(y * 51), 160, alpha});
      }
    }
  }
  return EncodeTestPng(png);
}

// Four sprites of one source over a grey checkerboard: plain, translucent,
// tinted and translucent-tinted, clipped, and attached to a parent.
TEST(SpriteRender, BlendClipAndParent) {
  TinTestFile file;
  TinAnimation ramp;
  ramp.id = 5;
  ramp.origin_x = 5;
  ramp.origin_y = 3;
  ramp.parts.push_back(TinPart{1, 0, 0, {Frame(1, 0, 0, {})}});
  file.animations = {ramp};
  file.images = {TinTestImage{1, 0, 0, RampPng()}};
  auto source = ParseSpriteSource(WriteTin(file).bytes);
  ASSERT_TRUE(source);

  PlainCanvas canvas(48, 24, kBlack);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 48; ++x) canvas.Set(x, y, ((x / 4 + y / 4) % 2) ? 0x8410 : 0x4208);

  Sprite parent;
  parent.x = 20.0f;
  parent.y = 4.0f;
  Sprite sprites[4];
  for (Sprite& s : sprites) {
    s.SetSource(source.get());
    ASSERT_EQ(s.PlayAnimation(5, 1), 0);
  }
  sprites[0].x = 6.0f;  // picture at (1, 2)
  sprites[0].y = 5.0f;
  sprites[1].x = 13.0f;  // at (8, 4), over the first
  sprites[1].y = 7.0f;
  sprites[1].blend_flags = kSpriteTranslucent;
  sprites[1].alpha = 127.5f;
  sprites[2].parent = &parent;  // at (20 + 3 - 5, 4 + 10 - 3) = (18, 11)
  sprites[2].x = 3.0f;
  sprites[2].y = 10.0f;
  sprites[2].blend_flags = kSpriteTinted;
  sprites[2].tint_colour = 0x40C0FF;
  sprites[3].x = 35.0f;  // at (30, 14), clipped to columns 32..36, rows 15..18
  sprites[3].y = 17.0f;
  sprites[3].blend_flags = kSpriteTinted | kSpriteTranslucent;
  sprites[3].tint_colour = 0xFF8000;
  sprites[3].alpha = 200.0f;
  sprites[3].clip_left = 32;
  sprites[3].clip_top = 15;
  sprites[3].clip_right = 36;
  sprites[3].clip_bottom = 18;
  // Drawn in array order, so the translucent second sprite blends over the first where they
  // overlap.
  for (Sprite& s : sprites) s.Draw(canvas.surface);

  // A few pixels worked out by hand: the first sprite's ramp pixel (1, 0),
  // (28, 0, 160), lands at (2, 2); the third sprite's transparent corner
  // leaves the board at (26, 16); the clip leaves column 37 and row 19 alone
  // but not (33, 15).
  auto board = [](int x, int y) -> Rgb565 { return ((x / 4 + y / 4) % 2) ? 0x8410 : 0x4208; };
  EXPECT_EQ(canvas.At(2, 2), RgbTo565((28 << 16) | 160));
  // (26, 16) is offset (8, 5) from the third sprite's picture at (18, 11), inside its transparent
  // corner.
  EXPECT_EQ(canvas.At(26, 16), board(26, 16));
  EXPECT_EQ(canvas.At(37, 16), board(37, 16));
  EXPECT_EQ(canvas.At(33, 19), board(33, 19));
  EXPECT_NE(canvas.At(33, 15), board(33, 15));
  // The whole canvas must also match the stored reference picture named "sprites".
  EXPECT_TRUE(testing::MatchesReference(canvas.surface, "sprites"));
}

}  // namespace
}  // namespace vorlax
