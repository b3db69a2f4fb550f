/*
 * Exercises SpriteStage, which ties sprites to the draw list and to assets loaded through
 * AssetManager. The fixture writes loose files into a temporary folder, together with an
 * Assets.def that maps ids 10..13 to a TIN, a PNG, a truncated TIN and a WAV, and loads it with
 * pack mode off. SetSource decodes an asset into a SpriteSource once, keeps it as the asset's
 * decoded form and counts the sprites using it in use_count. Creation, destruction, source changes
 * and DestroyAll keep that count and the draw list in step. Later cases cover eviction, a foreign
 * decoded form, rotated or scaled frame pictures and the debugger page rows.
 */
#include "graphics/sprite_stage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/rotate_scale.h"
#include "graphics/sprite_rotation.h"
#include "graphics/image_test_support.h"
#include "graphics/plain_canvas.h"
#include "graphics/tin_builder.h"
#include "messages/messages.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::TempFolder;
using testing::TestPng;
using testing::TinTestFile;
using testing::TinTestImage;
using testing::WriteTin;

// Folder writes take strings, so binary bytes are carried in a std::string unchanged.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<uint8_t> MakePng(uint32_t width, uint32_t height) {
  TestPng png;
  png.width = width;
  png.height = height;
  for (uint32_t i = 0; i < width * height; ++i)
    png.samples.insert(png.samples.end(), {static_cast<uint16_t>(i * 29 % 256), 90, 160, 255});
  return EncodeTestPng(png);
}

// One animation (id 5) of one part whose `frames` frames all show a 4 × 2 picture.
std::vector<uint8_t> MakeTin(int32_t frames) {
  TinTestFile file;
  TinAnimation animation;
  animation.id = 5;
  TinPart part;
  part.id = 1;
  // Id k, origin (2, 1), image 1 and zero bounds. The origin is half of 4 × 2, so the picture is
  // centred on the sprite.
  for (int32_t k = 1; k <= frames; ++k) part.frames.push_back(TinFrame{k, 2, 1, 1, 0, 0, 0, 0});
  animation.parts.push_back(part);
  file.animations.push_back(animation);
  file.images.push_back(TinTestImage{7, 0, 0, MakePng(4, 2)});
  return WriteTin(file).bytes;
}

// A decoded form that is not a SpriteSource, used to check that SetSource never mistakes it for
// one.
class OtherDecodedForm : public DecodedForm {};

// Loose assets in a temporary folder, known through "Assets.def".
class SpriteStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    folder_.Write("walk.tin", AsText(MakeTin(8)));
    folder_.Write("ball.png", AsText(MakePng(7, 5)));
    // Only the first 40 bytes of a one-frame TIN, so it cannot be parsed.
    folder_.Write("broken.tin", AsText(MakeTin(1)).substr(0, 40));
    // A sound asset, which SetSource must refuse as not a picture.
    folder_.Write("sound.wav", "RIFF");
    folder_.Write("Assets.def",
                  "#define WALK (SAssetID)(10) // LUMP_TIN " + (folder_ / "walk.tin") + "\n" +
                  "#define BALL (SAssetID)(11) // LUMP_PNG " + (folder_ / "ball.png") + "\n" +
                  "#define BROKEN (SAssetID)(12) // LUMP_TIN " + (folder_ / "broken.tin") + "\n" +
                  "#define SOUND (SAssetID)(13) // LUMP_WAV " + (folder_ / "sound.wav") + "\n");
    assets_.SetPackMode(false);
    // The definitions must load with result 0 before any test runs.
    ASSERT_EQ(assets_.LoadDefinitions(folder_ / "Assets.def"), 0);
  }
  void TearDown() override { Messages::Instance().Reset(); }

  TempFolder folder_;
  DrawableList drawables_;
  AssetManager assets_;
  // Members are constructed in declaration order, so drawables_ and assets_ already exist when
  // stage_ takes references to them.
  SpriteStage stage_{drawables_, assets_};
};

