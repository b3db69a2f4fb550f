// A sprite source: the shared, read-only description of what a sprite can
// show (animations of parts of frames, spot tables, and the packed pictures),
// decoded once from a TIN asset, or from a PNG or JPEG asset as a single
// picture, and attached to the asset as its decoded form.
//
// Everything is numbered from 1 in the lookups, as scripts number them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/loaded_asset.h"
#include "graphics/surface.h"
#include "graphics/tin_file.h"

namespace vorlax {

class SpriteSource;

// kind of a SourceImage.
inline constexpr int32_t kSourceImagePng = 0;
inline constexpr int32_t kSourceImageJpeg = 1;

struct SourceImage {
  int32_t id = 0;
  Surface picture;  // packed
  // Where the undecoded picture lies within the asset's bytes, so that it can
  // be decoded again rotated or scaled. One-picture sources have none.
  bool has_source_bytes = false;
  size_t source_offset = 0;
  size_t source_length = 0;
  int32_t kind = kSourceImagePng;
  int32_t width = 0;
  int32_t height = 0;
};

struct SpriteSpot {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SpriteSpot&) const = default;
};

struct SpriteFrame {
  int32_t id = 0;
  // Relative to the sprite position; all zero means the frame has no bounds.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t image_index = 0;  // 1-based into the source's images
  // The picture's top-left corner is drawn at (x - origin_x, y - origin_y).
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  // The picture, once resolved; images are held by pointer in the source, so
  // this stays valid as long as the source.
  SourceImage* image = nullptr;
  SpriteSource* source = nullptr;
};

struct SpritePart {
  int32_t id = 0;
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  std::vector<SpriteFrame> frames;

  // Frame 1..count, null otherwise.
  SpriteFrame* Frame(int32_t number);
  const SpriteFrame* Frame(int32_t number) const;
};

// One frame slot's spots, 1..32 at positions 0..31.
using SpotSlot = std::array<SpriteSpot, kTinMaxSpots>;

struct SpriteAnimation {
  int32_t id = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t max_frames = 0;  // the largest frame count among the parts
  std::vector<SpritePart> parts;
  // Frame slots 0..256; a slot no spot list filled holds nothing, which
  // keeps an animation small (most have no spots at all).
  std::array<std::unique_ptr<SpotSlot>, kTinFrameSlots> spots;

  // The number of the first part whose id or whose number equals the
  // argument; 0 when none.
  int32_t PartNumber(int32_t id_or_number) const;
  // Part 1..count, null otherwise.
  SpritePart* Part(int32_t number);
  const SpritePart* Part(int32_t number) const;
  // Spot 1..32 of frame slot 0..256; all zero when unset or out of range.
  SpriteSpot Spot(int32_t frame_index, int32_t spot_number) const;
};

class SpriteSource : public DecodedForm {
 public:
  SpriteSource() = default;
  // Frames point back at their source: it stays where it was made.
  SpriteSource(const SpriteSource&) = delete;
  SpriteSource& operator=(const SpriteSource&) = delete;

  // The number of the first animation with this id; 0 when none.
  int32_t AnimationNumber(int32_t id) const;
  // Animation 1..count, null otherwise.
  SpriteAnimation* Animation(int32_t number);
  const SpriteAnimation* Animation(int32_t number) const;
  // Image 1..count, null otherwise.
  SourceImage* Image(int32_t number);
  const SourceImage* Image(int32_t number) const;
  // A spot of an animation by number; all zero when any argument is out of range.
  SpriteSpot Spot(int32_t animation_number, int32_t frame_index, int32_t spot_number) const;

  std::vector<SpriteAnimation> animations;           // at most 256
  std::vector<std::unique_ptr<SourceImage>> images;  // at most 1000
  // Rotated copies made once the table was full: shown by their frames but
  // not listed.
  std::vector<std::unique_ptr<SourceImage>> unlisted_images;
  int64_t packed_bytes = 0;  // the packed sizes of the images: the cache cost
};

// The picture a frame shows, looked up by its image index on first use and
// remembered in the frame; null when the index names no image or the image
// has no picture.
SourceImage* ResolveFrameImage(SpriteFrame& frame);

// A TIN asset with every picture decoded and packed. Null when the file is
// malformed or a picture fails to decode; `error` then says why. A spot list
// of more than 32 spots and more than 256 animations also send a warning to
// the debugger.
std::unique_ptr<SpriteSource> ParseSpriteSource(std::span<const uint8_t> asset_bytes,
                                                std::string* error = nullptr);

// A PNG or JPEG asset as a source of one frame centred on the sprite position.
std::unique_ptr<SpriteSource> SpriteSourceFromPng(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::unique_ptr<SpriteSource> SpriteSourceFromJpeg(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace vorlax
