// fuzz-links: vorlax_graphics
// TIN bytes to a sprite source: parsing must fail cleanly or give a source
// whose every lookup stays inside its tables, whose every frame resolves to
// a kept picture or to nothing, and whose pictures pass the packed-image
// check the blitters rely on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "graphics/image_pack.h"
#include "graphics/sprite_source.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Numbers around every table's edges.
constexpr int32_t kProbes[] = {-1, 0, 1, 2, 32, 33, 100, 101, 256, 257, 1000, 1001};

volatile int64_t spot_sum = 0;

void Walk(vorlax::SpriteSource& source) {
  int64_t packed = 0;
  for (const auto& image : source.images) {
    Check(image && image->picture.IsPacked());
    std::span<const uint8_t> blob(image->picture.pixels, static_cast<size_t>(image->picture.packed_size));
    Check(vorlax::CheckPackedImage(blob));
    Check(image->width == image->picture.width && image->height == image->picture.height);
    packed += image->picture.packed_size;
  }
  Check(packed == source.packed_bytes);
  Check(source.images.size() <= 1000 && source.animations.size() <= 256);

  for (size_t a = 0; a < source.animations.size(); ++a) {
    vorlax::SpriteAnimation& animation = source.animations[a];
    Check(source.AnimationNumber(animation.id) >= 1);
    Check(animation.parts.size() <= 100);
    int32_t longest = 0;
    for (size_t p = 0; p < animation.parts.size(); ++p) {
      vorlax::SpritePart& part = animation.parts[p];
      Check(animation.PartNumber(part.id) >= 1);
      Check(part.frames.size() <= 256);
      if (static_cast<int32_t>(part.frames.size()) > longest) longest = static_cast<int32_t>(part.frames.size());
      for (vorlax::SpriteFrame& frame : part.frames) {
        vorlax::SourceImage* image = vorlax::ResolveFrameImage(frame);
        Check(image == source.Image(frame.image_index));
      }
      for (int32_t probe : kProbes) {
        vorlax::SpriteFrame* frame = part.Frame(probe);
        Check(frame == nullptr || frame == &part.frames[static_cast<size_t>(probe) - 1]);
      }
    }
    Check(longest == animation.max_frames);
    int32_t number = static_cast<int32_t>(a) + 1;
    // Unset and out-of-range slots read as zeros; the sum keeps the reads.
    for (int32_t frame_index : kProbes)
      for (int32_t spot : kProbes) {
        vorlax::SpriteSpot value = source.Spot(number, frame_index, spot);
        spot_sum = spot_sum + value.left + value.top + value.right + value.bottom;
        if (frame_index < 0 || frame_index > 256 || spot < 1 || spot > 32) Check(value == vorlax::SpriteSpot{});
      }
    for (int32_t probe : kProbes) {
      int32_t found = animation.PartNumber(probe);
      Check(found >= 0 && found <= static_cast<int32_t>(animation.parts.size()));
    }
  }
  for (int32_t probe : kProbes) {
    if (probe < 1 || probe > static_cast<int32_t>(source.animations.size()))
      Check(source.Spot(probe, 1, 1) == vorlax::SpriteSpot{});
    vorlax::SourceImage* image = source.Image(probe);
    Check(image == nullptr || image == source.images[static_cast<size_t>(probe) - 1].get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<vorlax::SpriteSource> source = vorlax::ParseSpriteSource(std::span<const uint8_t>(data, size));
  if (source) Walk(*source);
  return 0;
}