TEST_F(SpriteStageTest, SpritesAreListedWhileTheyExist) {
  Sprite& first = stage_.Create();
  Sprite& second = stage_.Create();
  EXPECT_EQ(first.id, kFirstSpriteId);
  EXPECT_EQ(second.id, kFirstSpriteId + 1);
  ASSERT_EQ(drawables_.entries().size(), 2u);
  // With equal depths the newer entry comes later in the list, which draws on top.
  EXPECT_EQ(drawables_.entries()[1].drawable, &second);  // newest on top at depth 0

  // Setting the same depth again moves the sprite above the others at that depth.
  stage_.SetDepth(first, 0);  // again at 0: now on top
  EXPECT_EQ(drawables_.entries()[1].drawable, &first);

  second.parent = &first;
  int32_t first_id = first.id;
  EXPECT_TRUE(stage_.Destroy(first_id));
  // Destroying a sprite clears the parent pointer of a child that pointed at it.
  EXPECT_EQ(second.parent, nullptr);
  EXPECT_EQ(stage_.Find(first_id), nullptr);
  ASSERT_EQ(drawables_.entries().size(), 1u);
  // A second destroy of the same id returns false.
  EXPECT_FALSE(stage_.Destroy(first_id));

  stage_.DestroyAll();
  EXPECT_TRUE(drawables_.empty());
  EXPECT_EQ(stage_.table().size(), 0);
}

TEST_F(SpriteStageTest, SourcesAreDecodedOnceAndCounted) {
  Sprite& a = stage_.Create();
  Sprite& b = stage_.Create();
  ASSERT_EQ(stage_.SetSource(a, 10), SpriteSourceResult::kShown);
  ASSERT_EQ(stage_.SetSource(b, 10), SpriteSourceResult::kShown);
  LoadedAsset* walk = assets_.Get(10);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->use_count, 2);
  // Both sprites share the one decoded source held by the asset.
  EXPECT_EQ(a.source, b.source);
  EXPECT_EQ(a.source, walk->decoded.get());
  // extra_size reports the source's packed picture bytes to the asset manager.
  EXPECT_EQ(walk->extra_size, a.source->packed_bytes);
  EXPECT_GT(walk->extra_size, 0);
  // A TIN source shows no animation until one is played.
  EXPECT_EQ(a.animation, nullptr);

  // The same asset again changes nothing.
  ASSERT_EQ(a.PlayAnimation(5, -1), 0);
  // Setting the asset already shown keeps the playing animation and adds no use.
  ASSERT_EQ(stage_.SetSource(a, 10), SpriteSourceResult::kShown);
  EXPECT_EQ(a.animation_id, 5);
  EXPECT_EQ(walk->use_count, 2);

  // A picture asset plays its one animation once.
  ASSERT_EQ(stage_.SetSource(b, 11), SpriteSourceResult::kShown);
  EXPECT_EQ(b.animation_id, 1);
  EXPECT_EQ(b.loops_left, 1);
  EXPECT_EQ(b.play_state, kSpritePlaying);
  EXPECT_EQ(walk->use_count, 1);

  EXPECT_TRUE(stage_.Destroy(a.id));
  // Destroying the last sprite that uses the walk asset brings its count to 0.
  EXPECT_EQ(walk->use_count, 0);
}

TEST_F(SpriteStageTest, RefusedSourcesLeaveTheSpriteAndCountsAsTheyWere) {
  Sprite& sprite = stage_.Create();
  ASSERT_EQ(stage_.SetSource(sprite, 11), SpriteSourceResult::kShown);
  const SpriteSource* shown = sprite.source;

  struct Case {
    AssetId asset;
    SpriteSourceResult result;
  };
  // A missing id, the WAV and the truncated TIN each fail with their own result. The sprite keeps
  // its old source and asset, and the ball's count stays 1.
  for (const Case& c : {Case{99, SpriteSourceResult::kMissingAsset}, Case{13, SpriteSourceResult::kNotAPicture},
                        Case{12, SpriteSourceResult::kUnreadable}}) {
    SCOPED_TRACE(c.asset);
    std::string reason;
    EXPECT_EQ(stage_.SetSource(sprite, c.asset, &reason), c.result);
    EXPECT_EQ(sprite.source, shown);
    EXPECT_EQ(sprite.asset, assets_.Get(11));
    EXPECT_EQ(assets_.Get(11)->use_count, 1);
    // An unreadable asset fills the reason and gets neither a use nor a decoded form.
    if (c.result == SpriteSourceResult::kUnreadable) {
      EXPECT_FALSE(reason.empty());
      EXPECT_EQ(assets_.Get(12)->use_count, 0);
      EXPECT_EQ(assets_.Get(12)->decoded, nullptr);
    }
  }
}

