/*
 * Builds sprite sources from TIN, PNG or JPEG bytes and answers the 1-based lookups by number that
 * sprites use. ParseSpriteSource turns the parsed TIN tables into animations, parts and frames,
 * then decodes every picture. The single-picture builders wrap one decoded image in a one-frame
 * animation. Frames hold a pointer back to their source and an image index, which
 * ResolveFrameImage turns into a picture pointer on first use. Because of those back pointers, a
 * source is built on the heap and cannot be copied.
 */
#include "graphics/sprite_source.h"

#include <algorithm>
#include <utility>

#include "graphics/image_pack.h"
#include "messages/messages.h"

namespace vorlax {

// Out-of-range numbers, including 0 and negatives, give null rather than indexing the vector.
SpriteFrame* SpritePart::Frame(int32_t number) {
  if (number < 1 || static_cast<size_t>(number) > frames.size()) return nullptr;
  return &frames[static_cast<size_t>(number) - 1];
}
const SpriteFrame* SpritePart::Frame(int32_t number) const {
  // The const form reuses the mutable lookup, so both share one range check.
  return const_cast<SpritePart*>(this)->Frame(number);
}

int32_t SpriteAnimation::PartNumber(int32_t id_or_number) const {
  for (size_t i = 0; i < parts.size(); ++i) {
    int32_t number = static_cast<int32_t>(i) + 1;
    // The first part that matches either way wins. With part ids 2 and 5, an argument of 2 finds
    // part 1 by its id, not part 2 by its number.
    if (parts[i].id == id_or_number || number == id_or_number) return number;
  }
  return 0;
}

SpritePart* SpriteAnimation::Part(int32_t number) {
  if (number < 1 || static_cast<size_t>(number) > parts.size()) return nullptr;
  return &parts[static_cast<size_t>(number) - 1];
}
const SpritePart* SpriteAnimation::Part(int32_t number) const {
  return const_cast<SpriteAnimation*>(this)->Part(number);
}

SpriteSpot SpriteAnimation::Spot(int32_t frame_index, int32_t spot_number) const {
  // An out-of-range slot or spot number gives an all-zero spot.
  if (frame_index < 0 || frame_index >= kTinFrameSlots) return {};
  if (spot_number < 1 || spot_number > kTinMaxSpots) return {};
  const std::unique_ptr<SpotSlot>& slot = spots[static_cast<size_t>(frame_index)];
  // A slot that no spot list filled has no array and reads as all zero.
  if (!slot) return {};
  return (*slot)[static_cast<size_t>(spot_number) - 1];
}

int32_t SpriteSource::AnimationNumber(int32_t id) const {
  for (size_t i = 0; i < animations.size(); ++i)
    if (animations[i].id == id) return static_cast<int32_t>(i) + 1;
  return 0;
}

SpriteAnimation* SpriteSource::Animation(int32_t number) {
  if (number < 1 || static_cast<size_t>(number) > animations.size()) return nullptr;
  return &animations[static_cast<size_t>(number) - 1];
}
const SpriteAnimation* SpriteSource::Animation(int32_t number) const {
  return const_cast<SpriteSource*>(this)->Animation(number);
}

SourceImage* SpriteSource::Image(int32_t number) {
  if (number < 1 || static_cast<size_t>(number) > images.size()) return nullptr;
  return images[static_cast<size_t>(number) - 1].get();
}
const SourceImage* SpriteSource::Image(int32_t number) const {
  return const_cast<SpriteSource*>(this)->Image(number);
}

SpriteSpot SpriteSource::Spot(int32_t animation_number, int32_t frame_index, int32_t spot_number) const {
  const SpriteAnimation* animation = Animation(animation_number);
  return animation ? animation->Spot(frame_index, spot_number) : SpriteSpot{};
}

SourceImage* ResolveFrameImage(SpriteFrame& frame) {
  // The lookup happens only while no picture is remembered, so a frame given an image directly, as
  // rotation does, keeps that image.
  if (!frame.image && frame.source) {
    SourceImage* image = frame.source->Image(frame.image_index);
    // Not remembered when missing, so a later lookup sees images added since.
    if (image && image->picture.IsPacked()) frame.image = image;
  }
  return frame.image;
}

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

SpriteAnimation BuildAnimation(const TinAnimation& tin, SpriteSource& source) {
  SpriteAnimation animation;
  animation.id = tin.id;
  animation.origin_x = tin.origin_x;
  animation.origin_y = tin.origin_y;
  animation.parts.reserve(tin.parts.size());
  for (const TinPart& tin_part : tin.parts) {
    SpritePart part;
    part.id = tin_part.id;
    part.offset_x = tin_part.offset_x;
    part.offset_y = tin_part.offset_y;
    part.frames.reserve(tin_part.frames.size());
    for (const TinFrame& f : tin_part.frames) {
      SpriteFrame frame;
      frame.id = f.id;
      frame.left = f.left;
      frame.top = f.top;
      frame.right = f.right;
      frame.bottom = f.bottom;
      frame.image_index = f.image_index;
      frame.origin_x = f.origin_x;
      frame.origin_y = f.origin_y;
      // Each frame points at the source under construction, so the source must already be at its
      // final address.
      frame.source = &source;
      part.frames.push_back(frame);
    }
    // max_frames is the longest part's frame count; shorter parts simply lack the later frames.
    animation.max_frames = std::max(animation.max_frames, static_cast<int32_t>(part.frames.size()));
    animation.parts.push_back(std::move(part));
  }
  // A later list for the same slot overwrites only the spots it gives.
  for (const TinSpotList& list : tin.spot_lists) {
    // An empty list allocates no slot, so that slot keeps reading as all zero.
    if (list.spots.empty()) continue;
    std::unique_ptr<SpotSlot>& slot = animation.spots[static_cast<size_t>(list.frame_index)];
    if (!slot) slot = std::make_unique<SpotSlot>();
    for (size_t k = 0; k < list.spots.size(); ++k) {
      const TinSpot& spot = list.spots[k];
      (*slot)[k] = SpriteSpot{spot.left, spot.top, spot.right, spot.bottom};
    }
  }
  return animation;
}

// One picture of a TIN file, decoded and packed.
bool DecodeImage(std::span<const uint8_t> asset_bytes, const TinImage& tin, size_t number, SourceImage& image,
                 std::string* error) {
  std::span<const uint8_t> bytes = asset_bytes.subspan(tin.offset, tin.length);
  std::string reason;
  bool decoded = tin.kind == kSourceImageJpeg
                     ? SurfaceFromJpeg(image.picture, bytes, tin.jpeg_flags == 0 ? kPackKeepAlpha : tin.jpeg_flags,
                                       &reason)
                     : SurfaceFromPng(image.picture, bytes, 0.0f, 1.0f, &reason);
  if (!decoded) {
    // number is the picture's 1-based position in the file.
    SetError(error, "image " + std::to_string(number) + " cannot be decoded: " + reason);
    return false;
  }
  image.id = tin.id;
  image.has_source_bytes = true;
  image.source_offset = tin.offset;
  image.source_length = tin.length;
  // Any kind other than JPEG is recorded as PNG, which RotateScaleFrame accepts.
  image.kind = tin.kind == kSourceImageJpeg ? kSourceImageJpeg : kSourceImagePng;
  image.width = image.picture.width;
  image.height = image.picture.height;
  return true;
}

// One animation of one part of one frame showing image 1, centred.
std::unique_ptr<SpriteSource> OnePictureSource(SourceImage&& image) {
  auto source = std::make_unique<SpriteSource>();
  image.id = 1;
  image.width = image.picture.width;
  image.height = image.picture.height;
  SpriteFrame frame;
  frame.id = 1;
  frame.image_index = 1;
  // The frame is centred by integer halving, so a 33-by-20 picture gets origin (16, 10).
  frame.origin_x = image.width / 2;
  frame.origin_y = image.height / 2;
  // Taken before the image moves in. The source lives on the heap, so this pointer stays valid
  // after the unique_ptr is returned.
  frame.source = source.get();
  SpritePart part;
  part.id = 1;
  part.frames.push_back(frame);
  SpriteAnimation animation;
  animation.id = 1;
  animation.max_frames = 1;
  animation.parts.push_back(std::move(part));
  source->animations.push_back(std::move(animation));
  source->packed_bytes = image.picture.packed_size;
  // has_source_bytes stays false, so RotateScaleFrame refuses these pictures.
  source->images.push_back(std::make_unique<SourceImage>(std::move(image)));
  return source;
}

}  // namespace

