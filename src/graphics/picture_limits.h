// Sizes beyond which a decoded or filtered picture is refused before any
// pixel memory is taken: the packer's limits, and a pixel count that keeps a
// 32-bit picture (and the JPEG library's working buffers) within reason.
#pragma once
#include <cstdint>

namespace vorlax {

// 2^25 pixels: 128 MB of ARGB8888, e.g. 4095 × 8194.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 25;

}  // namespace vorlax