TEST_F(SpriteStageTest, AnOldSourceCanBeEvictedOnceNoSpriteShowsIt) {
  Sprite& sprite = stage_.Create();
  ASSERT_EQ(stage_.SetSource(sprite, 11), SpriteSourceResult::kShown);
  ASSERT_EQ(stage_.SetSource(sprite, 10), SpriteSourceResult::kShown);
  ASSERT_EQ(sprite.PlayAnimation(5, -1), 0);

  // Everything removable goes: the picture no sprite shows, not the source in use.
  assets_.Evict(0);
  EXPECT_EQ(assets_.LoadedCount(), 1u);
  LoadedAsset* walk = assets_.Get(10);
  EXPECT_EQ(walk->use_count, 1);
  EXPECT_EQ(sprite.source, walk->decoded.get());

  // It still draws from what it holds.
  testing::PlainCanvas target(16, 16, 0);
  sprite.x = 8;
  sprite.y = 8;
  sprite.Draw(target.surface);
  // Sprite at (8, 8) with frame origin (2, 1): the 4 × 2 picture covers x 6..9 and y 7..8, so (7,
  // 8) must be drawn.
  EXPECT_NE(target.At(7, 8), 0);  // the picture's corner lies at (8 - 2, 8 - 1)
}

TEST_F(SpriteStageTest, ADecodedFormOfAnotherKindIsNeverTakenForASource) {
  LoadedAsset* ball = assets_.Get(11);
  ASSERT_NE(ball, nullptr);
  auto other = std::make_unique<OtherDecodedForm>();
  DecodedForm* kept = other.get();
  // The foreign form, with size 123, is attached before any sprite uses the ball.
  assets_.AttachDecodedForm(*ball, std::move(other), 123);

  Sprite& a = stage_.Create();
  Sprite& b = stage_.Create();
  ASSERT_EQ(stage_.SetSource(a, 11), SpriteSourceResult::kShown);
  ASSERT_EQ(stage_.SetSource(b, 11), SpriteSourceResult::kShown);
  // The foreign form stays attached, yet both sprites get the same SpriteSource holding one image.
  EXPECT_EQ(ball->decoded.get(), kept);
  ASSERT_NE(a.source, nullptr);
  EXPECT_EQ(a.source, b.source);
  EXPECT_EQ(a.source->images.size(), 1u);
  EXPECT_EQ(ball->use_count, 2);

  stage_.DestroyAll();
  EXPECT_EQ(ball->use_count, 0);
  // DestroyAll releases both uses and still leaves the foreign form in place.
  EXPECT_EQ(ball->decoded.get(), kept);
}