std::unique_ptr<SpriteSource> ParseSpriteSource(std::span<const uint8_t> asset_bytes, std::string* error) {
  TinParse parse = ParseTinFile(asset_bytes);
  if (!parse.file) {
    // Only these two problems also warn the debugger. Every failure writes the reason and byte
    // offset to error.
    if (parse.error.problem == TinProblem::kTooManySpots) Warning("Too many spots in Sprite Source.");
    if (parse.error.problem == TinProblem::kTooManyAnimations) Warning("Too many animations in Sprite Source.");
    SetError(error, parse.error.reason + " (at byte " + std::to_string(parse.error.offset) + ")");
    return nullptr;
  }
  const TinFile& file = *parse.file;
  auto source = std::make_unique<SpriteSource>();
  source->animations.reserve(file.animations.size());
  for (const TinAnimation& animation : file.animations)
    source->animations.push_back(BuildAnimation(animation, *source));

  source->images.reserve(std::min(file.images.size(), static_cast<size_t>(kTinMaxImages)));
  for (size_t i = 0; i < file.images.size(); ++i) {
    auto image = std::make_unique<SourceImage>();
    // Pictures past the table are still decoded: a bad one fails the file.
    if (!DecodeImage(asset_bytes, file.images[i], i + 1, *image, error)) return nullptr;
    // Pictures beyond kTinMaxImages are dropped after decoding and do not count towards
    // packed_bytes. Frames that name them resolve to null and are skipped when drawing.
    if (i >= static_cast<size_t>(kTinMaxImages)) continue;
    source->packed_bytes += image->picture.packed_size;
    source->images.push_back(std::move(image));
  }
  return source;
}

std::unique_ptr<SpriteSource> SpriteSourceFromPng(std::span<const uint8_t> bytes, std::string* error) {
  SourceImage image;
  image.kind = kSourceImagePng;
  // No source bytes are recorded here, unlike TIN pictures, so these cannot be decoded again.
  if (!SurfaceFromPng(image.picture, bytes, 0.0f, 1.0f, error)) return nullptr;
  return OnePictureSource(std::move(image));
}

std::unique_ptr<SpriteSource> SpriteSourceFromJpeg(std::span<const uint8_t> bytes, std::string* error) {
  SourceImage image;
  image.kind = kSourceImageJpeg;
  if (!SurfaceFromJpeg(image.picture, bytes, kPackKeepAlpha, error)) return nullptr;
  return OnePictureSource(std::move(image));
}

}  // namespace vorlax
