/*
 * Builds TIN sprite-source files field by field with the test writer, parses them with
 * ParseSpriteSource and checks that animations, parts, frames, spot lists and images come back as
 * written. Pictures are decoded while parsing into packed surfaces, so each expected blob comes
 * from decoding the same PNG or JPEG bytes directly and comparing the bytes. Other cases cover
 * lookups by 1-based number versus by id, lazy resolution of frame images, the limits on spots,
 * animations and kept images, refusal of truncated or undecodable input, and one-picture sources
 * built straight from a PNG or JPEG. The fixture installs a WarningSink in Messages to capture
 * warnings, and resets Messages before and after each test.
 */
#include "graphics/sprite_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/image_pack.h"
#include "graphics/image_test_support.h"
#include "graphics/tin_builder.h"
#include "messages/messages.h"

namespace vorlax {
namespace {

using testing::EncodeTestJpeg;
using testing::EncodeTestPng;
using testing::TestPng;
using testing::TinBytes;
using testing::TinTestFile;
using testing::TinTestImage;
using testing::WriteTin;

// An RGBA PNG whose pixel (0, 0) is transparent, the rest opaque colours.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height) {
  // Samples are RGBA with 16-bit channels. Red varies with the pixel index (i * 13 mod 256) so
  // neighbouring pixels differ, and only index 0 gets alpha 0, which gives the picture one
  // transparent pixel.
  TestPng png;
  png.width = width;
  png.height = height;
  for (uint32_t i = 0; i < width * height; ++i) {
    uint16_t alpha = i == 0 ? 0 : 255;
    png.samples.insert(png.samples.end(), {static_cast<uint16_t>(i * 13 % 256), 40, 200, alpha});
  }
  return EncodeTestPng(png);
}

// A smooth gradient, so that dithering changes some pixels.
std::vector<uint8_t> MakeJpeg(int32_t width, int32_t height) {
  // Red rises 9 per column and green 7 per row, so the 8 × 8 picture spans red 3..66 and green
  // 5..54. That gentle slope is where dithering during packing shows up as changed pixels, and
  // quality 95 keeps JPEG artefacts small.
  PictureRgb rgb;
  rgb.width = width;
  rgb.height = height;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      rgb.bytes.insert(rgb.bytes.end(), {static_cast<uint8_t>(x * 9 + 3), static_cast<uint8_t>(y * 7 + 5), 100});
  return EncodeTestJpeg(rgb, 95);
}

// Copies packed_size bytes starting at pixels, so two decodings can be compared by value after
// their surfaces are gone.
std::vector<uint8_t> Blob(const Surface& surface) {
  return std::vector<uint8_t>(surface.pixels, surface.pixels + surface.packed_size);
}

std::vector<uint8_t> PngBlob(const std::vector<uint8_t>& png) {
  Surface surface;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value. The result is the reference the parser's decoded picture must equal.
  EXPECT_TRUE(SurfaceFromPng(surface, png, 0.0f, 1.0f));
  return Blob(surface);
}

std::vector<uint8_t> JpegBlob(const std::vector<uint8_t>& jpeg, int32_t flags) {
  Surface surface;
  // Reference blob for a JPEG packed with the given packing flags, for comparison with what the
  // parser produced.
  EXPECT_TRUE(SurfaceFromJpeg(surface, jpeg, flags));
  return Blob(surface);
}

// Only the id and image index are set; origins and bounds keep their TinFrame defaults.
TinFrame Frame(int32_t id, int32_t image_index) {
  TinFrame frame;
  frame.id = id;
  frame.image_index = image_index;
  return frame;
}

// Pads a file with an extra animation: one part with id 1 and offset (0, 0), holding one frame
// that shows image `image_index`.
TinAnimation OnePartAnimation(int32_t id, int32_t image_index = 1) {
  TinAnimation animation;
  animation.id = id;
  animation.parts.push_back(TinPart{1, 0, 0, {Frame(1, image_index)}});
  return animation;
}

// Records the warnings the debugger would receive.
class WarningSink : public MessageSink {
 public:
  // Errors and warnings are prefixed with their kind, so a test can compare the whole recorded
  // sequence with one EXPECT_EQ.
  void Error(const std::string& text) override { lines.push_back("error " + text); }
  void Warning(const std::string& text) override { lines.push_back("warning " + text); }
  // Print text is kept without a prefix; the numeric argument is ignored.
  void Print(uint32_t, const std::string& text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

class SpriteSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink is attached after Reset, and TearDown resets again, so Messages never keeps a
    // pointer to this fixture's sink_ once the fixture is gone.
    Messages::Instance().Reset();
    Messages::Instance().sink = &sink_;
    png_ = MakePng(2, 2);
    jpeg_ = MakeJpeg(8, 8);
    // Most tests build on these two pictures; empty encoder output would make the later
    // comparisons meaningless.
    ASSERT_FALSE(png_.empty());
    ASSERT_FALSE(jpeg_.empty());
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Two animations: the first with two parts (2 and 1 frames) and spots in
  // slots 1 and 256; the second named, one part of three frames. Image 1 is
  // the PNG, image 2 the JPEG with packing flags 0.
  TinTestFile SampleFile() const {
    TinTestFile file;
    TinAnimation first;
    first.id = 7;
    first.origin_x = 3;
    first.origin_y = -4;
    // TinFrame fields run id, origin x, origin y, image index, then left, top, right, bottom.
    // Frame 102 has all-zero bounds.
    TinPart part1{11, 5, 6, {TinFrame{101, 1, 2, 1, -1, -2, 3, 4}, TinFrame{102, 0, 0, 2, 0, 0, 0, 0}}};
    TinPart part2{12, -7, 8, {TinFrame{201, 9, 9, 2, 0, 0, 10, 10}}};
    first.parts = {part1, part2};
    // Frame slot 1 gets two spots; slot 256 probes the top of the accepted slot range.
    first.spot_lists.push_back(TinSpotList{1, {{1, 2, 3, 4}, {5, 6, 7, 8}}});
    first.spot_lists.push_back(TinSpotList{256, {{-1, -1, 1, 1}}});
    TinAnimation second;
    second.id = 9;
    second.name = "walk";
    second.parts.push_back(TinPart{3, 0, 0, {Frame(1, 1), Frame(2, 2), Frame(3, 1)}});
    file.animations = {first, second};
    // TinTestImage is {id, kind, packing flags, bytes}. Kind 0 is read as PNG and kind 1 as JPEG.
    file.images.push_back(TinTestImage{40, 0, 0, png_});
    file.images.push_back(TinTestImage{41, 1, 0, jpeg_});
    return file;
  }

  std::unique_ptr<SpriteSource> Parse(const std::vector<uint8_t>& bytes) {
    // Cleared before each parse, so a refusal's message cannot be left over from an earlier call.
    error_.clear();
    return ParseSpriteSource(bytes, &error_);
  }

  WarningSink sink_;
  std::vector<uint8_t> png_;
  std::vector<uint8_t> jpeg_;
  std::string error_;
};

TEST_F(SpriteSourceTest, SampleFileBuiltFieldByField) {
  TinBytes tin = WriteTin(SampleFile());
  std::unique_ptr<SpriteSource> source = Parse(tin.bytes);
  ASSERT_TRUE(source) << error_;
  EXPECT_TRUE(sink_.lines.empty());
  ASSERT_EQ(source->animations.size(), 2u);

  const SpriteAnimation& first = source->animations[0];
  EXPECT_EQ(first.id, 7);
  EXPECT_EQ(first.origin_x, 3);
  EXPECT_EQ(first.origin_y, -4);
  // max_frames is the largest frame count among the parts: 2 from part 11, not the 1 of part 12.
  EXPECT_EQ(first.max_frames, 2);
  ASSERT_EQ(first.parts.size(), 2u);
  EXPECT_EQ(first.parts[0].id, 11);
  EXPECT_EQ(first.parts[0].offset_x, 5);
  EXPECT_EQ(first.parts[0].offset_y, 6);
  ASSERT_EQ(first.parts[0].frames.size(), 2u);
  const SpriteFrame& frame = first.parts[0].frames[0];
  EXPECT_EQ(frame.id, 101);
  EXPECT_EQ(frame.origin_x, 1);
  EXPECT_EQ(frame.origin_y, 2);
  EXPECT_EQ(frame.image_index, 1);
  EXPECT_EQ(frame.left, -1);
  EXPECT_EQ(frame.top, -2);
  EXPECT_EQ(frame.right, 3);
  EXPECT_EQ(frame.bottom, 4);
  // Each frame keeps a pointer back to the source that owns it.
  EXPECT_EQ(frame.source, source.get());
  EXPECT_EQ(frame.image, nullptr);  // resolved on first draw
  EXPECT_EQ(first.parts[1].id, 12);
  EXPECT_EQ(first.parts[1].offset_x, -7);
  EXPECT_EQ(first.parts[1].frames[0].id, 201);

  const SpriteAnimation& second = source->animations[1];
  EXPECT_EQ(second.id, 9);
  EXPECT_EQ(second.max_frames, 3);
  ASSERT_EQ(second.parts.size(), 1u);
  EXPECT_EQ(second.parts[0].frames[2].id, 3);

  ASSERT_EQ(source->images.size(), 2u);
  const SourceImage& png = *source->images[0];
  EXPECT_EQ(png.id, 40);
  EXPECT_EQ(png.kind, kSourceImagePng);
  EXPECT_EQ(png.width, 2);
  EXPECT_EQ(png.height, 2);
  EXPECT_TRUE(png.has_source_bytes);
  // tin.at maps labels to positions in the written bytes. The first image's encoded bytes begin at
  // the "picture" label and run for the PNG's full length.
  EXPECT_EQ(png.source_offset, tin.at["picture"]);
  EXPECT_EQ(png.source_length, png_.size());
  EXPECT_EQ(Blob(png.picture), PngBlob(png_));
  const SourceImage& jpeg = *source->images[1];
  EXPECT_EQ(jpeg.id, 41);
  EXPECT_EQ(jpeg.kind, kSourceImageJpeg);
  EXPECT_EQ(jpeg.width, 8);
  EXPECT_EQ(jpeg.height, 8);
  EXPECT_EQ(jpeg.source_offset, tin.at["picture"] + png_.size() + 68);
  EXPECT_EQ(jpeg.source_length, jpeg_.size());
  // Packing flags 0 are taken as 1 (keep alpha).
  EXPECT_EQ(Blob(jpeg.picture), JpegBlob(jpeg_, kPackKeepAlpha));

  // packed_bytes is the sum of the decoded blob sizes of the kept images, not of the encoded file
  // sizes.
  EXPECT_EQ(source->packed_bytes,
            static_cast<int64_t>(PngBlob(png_).size() + JpegBlob(jpeg_, kPackKeepAlpha).size()));
}

TEST_F(SpriteSourceTest, JpegPackingFlagsComeFromTheImageHeader) {
  // Checks the test's premise first: if dithering changed no pixel of this picture, equal blobs
  // would prove nothing.
  ASSERT_NE(JpegBlob(jpeg_, kPackDither), JpegBlob(jpeg_, kPackKeepAlpha)) << "the picture must show dithering";
  TinTestFile file = SampleFile();
  file.images[1].jpeg_flags = kPackDither;
  std::unique_ptr<SpriteSource> source = Parse(WriteTin(file).bytes);
  ASSERT_TRUE(source) << error_;
  EXPECT_EQ(Blob(source->images[1]->picture), JpegBlob(jpeg_, kPackDither));
}

TEST_F(SpriteSourceTest, SpotsByAnimationFrameSlotAndNumber) {
  TinTestFile file = SampleFile();
  // A second list for slot 1 replaces spot 1 and leaves spot 2.
  file.animations[0].spot_lists.push_back(TinSpotList{1, {{20, 21, 22, 23}}});
  std::unique_ptr<SpriteSource> source = Parse(WriteTin(file).bytes);
  ASSERT_TRUE(source) << error_;
  struct Case {
    int32_t animation, frame_index, spot;
    SpriteSpot expected;
  };
  // Animation numbers are 1-based, frame slots run 0..256 and spot numbers 1..32. For example, (1,
  // 1, 2) still gives 5,6,7,8 because the later list for slot 1 holds only one spot; (1, 0, 1) is
  // a slot with no list; and animation 2 has no spots at all.
  const Case cases[] = {
      {1, 1, 1, {20, 21, 22, 23}},
      {1, 1, 2, {5, 6, 7, 8}},
      {1, 1, 3, {}},
      {1, 256, 1, {-1, -1, 1, 1}},
      {1, 0, 1, {}},
      {1, 2, 1, {}},
      {2, 1, 1, {}},
      // Out of range everywhere: zeros, never a read outside the tables.
      {0, 1, 1, {}},
      {3, 1, 1, {}},
      {-1, 1, 1, {}},
      {1, -1, 1, {}},
      {1, 257, 1, {}},
      {1, 1 << 30, 1, {}},
      {1, 1, 0, {}},
      {1, 1, 33, {}},
      {1, 1, -2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(source->Spot(c.animation, c.frame_index, c.spot), c.expected)
        << c.animation << " " << c.frame_index << " " << c.spot;
  }
}

TEST_F(SpriteSourceTest, AnimationAndImageLookups) {
  TinTestFile file = SampleFile();
  // The third animation reuses id 7, so lookups by id must return the earlier one.
  file.animations.push_back(OnePartAnimation(7));  // a repeated id: the first wins
  std::unique_ptr<SpriteSource> source = Parse(WriteTin(file).bytes);
  ASSERT_TRUE(source) << error_;
  // AnimationNumber gives the 1-based position of the first animation with that id, or 0 when no
  // animation has it.
  EXPECT_EQ(source->AnimationNumber(7), 1);
  EXPECT_EQ(source->AnimationNumber(9), 2);
  EXPECT_EQ(source->AnimationNumber(8), 0);
  EXPECT_EQ(source->AnimationNumber(1), 0);  // numbers are not ids
  // Animation and Image take 1-based numbers; 0, negative and past-the-end numbers give nullptr.
  EXPECT_EQ(source->Animation(3), &source->animations[2]);
  EXPECT_EQ(source->Animation(0), nullptr);
  EXPECT_EQ(source->Animation(4), nullptr);
  EXPECT_EQ(source->Image(1), source->images[0].get());
  EXPECT_EQ(source->Image(2), source->images[1].get());
  EXPECT_EQ(source->Image(0), nullptr);
  EXPECT_EQ(source->Image(3), nullptr);
  EXPECT_EQ(source->Image(-1), nullptr);
  SpritePart& part = source->animations[0].parts[0];
  // SpritePart::Frame is 1-based as well.
  EXPECT_EQ(part.Frame(1), &part.frames[0]);
  EXPECT_EQ(part.Frame(2), &part.frames[1]);
  EXPECT_EQ(part.Frame(0), nullptr);
  EXPECT_EQ(part.Frame(3), nullptr);
}

TEST_F(SpriteSourceTest, PartNumberMatchesTheFirstPartByIdOrNumber) {
  TinTestFile file;
  TinAnimation animation;
  animation.id = 1;
  for (int32_t id : {5, 9, 2}) animation.parts.push_back(TinPart{id, 0, 0, {Frame(1, 1)}});
  file.animations = {animation};
  file.images.push_back(TinTestImage{1, 0, 0, png_});
  std::unique_ptr<SpriteSource> source = Parse(WriteTin(file).bytes);
  ASSERT_TRUE(source) << error_;
  const SpriteAnimation& read = source->animations[0];
  struct Case {
    int32_t argument, number;
  };
  // Part 2 is number 2 before part 3's id 2 is reached.
  const Case cases[] = {{5, 1}, {9, 2}, {2, 2}, {1, 1}, {3, 3}, {4, 0}, {0, 0}, {-1, 0}, {100, 0}};
  for (const Case& c : cases) EXPECT_EQ(read.PartNumber(c.argument), c.number) << c.argument;
  // Part takes a number, so Part(3) is the third part, whose id is 2.
  EXPECT_EQ(read.Part(3)->id, 2);
  EXPECT_EQ(read.Part(4), nullptr);
  EXPECT_EQ(read.Part(0), nullptr);
}

TEST_F(SpriteSourceTest, FramesResolveTheirPictureOrNothing) {
  TinTestFile file = SampleFile();
  // With two images, indexes 0, 3 and -1 fall outside 1..2.
  file.animations[1].parts[0].frames = {Frame(1, 2), Frame(2, 0), Frame(3, 3), Frame(4, -1), Frame(5, 1)};
  std::unique_ptr<SpriteSource> source = Parse(WriteTin(file).bytes);
  ASSERT_TRUE(source) << error_;  // indexes out of range are not a parse error
  std::vector<SpriteFrame>& frames = source->animations[1].parts[0].frames;
  // The first call stores the looked-up image in frame.image; the repeated call returns the same
  // pointer.
  EXPECT_EQ(ResolveFrameImage(frames[0]), source->images[1].get());
  EXPECT_EQ(frames[0].image, source->images[1].get());
  EXPECT_EQ(ResolveFrameImage(frames[0]), source->images[1].get());
  // Out-of-range indexes resolve to nullptr instead of failing.
  EXPECT_EQ(ResolveFrameImage(frames[1]), nullptr);
  EXPECT_EQ(ResolveFrameImage(frames[2]), nullptr);
  EXPECT_EQ(ResolveFrameImage(frames[3]), nullptr);
  EXPECT_EQ(ResolveFrameImage(frames[4]), source->images[0].get());
}

TEST_F(SpriteSourceTest, RefusalsSendTheirWarningsOnly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
    std::vector<std::string> warnings;
  };
  // 33 spots is one over the per-list limit and 32 is exactly at it. Ids 3..257 add 255 animations
  // to the sample's two, making 257; ids 3..256 make 256.
  TinTestFile spots33 = SampleFile();
  spots33.animations[1].spot_lists.push_back(TinSpotList{0, std::vector<TinSpot>(33)});
  TinTestFile spots32 = SampleFile();
  spots32.animations[1].spot_lists.push_back(TinSpotList{0, std::vector<TinSpot>(32)});
  TinTestFile animations257 = SampleFile();
  TinTestFile animations256 = SampleFile();
  for (int32_t id = 3; id <= 257; ++id) {
    animations257.animations.push_back(OnePartAnimation(id));
    if (id <= 256) animations256.animations.push_back(OnePartAnimation(id));
  }
  TinBytes version1 = WriteTin(SampleFile());
  // Overwrites the value 4 bytes past the "header" label with 1. The parser refuses the file with
  // an error but sends no warning.
  version1.Put(version1.at["header"] + 4, 1);
  TinBytes frame_slot257 = WriteTin(spots32);
  // Sets the slot number at the "spot list" label to 257, one past slot 256, which the sample
  // shows is accepted.
  frame_slot257.Put(frame_slot257.at["spot list"], 257);

  const Case cases[] = {
      {"33 spots", WriteTin(spots33).bytes, false, {"warning Too many spots in Sprite Source."}},
      {"32 spots", WriteTin(spots32).bytes, true, {}},
      {"257 animations", WriteTin(animations257).bytes, false, {"warning Too many animations in Sprite Source."}},
      {"256 animations", WriteTin(animations256).bytes, true, {}},
      {"version 1", version1.bytes, false, {}},
      {"frame slot 257", frame_slot257.bytes, false, {}},
  };
  for (const Case& c : cases) {
    // Cleared each round so each case's warnings are compared on their own. A refused case must
    // also leave a non-empty error_.
    sink_.lines.clear();
    std::unique_ptr<SpriteSource> source = Parse(c.bytes);
    EXPECT_EQ(source != nullptr, c.accepted) << c.what << ": " << error_;
    EXPECT_EQ(sink_.lines, c.warnings) << c.what;
    if (!c.accepted) {
      EXPECT_FALSE(error_.empty()) << c.what;
    }
  }
}

TEST_F(SpriteSourceTest, APictureThatFailsToDecodeFailsTheParse) {
  std::vector<uint8_t> broken_png = png_;
  // Cutting 20 bytes off the end falls inside the PNG's compressed data; the JPEG keeps only its
  // first 30 bytes.
  broken_png.resize(broken_png.size() - 20);  // cut inside the image data
  std::vector<uint8_t> broken_jpeg(jpeg_.begin(), jpeg_.begin() + 30);
  struct Case {
    const char* what;
    TinTestImage image;
  };
  const Case cases[] = {
      {"cut PNG", {50, 0, 0, broken_png}},
      {"cut JPEG", {50, 1, 0, broken_jpeg}},
      {"JPEG read as PNG", {50, 0, 0, jpeg_}},
      {"PNG read as JPEG", {50, 1, 0, png_}},
      {"no bytes", {50, 0, 0, {}}},
  };
  for (const Case& c : cases) {
    TinTestFile file = SampleFile();
    // Appended as the third image, so the error must name "image 3", the 1-based position.
    file.images.push_back(c.image);
    EXPECT_EQ(Parse(WriteTin(file).bytes), nullptr) << c.what;
    EXPECT_NE(error_.find("image 3"), std::string::npos) << c.what << ": " << error_;
  }
}

TEST_F(SpriteSourceTest, ImagesPastTheThousandthAreDecodedButNotKept) {
  std::vector<uint8_t> tiny = MakePng(1, 1);
  TinTestFile file;
  file.animations = {OnePartAnimation(1, 1001)};
  // 1001 one-pixel pictures: only the first 1000 are kept, so the frame pointing at image 1001
  // resolves to nullptr.
  for (int32_t id = 1; id <= 1001; ++id) file.images.push_back(TinTestImage{id, 0, 0, tiny});
  std::unique_ptr<SpriteSource> source = Parse(WriteTin(file).bytes);
  ASSERT_TRUE(source) << error_;
  ASSERT_EQ(source->images.size(), 1000u);
  EXPECT_EQ(source->images.back()->id, 1000);
  EXPECT_EQ(source->packed_bytes, static_cast<int64_t>(1000 * PngBlob(tiny).size()));
  EXPECT_EQ(ResolveFrameImage(source->animations[0].parts[0].frames[0]), nullptr);

  // The 1001st picture is still decoded although it is not kept, so breaking it fails the parse,
  // and the error names it.
  file.images.back().bytes.resize(10);  // a broken 1001st picture
  EXPECT_EQ(Parse(WriteTin(file).bytes), nullptr);
  EXPECT_NE(error_.find("image 1001"), std::string::npos) << error_;
}

TEST_F(SpriteSourceTest, EveryTruncationIsRefusedWithoutAWarning) {
  std::vector<uint8_t> bytes = WriteTin(SampleFile()).bytes;
  // Each prefix, from empty up to one byte short of the whole file, must be refused, and none may
  // send a warning.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(Parse(cut), nullptr) << length;
  }
  EXPECT_TRUE(sink_.lines.empty());
}

// Each one-picture source has one animation, one part and one frame, all with id 1. The frame
// origin is half the picture size rounded down, so a 7 × 5 picture gets (3, 2) and is centred on
// the sprite position.
TEST_F(SpriteSourceTest, OnePictureSourcesAreCentred) {
  std::vector<uint8_t> png = MakePng(7, 5);
  std::vector<uint8_t> jpeg = MakeJpeg(7, 5);
  struct Case {
    const char* what;
    std::unique_ptr<SpriteSource> source;
    int32_t kind;
    std::vector<uint8_t> blob;
  };
  Case cases[] = {
      {"PNG", SpriteSourceFromPng(png), kSourceImagePng, PngBlob(png)},
      {"JPEG", SpriteSourceFromJpeg(jpeg), kSourceImageJpeg, JpegBlob(jpeg, kPackKeepAlpha)},
  };
  for (Case& c : cases) {
    ASSERT_TRUE(c.source) << c.what;
    SpriteSource& source = *c.source;
    ASSERT_EQ(source.animations.size(), 1u) << c.what;
    const SpriteAnimation& animation = source.animations[0];
    EXPECT_EQ(animation.id, 1);
    EXPECT_EQ(animation.origin_x, 0);
    EXPECT_EQ(animation.origin_y, 0);
    EXPECT_EQ(animation.max_frames, 1);
    ASSERT_EQ(animation.parts.size(), 1u);
    EXPECT_EQ(animation.parts[0].id, 1);
    EXPECT_EQ(animation.parts[0].offset_x, 0);
    ASSERT_EQ(animation.parts[0].frames.size(), 1u);
    const SpriteFrame& frame = animation.parts[0].frames[0];
    EXPECT_EQ(frame.id, 1);
    EXPECT_EQ(frame.image_index, 1);
    EXPECT_EQ(frame.origin_x, 3) << c.what;  // 7 / 2
    EXPECT_EQ(frame.origin_y, 2) << c.what;  // 5 / 2
    EXPECT_EQ(frame.left | frame.top | frame.right | frame.bottom, 0);
    ASSERT_EQ(source.images.size(), 1u);
    const SourceImage& image = *source.images[0];
    EXPECT_EQ(image.id, 1);
    EXPECT_EQ(image.kind, c.kind) << c.what;
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 5);
    // Built straight from picture bytes, so no container source bytes are recorded.
    EXPECT_FALSE(image.has_source_bytes);
    EXPECT_EQ(Blob(image.picture), c.blob) << c.what;
    EXPECT_EQ(source.packed_bytes, static_cast<int64_t>(c.blob.size()));
    EXPECT_EQ(ResolveFrameImage(source.animations[0].parts[0].frames[0]), &image);
  }
}

TEST_F(SpriteSourceTest, OnePictureSourcesOfBrokenPicturesAreRefused) {
  std::string why;
  // The why argument receives a reason when given; the last call shows it can be omitted.
  EXPECT_EQ(SpriteSourceFromPng(std::vector<uint8_t>(png_.begin(), png_.end() - 20), &why), nullptr);
  EXPECT_FALSE(why.empty());
  why.clear();
  EXPECT_EQ(SpriteSourceFromJpeg(png_, &why), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(SpriteSourceFromPng(jpeg_), nullptr);
}

}  // namespace
}  // namespace vorlax
