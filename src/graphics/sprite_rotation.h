// Rotating and scaling the frames of a sprite source at run time. The PNG a
// frame's picture was decoded from is decoded again at the new angle and
// scale, so turns never accumulate blur; the new picture joins the source
// and every sprite showing the source sees it.
#pragma once
#include <cstdint>
#include <span>

#include "graphics/sprite_source.h"

namespace vorlax {

// Scales are kept within these so that a re-decoded picture stays within
// what the packer and the blitters handle.
inline constexpr float kSmallestFrameScale = 1.0f / 32.0f;
inline constexpr float kLargestFrameScale = 16.0f;

// Rotates (degrees, clockwise on screen) and scales one frame's picture from
// the original PNG bytes in `asset_bytes`, keeping the picture centred where
// it was. False, with the frame unchanged, when the picture is a JPEG, has no
// PNG bytes (one-picture sources) or cannot be decoded at that size.
bool RotateScaleFrame(SpriteSource& source, SpriteFrame& frame, std::span<const uint8_t> asset_bytes,
                      float angle, float scale);

// Frame `frame_number` of the part with id or number `part` (-1: of every
// part that has such a frame) of an animation of the source.
void RotateScaleFrames(SpriteSource& source, SpriteAnimation& animation, int32_t part, int32_t frame_number,
                       std::span<const uint8_t> asset_bytes, float angle, float scale);

// Turns frame k (1..maxFrames) of every part by (k - 1) * 360 / maxFrames
// degrees at scale 1; returns that step (0 for an animation without frames).
float RotateAnimationEvenly(SpriteSource& source, SpriteAnimation& animation,
                            std::span<const uint8_t> asset_bytes);

}  // namespace vorlax