TEST_F(SpriteStageTest, RotatedFramesAreNewPicturesKeptCentred) {
  Sprite& sprite = stage_.Create();
  ASSERT_EQ(stage_.SetSource(sprite, 10), SpriteSourceResult::kShown);
  ASSERT_EQ(sprite.PlayAnimation(5, -1), 0);
  const SpriteSource& source = *sprite.source;
  const SpriteFrame& frame1 = source.animations[0].parts[0].frames[0];
  const SpriteFrame& frame2 = source.animations[0].parts[0].frames[1];

  // The 4 × 2 picture turned a quarter is taller than it was.
  std::optional<Picture32> original = LoadPng(MakePng(4, 2));
  ASSERT_TRUE(original.has_value());
  std::optional<Picture32> turned = RotateScale(*original, 90.0f, 1.0f);
  ASSERT_TRUE(turned.has_value());
  ASSERT_GT(turned->height, 2);

  stage_.RotateScaleFrames(sprite, 2, 1, 90.0f, 1.0f);
  ASSERT_EQ(source.images.size(), 2u);
  // The new picture is appended to the source's own image list with id 10002, and only frame 2
  // points at it.
  EXPECT_EQ(source.images[1]->id, 10002);
  EXPECT_EQ(frame2.image, source.images[1].get());
  EXPECT_EQ(frame2.image->width, turned->width);
  EXPECT_EQ(frame2.image->height, turned->height);
  // The origin grows by half the growth in size, so the turned picture stays centred on the same
  // point. For a turned width W, origin x is 2 + (W − 4) / 2.
  EXPECT_EQ(frame2.origin_x, 2 + (turned->width - 4) / 2);
  EXPECT_EQ(frame2.origin_y, 1 + (turned->height - 2) / 2);
  EXPECT_EQ(frame1.origin_x, 2);  // other frames untouched
  // extra_size follows the grown packed_bytes.
  EXPECT_EQ(assets_.Get(10)->extra_size, source.packed_bytes);

  // Scales far beyond reason are clamped, not refused or unbounded.
  stage_.RotateScaleFrames(sprite, 1, -1, 0.0f, 1.0e9f);
  std::optional<Picture32> largest = RotateScale(*original, 0.0f, kLargestFrameScale);
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(frame1.image->width, largest->width);

  // Even rotation over 8 frames: 45 degrees a frame.
  EXPECT_FLOAT_EQ(stage_.RotateEvenly(sprite), 45.0f);
  EXPECT_EQ(source.images.size(), 2u + 1u + 8u);
}

TEST_F(SpriteStageTest, OnePictureSourcesCannotBeTurned) {
  Sprite& sprite = stage_.Create();
  ASSERT_EQ(stage_.SetSource(sprite, 11), SpriteSourceResult::kShown);
  // A picture source is left alone: no image is added, and the origin stays at 3, which is 7 / 2.
  stage_.RotateScaleFrames(sprite, 1, -1, 30.0f, 2.0f);
  EXPECT_EQ(sprite.source->images.size(), 1u);
  EXPECT_EQ(sprite.source->animations[0].parts[0].frames[0].origin_x, 3);
  Sprite& bare = stage_.Create();
  // A sprite with no source returns 0.
  EXPECT_EQ(stage_.RotateEvenly(bare), 0.0f);
}

TEST_F(SpriteStageTest, PageRowsDescribeEverySprite) {
  Sprite& shown = stage_.Create();
  ASSERT_EQ(stage_.SetSource(shown, 11), SpriteSourceResult::kShown);
  shown.x = 12.9f;
  shown.y = -3.5f;
  shown.hidden = 1;
  stage_.SetDepth(shown, 7);
  stage_.Create();

  std::vector<SpritePageRow> rows = stage_.PageRows();
  ASSERT_EQ(rows.size(), 2u);
  // The test does not rely on the order of the rows, so each row is picked by id.
  const SpritePageRow& row = rows[0].id == shown.id ? rows[0] : rows[1];
  const SpritePageRow& bare = rows[0].id == shown.id ? rows[1] : rows[0];
  EXPECT_TRUE(row.has_asset);
  EXPECT_EQ(row.asset_id, 11);
  // The symbol is the #define name given to id 11 in Assets.def.
  EXPECT_EQ(row.asset_symbol, std::optional<std::string>("BALL"));
  // Coordinates are truncated toward zero: 12.9 gives 12 and -3.5 gives -3.
  EXPECT_EQ(row.x, 12);
  EXPECT_EQ(row.y, -3);
  EXPECT_EQ(row.z, 7);
  EXPECT_TRUE(row.hidden);
  // The picture source auto-played animation 1 and is at frame 1.
  EXPECT_EQ(row.animation_id, 1);
  EXPECT_EQ(row.frame, 1);
  EXPECT_EQ(row.play_state, kSpritePlaying);
  EXPECT_FALSE(bare.has_asset);
  EXPECT_EQ(bare.animation_id, 0);
}

}  // namespace
}  // namespace vorlax
