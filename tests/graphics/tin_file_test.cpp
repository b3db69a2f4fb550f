/*
 * Checks ParseTinFile against TIN bytes built by WriteTin, first reading a sample file back field
 * by field and then corrupting it through the byte offsets the writer records. The tests fix which
 * limits are fatal and which only truncate: more than 256 animations gives kTooManyAnimations and
 * more than 32 spots gives kTooManySpots, while parts past 100 and frames past 256 are read over
 * and dropped. Every other broken input, such as a wrong version, a changed marker, a count or
 * size the remaining bytes cannot hold, a cut-off file or an unterminated name, must give
 * kMalformed and no file.
 */
#include "graphics/tin_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/tin_builder.h"

namespace vorlax {
namespace {

using testing::TinBytes;
using testing::TinTestFile;
using testing::WriteTin;

// Only the id and image index are set; every other frame field keeps its default.
TinFrame Frame(int32_t id, int32_t image_index) {
  TinFrame frame;
  frame.id = id;
  frame.image_index = image_index;
  return frame;
}

TinPart PartWithFrames(int32_t id, int32_t frame_count) {
  TinPart part;
  part.id = id;
  // Frame ids run from 1 to frame_count and all point at image 1, so a test can tell which frames
  // survived from the first and last id.
  for (int32_t i = 1; i <= frame_count; ++i) part.frames.push_back(Frame(i, 1));
  return part;
}

// One part (id 1) holding one frame, the smallest animation the tests build on.
TinAnimation OnePartAnimation(int32_t id) {
  TinAnimation animation;
  animation.id = id;
  animation.parts.push_back(PartWithFrames(1, 1));
  return animation;
}

// Two animations (the second named), three parts, spots in slots 1 and 256,
// and two pictures of 3 and 5 bytes. The pictures are not decoded here.
TinTestFile SampleFile() {
  TinTestFile file;
  TinAnimation first;
  first.id = 7;
  first.origin_x = 3;
  first.origin_y = -4;
  // Aggregate order is id, offset_x, offset_y, frames, as the assertions on part 11 below confirm.
  TinPart part1{11, 5, 6, {}};
  // TinFrame fields in order: id, origin_x, origin_y, image_index, left, top, right, bottom.
  part1.frames.push_back(TinFrame{101, 1, 2, 1, -1, -2, 3, 4});
  part1.frames.push_back(TinFrame{102, 0, 0, 2, 0, 0, 0, 0});
  TinPart part2{12, -7, 8, {}};
  part2.frames.push_back(TinFrame{201, 9, 9, 2, 0, 0, 10, 10});
  first.parts = {part1, part2};
  first.spot_lists.push_back(TinSpotList{1, {{1, 2, 3, 4}, {5, 6, 7, 8}}});
  // 256 is the highest spot-list frame index the parser accepts; 257 is refused in SpotListLimits.
  first.spot_lists.push_back(TinSpotList{256, {{-1, -1, 1, 1}}});
  TinAnimation second;
  second.id = 9;
  second.name = "walk";
  second.parts.push_back(PartWithFrames(3, 3));
  file.animations = {first, second};
  // Order is {id, kind, jpeg_flags, bytes}: image 40 is a PNG (kind 0) and image 41 a JPEG with
  // flags 8.
  file.images.push_back({40, 0, 0, {1, 2, 3}});
  file.images.push_back({41, 1, 8, {9, 9, 9, 9, 9}});
  return file;
}

TEST(TinFile, SampleFileReadFieldByField) {
  TinBytes tin = WriteTin(SampleFile());
  // Sizes by hand: header 72; first animation 72 + parts 208 and 140 + spot
  // lists 4 + 40 + 24; second 77 (name "walk" and its NUL) + part 276 + 4;
  // image block 8; two image headers of 68 with 3 and 5 bytes; trailer 4.
  ASSERT_EQ(tin.bytes.size(), 1073u);
  // The first word written is the marker, so the file's first four bytes are those of kTinMarker.
  EXPECT_EQ(std::string(tin.bytes.begin(), tin.bytes.begin() + 4), "2nit");

  TinParse parse = ParseTinFile(tin.bytes);
  ASSERT_TRUE(parse.file) << parse.error.reason;
  EXPECT_EQ(parse.error.problem, TinProblem::kNone);
  const TinFile& file = *parse.file;
  ASSERT_EQ(file.animations.size(), 2u);

  const TinAnimation& first = file.animations[0];
  EXPECT_EQ(first.id, 7);
  EXPECT_EQ(first.origin_x, 3);
  EXPECT_EQ(first.origin_y, -4);
  EXPECT_FALSE(first.name);
  ASSERT_EQ(first.parts.size(), 2u);
  EXPECT_EQ(first.parts[0].id, 11);
  EXPECT_EQ(first.parts[0].offset_x, 5);
  EXPECT_EQ(first.parts[0].offset_y, 6);
  ASSERT_EQ(first.parts[0].frames.size(), 2u);
  const TinFrame& f = first.parts[0].frames[0];
  EXPECT_EQ(f.id, 101);
  EXPECT_EQ(f.origin_x, 1);
  EXPECT_EQ(f.origin_y, 2);
  EXPECT_EQ(f.image_index, 1);
  EXPECT_EQ(f.left, -1);
  EXPECT_EQ(f.top, -2);
  EXPECT_EQ(f.right, 3);
  EXPECT_EQ(f.bottom, 4);
  EXPECT_EQ(first.parts[0].frames[1].id, 102);
  EXPECT_EQ(first.parts[0].frames[1].image_index, 2);
  EXPECT_EQ(first.parts[1].id, 12);
  EXPECT_EQ(first.parts[1].offset_x, -7);
  EXPECT_EQ(first.parts[1].offset_y, 8);
  ASSERT_EQ(first.parts[1].frames.size(), 1u);
  EXPECT_EQ(first.parts[1].frames[0].right, 10);
  ASSERT_EQ(first.spot_lists.size(), 2u);
  EXPECT_EQ(first.spot_lists[0].frame_index, 1);
  ASSERT_EQ(first.spot_lists[0].spots.size(), 2u);
  EXPECT_EQ(first.spot_lists[0].spots[1].left, 5);
  EXPECT_EQ(first.spot_lists[0].spots[1].bottom, 8);
  EXPECT_EQ(first.spot_lists[1].frame_index, 256);
  ASSERT_EQ(first.spot_lists[1].spots.size(), 1u);
  EXPECT_EQ(first.spot_lists[1].spots[0].top, -1);

  const TinAnimation& second = file.animations[1];
  EXPECT_EQ(second.id, 9);
  EXPECT_EQ(second.name, "walk");
  ASSERT_EQ(second.parts.size(), 1u);
  EXPECT_EQ(second.parts[0].id, 3);
  EXPECT_EQ(second.parts[0].frames.size(), 3u);
  EXPECT_TRUE(second.spot_lists.empty());

  ASSERT_EQ(file.images.size(), 2u);
  EXPECT_EQ(file.images[0].id, 40);
  EXPECT_EQ(file.images[0].kind, 0);
  // Offsets point at the picture bytes, past each 68-byte image header: 72 header + 488 first
  // animation + 357 second + 8 image block + 68 = 993, then 993 + 3 + 68 = 1064.
  EXPECT_EQ(file.images[0].offset, 993u);
  EXPECT_EQ(file.images[0].length, 3u);
  EXPECT_EQ(file.images[1].id, 41);
  EXPECT_EQ(file.images[1].kind, 1);
  EXPECT_EQ(file.images[1].jpeg_flags, 8);
  EXPECT_EQ(file.images[1].offset, 1064u);
  EXPECT_EQ(file.images[1].length, 5u);
}

TEST(TinFile, OnlyVersionTwoIsRead) {
  for (int32_t version : {1, 3, 0, -2}) {
    TinBytes tin = WriteTin(SampleFile());
    // The version is the word right after the header's marker.
    tin.Put(tin.at["header"] + 4, version);
    TinParse parse = ParseTinFile(tin.bytes);
    EXPECT_FALSE(parse.file) << version;
    EXPECT_EQ(parse.error.problem, TinProblem::kMalformed) << version;
  }
}

TEST(TinFile, EveryMissingMarkerRefusesTheFile) {
  for (const char* record : {"header", "animation", "part", "frame", "image block", "image", "trailer"}) {
    TinBytes tin = WriteTin(SampleFile());
    // "2nit" with one letter changed.
    tin.bytes[tin.at[record] + 1] = 'N';
    TinParse parse = ParseTinFile(tin.bytes);
    EXPECT_FALSE(parse.file) << record;
    EXPECT_EQ(parse.error.problem, TinProblem::kMalformed) << record;
    EXPECT_NE(parse.error.reason.find("marker"), std::string::npos) << record << ": " << parse.error.reason;
    // The error offset is the position just past the broken marker word, for example 4 for the
    // header at offset 0.
    EXPECT_EQ(parse.error.offset, tin.at[record] + 4) << record;
  }
}

TEST(TinFile, FramesBeyond256AreReadPastAndDropped) {
  TinTestFile file;
  TinAnimation animation;
  animation.id = 1;
  // Part 1 gets 300 frames and part 99 gets two frames after it.
  animation.parts.push_back(PartWithFrames(1, 300));
  animation.parts.push_back(PartWithFrames(99, 2));
  animation.spot_lists.push_back(TinSpotList{3, {{1, 1, 2, 2}}});
  file.animations = {animation};
  TinParse parse = ParseTinFile(WriteTin(file).bytes);
  ASSERT_TRUE(parse.file) << parse.error.reason;
  const TinAnimation& read = parse.file->animations[0];
  ASSERT_EQ(read.parts.size(), 2u);
  ASSERT_EQ(read.parts[0].frames.size(), 256u);
  EXPECT_EQ(read.parts[0].frames.front().id, 1);
  // Only 256 frames are kept, but the parser must still step over 44 more 68-byte frame records,
  // or its next read would land in frame 257 instead of at part 99.
  EXPECT_EQ(read.parts[0].frames.back().id, 256);
  // The record after the 300th frame is the next part.
  EXPECT_EQ(read.parts[1].id, 99);
  EXPECT_EQ(read.parts[1].frames.size(), 2u);
  ASSERT_EQ(read.spot_lists.size(), 1u);
  EXPECT_EQ(read.spot_lists[0].frame_index, 3);
}

TEST(TinFile, PartsBeyond100AreReadPastAndDropped) {
  TinTestFile file;
  TinAnimation animation;
  animation.id = 1;
  // The 101st part gets three frames, so skipping it must consume all of its frame records before
  // the spot lists, the second animation and the image can be found.
  for (int32_t id = 1; id <= 101; ++id) animation.parts.push_back(PartWithFrames(id, id == 101 ? 3 : 1));
  animation.spot_lists.push_back(TinSpotList{0, {{4, 4, 5, 5}}});
  file.animations = {animation, OnePartAnimation(2)};
  file.images.push_back({5, 0, 0, {1}});
  TinParse parse = ParseTinFile(WriteTin(file).bytes);
  ASSERT_TRUE(parse.file) << parse.error.reason;
  const TinAnimation& read = parse.file->animations[0];
  ASSERT_EQ(read.parts.size(), 100u);
  EXPECT_EQ(read.parts.back().id, 100);
  ASSERT_EQ(read.spot_lists.size(), 1u);
  EXPECT_EQ(read.spot_lists[0].spots[0].right, 5);
  ASSERT_EQ(parse.file->animations.size(), 2u);
  EXPECT_EQ(parse.file->animations[1].id, 2);
  ASSERT_EQ(parse.file->images.size(), 1u);
  EXPECT_EQ(parse.file->images[0].id, 5);
}

TEST(TinFile, SpotListLimits) {
  struct Case {
    int32_t frame_index;
    int32_t spot_count;
    TinProblem problem;
  };
  // Frame indexes 0 through 256 and up to 32 spots are accepted; 33 spots is its own problem,
  // while an index outside 0..256 makes the file malformed.
  const Case cases[] = {
      {0, 32, TinProblem::kNone},
      {256, 0, TinProblem::kNone},
      {5, 33, TinProblem::kTooManySpots},
      {257, 1, TinProblem::kMalformed},
      {-1, 1, TinProblem::kMalformed},
  };
  for (const Case& c : cases) {
    TinTestFile file;
    TinAnimation animation = OnePartAnimation(1);
    TinSpotList list{c.frame_index, {}};
    // Spot k ends at k + 1, so the last spot's right edge equals the count; for example, 32 spots
    // end at 32.
    for (int32_t k = 0; k < c.spot_count; ++k) list.spots.push_back({k, k, k + 1, k + 1});
    animation.spot_lists.push_back(list);
    file.animations = {animation};
    TinParse parse = ParseTinFile(WriteTin(file).bytes);
    EXPECT_EQ(parse.error.problem, c.problem) << c.frame_index << " " << c.spot_count;
    EXPECT_EQ(parse.file.has_value(), c.problem == TinProblem::kNone);
    if (parse.file) {
      const TinSpotList& read = parse.file->animations[0].spot_lists[0];
      EXPECT_EQ(read.frame_index, c.frame_index);
      ASSERT_EQ(read.spots.size(), static_cast<size_t>(c.spot_count));
      if (c.spot_count > 0) {
        EXPECT_EQ(read.spots.back().right, c.spot_count);
      }
    }
  }
}

TEST(TinFile, NegativeSpotCountIsABrokenFileNotTooManySpots) {
  TinTestFile file;
  TinAnimation animation = OnePartAnimation(1);
  animation.spot_lists.push_back(TinSpotList{0, {}});
  file.animations = {animation};
  TinBytes tin = WriteTin(file);
  // The spot count is the word after the list's frame index; -1 there must not be taken for a huge
  // count.
  tin.Put(tin.at["spot list"] + 4, -1);
  TinParse parse = ParseTinFile(tin.bytes);
  EXPECT_FALSE(parse.file);
  EXPECT_EQ(parse.error.problem, TinProblem::kMalformed);
}

TEST(TinFile, AtMost256Animations) {
  TinTestFile file;
  for (int32_t id = 1; id <= 256; ++id) file.animations.push_back(OnePartAnimation(id));
  TinParse parse = ParseTinFile(WriteTin(file).bytes);
  ASSERT_TRUE(parse.file) << parse.error.reason;
  EXPECT_EQ(parse.file->animations.size(), 256u);
  EXPECT_EQ(parse.file->animations.back().id, 256);

  // Unlike parts and frames, a 257th animation is not dropped but refuses the whole file.
  file.animations.push_back(OnePartAnimation(257));
  parse = ParseTinFile(WriteTin(file).bytes);
  EXPECT_FALSE(parse.file);
  EXPECT_EQ(parse.error.problem, TinProblem::kTooManyAnimations);
}

// Counts and sizes that the data cannot back are refused before anything is
// reserved for them.
TEST(TinFile, CountsPastTheDataAreRefused) {
  struct Case {
    const char* field;
    int32_t value;
  };
  const Case cases[] = {
      {"animation count", 0x7FFFFFFF}, {"animation count", -1},   {"part count", 0x7FFFFFFF},
      {"part count", -5},              {"frame count", 0x7FFFFFFF}, {"frame count", 1000},
      {"frame count", -1},             {"spot list count", 0x40000000}, {"spot list count", -1},
      {"image count", 0x7FFFFFFF},     {"image count", -1},     {"image size", 0x7FFFFFFF},
      // 81: one byte more than follows the first image header.
      {"image size", 81},              {"image size", -1},
  };
  for (const Case& c : cases) {
    TinBytes tin = WriteTin(SampleFile());
    // Put overwrites the first field of that name; for example, the frame count of part 11 set to
    // 1000 would need 68000 bytes of frames against 1073 in the whole file.
    tin.Put(tin.at[c.field], c.value);
    TinParse parse = ParseTinFile(tin.bytes);
    EXPECT_FALSE(parse.file) << c.field << " " << c.value;
    EXPECT_EQ(parse.error.problem, TinProblem::kMalformed) << c.field << " " << c.value;
  }
}

TEST(TinFile, EveryTruncationIsRefused) {
  TinBytes tin = WriteTin(SampleFile());
  ASSERT_TRUE(ParseTinFile(tin.bytes).file);
  // Every prefix, from empty to one byte short, must fail, and the reported offset never points
  // past the bytes given.
  for (size_t length = 0; length < tin.bytes.size(); ++length) {
    TinParse parse = ParseTinFile(std::span<const uint8_t>(tin.bytes.data(), length));
    EXPECT_FALSE(parse.file) << length;
    EXPECT_EQ(parse.error.problem, TinProblem::kMalformed) << length;
    EXPECT_LE(parse.error.offset, length);
  }
}

TEST(TinFile, NamesOfAnyLengthAreReadToTheirEnd) {
  // Each name is written with its flag set and a NUL after it; the empty name is only that NUL.
  for (size_t length : {size_t{0}, size_t{998}, size_t{2000}}) {
    TinTestFile file = SampleFile();
    file.animations[0].name = std::string(length, 'n');
    TinParse parse = ParseTinFile(WriteTin(file).bytes);
    ASSERT_TRUE(parse.file) << length << ": " << parse.error.reason;
    EXPECT_EQ(parse.file->animations[0].name, std::string(length, 'n'));
    // What follows the name is read as the part count and the parts.
    ASSERT_EQ(parse.file->animations[0].parts.size(), 2u);
    EXPECT_EQ(parse.file->animations[0].parts[1].id, 12);
    EXPECT_EQ(parse.file->images.size(), 2u);
  }
}

TEST(TinFile, ANameWithoutItsEndIsRefused) {
  TinTestFile file;
  TinAnimation animation;
  animation.id = 1;
  // An empty but present name still sets the name flag and writes one NUL.
  animation.name = "";
  file.animations = {animation};
  TinBytes tin = WriteTin(file);
  // Everything after the animation header becomes unterminated text.
  size_t name_at = tin.at["animation"] + 68;
  tin.bytes.resize(name_at);
  // Forty 'x' bytes with no NUL run to the end of the data.
  tin.bytes.insert(tin.bytes.end(), 40, 'x');
  TinParse parse = ParseTinFile(tin.bytes);
  EXPECT_FALSE(parse.file);
  EXPECT_EQ(parse.error.problem, TinProblem::kMalformed);
}

}  // namespace
}  // namespace vorlax
