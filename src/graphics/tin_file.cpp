/*
 * Turns a TIN file's bytes into a TinFile without decoding any picture. TinReader walks the bytes
 * as little-endian integers and keeps only the first failure, and once it has failed every later
 * read returns false, so callers can chain reads and check once. ParseTinFile reads the header
 * record and the animation count, then each animation through ReadAnimation (which reads its parts
 * through ReadPart), then the image table through ReadImages and a closing marker. Any failure
 * gives no file, only the first error and the byte offset where it happened.
 */
#include "graphics/tin_file.h"

#include <cstring>

namespace vorlax {
namespace {

// A little-endian reader over the file that remembers the first failure.
class TinReader {
 public:
  explicit TinReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool failed() const { return error_.problem != TinProblem::kNone; }
  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  TinError TakeError() { return error_; }

  // Only the earliest problem and its position are kept, so the reason names where the file first
  // broke. The result is always false, so a caller can return it directly.
  bool Fail(TinProblem problem, const std::string& reason) {
    if (!failed()) error_ = TinError{problem, reason, position_};
    return false;
  }

  bool Int(int32_t& value) {
    if (failed()) return false;
    if (remaining() < 4) return Fail(TinProblem::kMalformed, "the file ends inside a number");
    uint32_t word = 0;
    std::memcpy(&word, bytes_.data() + position_, 4);
    value = static_cast<int32_t>(word);  // the file and every target are little-endian
    position_ += 4;
    return true;
  }
  bool Skip(size_t count) {
    if (failed()) return false;
    if (remaining() < count) return Fail(TinProblem::kMalformed, "the file ends inside a record");
    position_ += count;
    return true;
  }
  // A record: its marker, then the fields asked for, then the rest of its 17
  // integers skipped.
  bool Record(const char* what, std::span<int32_t* const> fields, int32_t length = 17) {
    int32_t marker = 0;
    if (!Int(marker)) return false;
    if (static_cast<uint32_t>(marker) != kTinMarker)
      return Fail(TinProblem::kMalformed, std::string("no marker at the start of ") + what);
    for (int32_t* field : fields)
      if (!Int(*field)) return false;
    // The marker is one of the `length` integers, so asking for three fields skips 17 - 1 - 3 = 13
    // integers (52 bytes).
    return Skip(static_cast<size_t>(length - 1 - static_cast<int32_t>(fields.size())) * 4);
  }
  // A count of following items, each at least `item_bytes` long.
  bool Count(const char* what, int32_t& count, size_t item_bytes) {
    if (!Int(count)) return false;
    if (count < 0) return Fail(TinProblem::kMalformed, std::string("a negative ") + what);
    // A count is checked against the bytes left before any loop runs, so a huge count fails here
    // instead of after many reads. For example, 100 frames need at least 6800 bytes. An item size
    // of zero skips this check.
    if (item_bytes != 0 && static_cast<size_t>(count) > remaining() / item_bytes)
      return Fail(TinProblem::kMalformed, std::string("more ") + what + " than the file can hold");
    return true;
  }
  // A NUL-terminated text of any length.
  bool Text(std::string& text) {
    if (failed()) return false;
    const uint8_t* start = bytes_.data() + position_;
    // The search covers only the remaining bytes, so a name with no NUL before the end of the data
    // fails instead of reading past it.
    const void* end = std::memchr(start, 0, remaining());
    if (!end) return Fail(TinProblem::kMalformed, "a name without its end");
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - start);
    text.assign(reinterpret_cast<const char*>(start), length);
    // The NUL terminator is stepped over as well.
    position_ += length + 1;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  TinError error_;
};

// One fixed record with its marker included: 68 bytes.
constexpr size_t kRecordBytes = 17 * 4;

bool ReadPart(TinReader& in, TinPart& part) {
  int32_t* header[] = {&part.id, &part.offset_x, &part.offset_y};
  if (!in.Record("a part", header)) return false;
  int32_t frame_count = 0;
  // Each frame is a full fixed record, so each one needs at least kRecordBytes.
  if (!in.Count("frames", frame_count, kRecordBytes)) return false;
  for (int32_t i = 0; i < frame_count; ++i) {
    TinFrame frame;
    int32_t* fields[] = {&frame.id, &frame.origin_x, &frame.origin_y, &frame.image_index,
                         &frame.left, &frame.top, &frame.right, &frame.bottom};
    if (!in.Record("a frame", fields)) return false;
    // Frames beyond what a part keeps are read past.
    if (i < kTinMaxFrames) part.frames.push_back(frame);
  }
  return true;
}

bool ReadAnimation(TinReader& in, TinAnimation& animation) {
  int32_t has_name = 0;
  int32_t* header[] = {&animation.id, &animation.origin_x, &animation.origin_y, &has_name};
  if (!in.Record("an animation", header)) return false;
  if (has_name != 0) {
    std::string name;
    if (!in.Text(name)) return false;
    animation.name = std::move(name);
  }
  int32_t part_count = 0;
  // A part is its header and its frame count at the least.
  if (!in.Count("parts", part_count, kRecordBytes + 4)) return false;
  for (int32_t i = 0; i < part_count; ++i) {
    TinPart part;
    if (!ReadPart(in, part)) return false;
    // A part past kTinMaxParts is still read in full, so the reader stays in step with the data
    // that follows. It is then dropped.
    if (i < kTinMaxParts) animation.parts.push_back(std::move(part));
  }
  int32_t list_count = 0;
  // Each list begins with two integers, its frame index and its spot count, so each needs at least
  // 8 bytes.
  if (!in.Count("spot lists", list_count, 8)) return false;
  for (int32_t i = 0; i < list_count; ++i) {
    TinSpotList list;
    int32_t spot_count = 0;
    if (!in.Int(list.frame_index) || !in.Int(spot_count)) return false;
    // Only a list longer than 32 is "too many spots"; a negative count is a
    // broken file, not a reason for that warning.
    if (spot_count < 0) return in.Fail(TinProblem::kMalformed, "a negative spot count");
    if (spot_count > kTinMaxSpots)
      return in.Fail(TinProblem::kTooManySpots, "a spot list with " + std::to_string(spot_count) +
                                                    " spots (at most 32)");
    // kTinFrameSlots is 257, so frame indices 0 through 256 pass.
    if (list.frame_index < 0 || list.frame_index >= kTinFrameSlots)
      return in.Fail(TinProblem::kMalformed, "a spot list for frame " + std::to_string(list.frame_index) +
                                                 " (frames 0 to 256)");
    for (int32_t k = 0; k < spot_count; ++k) {
      TinSpot spot;
      // The integers are read in the order left, top, right, bottom. The count is already capped
      // at 32, so this loop stays short.
      if (!in.Int(spot.left) || !in.Int(spot.top) || !in.Int(spot.right) || !in.Int(spot.bottom)) return false;
      list.spots.push_back(spot);
    }
    animation.spot_lists.push_back(std::move(list));
  }
  return true;
}

bool ReadImages(TinReader& in, std::vector<TinImage>& images) {
  int32_t marker = 0;
  if (!in.Int(marker)) return false;
  if (static_cast<uint32_t>(marker) != kTinMarker)
    return in.Fail(TinProblem::kMalformed, "no marker at the start of the images");
  int32_t image_count = 0;
  if (!in.Count("images", image_count, kRecordBytes)) return false;
  for (int32_t i = 0; i < image_count; ++i) {
    TinImage image;
    int32_t byte_size = 0, reserved = 0;
    // The second integer is the picture's byte size. The four reserved integers all go into one
    // unused variable. After the JPEG flags, 17 - 1 - 8 = 8 more integers are skipped.
    int32_t* fields[] = {&image.id, &byte_size, &image.kind, &reserved, &reserved,
                         &reserved, &reserved, &image.jpeg_flags};
    if (!in.Record("an image", fields)) return false;
    // The size is checked before the skip, so the Skip below cannot fail and its result can go
    // unchecked.
    if (byte_size < 0 || static_cast<size_t>(byte_size) > in.remaining())
      return in.Fail(TinProblem::kMalformed, "an image of " + std::to_string(byte_size) +
                                                 " bytes where " + std::to_string(in.remaining()) + " remain");
    // The offset is measured from the start of the whole file, just past the image's record.
    image.offset = in.position();
    image.length = static_cast<size_t>(byte_size);
    in.Skip(image.length);
    images.push_back(image);
  }
  return true;
}

}  // namespace

TinParse ParseTinFile(std::span<const uint8_t> bytes) {
  TinReader in(bytes);
  TinFile file;
  int32_t version = 0;
  int32_t* header[] = {&version};
  // The header is 18 integers: a 17-integer record (marker, version, 15
  // reserved), then the animation count.
  if (in.Record("the file", header)) {
    if (version != kTinVersion)
      in.Fail(TinProblem::kMalformed, "version " + std::to_string(version) + " (only 2 is read)");
  }
  int32_t animation_count = 0;
  in.Count("animations", animation_count, kRecordBytes);
  for (int32_t i = 0; i < animation_count && !in.failed(); ++i) {
    // Reaching index 256 means a 257th animation exists, and the file is refused before that
    // animation is read.
    if (i == kTinMaxAnimations) {
      in.Fail(TinProblem::kTooManyAnimations, "more than 256 animations");
      break;
    }
    TinAnimation animation;
    // An animation that fails partway is not kept. The loop condition then stops reading.
    if (ReadAnimation(in, animation)) file.animations.push_back(std::move(animation));
  }
  if (!in.failed()) ReadImages(in, file.images);
  int32_t trailer = 0;
  // The trailer is compared only when an integer could still be read. A file ending right after
  // the images fails inside Int with its own reason.
  if (in.Int(trailer) && static_cast<uint32_t>(trailer) != kTinMarker)
    in.Fail(TinProblem::kMalformed, "no marker at the end of the file");
  if (in.failed()) return TinParse{std::nullopt, in.TakeError()};
  return TinParse{std::move(file), {}};
}

}  // namespace vorlax
