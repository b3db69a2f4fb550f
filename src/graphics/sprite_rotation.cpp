/*
 * Rebuilds frame pictures at a new angle and scale by decoding the frame's PNG bytes from the
 * asset again, so each call starts from the file and not from an earlier result. RotateScaleFrame
 * does the work for one frame. RotateScaleFrames and RotateAnimationEvenly only choose which
 * frames to pass to it, and they ignore its failures. A new picture is appended to the source and
 * the frame is pointed at it; the old image stays in the source.
 */
#include "graphics/sprite_rotation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/image_pack.h"

namespace vorlax {
namespace {

// A NaN scale becomes 1, so an undefined scale leaves the size unchanged.
float ClampScale(float scale) {
  if (std::isnan(scale)) return 1.0f;
  return std::clamp(scale, kSmallestFrameScale, kLargestFrameScale);
}

}  // namespace

bool RotateScaleFrame(SpriteSource& source, SpriteFrame& frame, std::span<const uint8_t> asset_bytes,
                      float angle, float scale) {
  const SourceImage* old = ResolveFrameImage(frame);
  if (!old || old->kind == kSourceImageJpeg || !old->has_source_bytes) return false;
  // Checked as two comparisons, so offset plus length is never summed and cannot overflow.
  if (old->source_offset > asset_bytes.size() || old->source_length > asset_bytes.size() - old->source_offset)
    return false;

  auto image = std::make_unique<SourceImage>();
  std::span<const uint8_t> bytes = asset_bytes.subspan(old->source_offset, old->source_length);
  if (!SurfaceFromPng(image->picture, bytes, std::isnan(angle) ? 0.0f : angle, ClampScale(scale))) return false;
  image->has_source_bytes = true;
  image->source_offset = old->source_offset;
  image->source_length = old->source_length;
  image->kind = kSourceImagePng;
  image->width = image->picture.width;
  image->height = image->picture.height;

  // Keep the new picture centred where the old one was.
  frame.origin_x += (image->width - old->width) / 2;
  // A picture 40 pixels wide that turns into 56 moves origin_x by 8. A shrinking picture gets a
  // negative shift, truncated toward zero.
  frame.origin_y += (image->height - old->height) / 2;

  SourceImage* made = image.get();
  int32_t position = static_cast<int32_t>(source.images.size()) + 1;
  // Ids follow the position the image would take in the listed table, so a source holding 12
  // images gives the new image id 10013.
  image->id = 10000 + position;
  source.packed_bytes += image->picture.packed_size;
  // Once the table is full, the picture is still shown through frame.image, but Image() cannot
  // find it by number.
  if (source.images.size() < static_cast<size_t>(kTinMaxImages)) {
    source.images.push_back(std::move(image));
  } else {
    source.unlisted_images.push_back(std::move(image));
  }
  // Set directly, so ResolveFrameImage returns the new picture without a lookup. Other frames that
  // use the old image keep it.
  frame.image = made;
  return true;
}

void RotateScaleFrames(SpriteSource& source, SpriteAnimation& animation, int32_t part, int32_t frame_number,
                       std::span<const uint8_t> asset_bytes, float angle, float scale) {
  if (part == -1) {
    for (SpritePart& each : animation.parts) {
      if (SpriteFrame* frame = each.Frame(frame_number)) RotateScaleFrame(source, *frame, asset_bytes, angle, scale);
    }
    return;
  }
  SpritePart* found = animation.Part(animation.PartNumber(part));
  if (!found) return;
  if (SpriteFrame* frame = found->Frame(frame_number)) RotateScaleFrame(source, *frame, asset_bytes, angle, scale);
}

float RotateAnimationEvenly(SpriteSource& source, SpriteAnimation& animation,
                            std::span<const uint8_t> asset_bytes) {
  if (animation.max_frames <= 0) return 0.0f;
  // With 4 frames the step is 90, so frames 1 to 4 are turned 0, 90, 180 and 270 degrees. Frame 1
  // is still decoded again at angle 0.
  float step = 360.0f / static_cast<float>(animation.max_frames);
  for (int32_t k = 1; k <= animation.max_frames; ++k) {
    float angle = static_cast<float>(k - 1) * step;
    for (SpritePart& part : animation.parts) {
      if (SpriteFrame* frame = part.Frame(k)) RotateScaleFrame(source, *frame, asset_bytes, angle, 1.0f);
    }
  }
  return step;
}

}  // namespace vorlax
