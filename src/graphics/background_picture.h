// Drawing a PNG or JPEG asset into the background surface (the window calls'
// setBackground and showBackground).
#pragma once
#include <cstdint>

#include "assets/lump_type.h"
#include "graphics/surface.h"

namespace vorlax {

class AssetManager;

enum class BackgroundResult : uint8_t {
  kDrawn,
  kMissing,    // no such asset
  kBadType,    // neither PNG nor JPEG
  kBadImage,   // the picture does not decode
};

// Flags bit 2 (4) dithers a JPEG picture before it is reduced to RGB565. The
// picture is drawn at (0, 0) as it is and then freed: only the pixels stay.
// A picture smaller than the surface leaves the rest as it was.
inline constexpr int32_t kBackgroundDither = 4;
BackgroundResult DrawBackgroundPicture(AssetManager& assets, AssetId asset, int32_t flags,
                                       Surface& background);

}  // namespace vorlax
