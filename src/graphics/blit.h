// The packed-image blit: four blend modes, clipped on all four sides.
#pragma once
#include <cstdint>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"

namespace vorlax {

enum class BlitMode : uint8_t { kNormal, kTranslucent, kTint, kTranslucentTint };

struct BlitParams {
  BlitMode mode = BlitMode::kNormal;
  // kTint, kTranslucentTint.
  Rgb565 tint = 0;
  // kTranslucent, kTranslucentTint: 1..30.
  int32_t level = 0;
};

// Destination pixels; right and bottom exclusive.
struct ClipRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// blitPacked: draws `image` (a packed surface) with its top-left corner at
// (x, y) on the plain surface `destination`, within `clip` when given.
// Never allocates.
void BlitPacked(Surface& destination, int32_t x, int32_t y, const ClipRect* clip,
                const Surface& image, const BlitParams& params);

}  // namespace vorlax
