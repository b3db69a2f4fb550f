// A picture in memory: a plain RGB565 surface (the back buffer, the
// background) or a packed image (the blob the blitters draw from).
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pixel_format.h"

namespace vorlax {

// Who owns `pixels`.
enum class SurfaceStorage : uint8_t {
  kNone,        // no picture yet
  kPacked,      // a packed blob held in `owned`
  kOwnedPlain,  // plain rows held in `owned`
  kBorrowed,    // memory owned elsewhere (the window's frame); never freed here
};

// The magic words at the start of the two packed encodings.
inline constexpr uint32_t kOpaquePackedMagic = 0x02350002;
inline constexpr uint32_t kAlphaPackedMagic = 0x12340102;

// Move-only: `pixels` points into `owned`, whose buffer moves with it.
struct Surface {
  Surface() = default;
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Plain: the first row of RGB565 pixels. Packed: the blob.
  uint8_t* pixels = nullptr;
  // Bytes of the packed blob (0 for plain surfaces).
  int32_t packed_size = 0;
  // Non-zero while the surface holds no usable picture.
  int32_t bad = 0;
  // The drawing colour as 0xRRGGBB and as RGB565 (the horizontal and
  // vertical line primitives draw in `colour`).
  uint32_t colour_rgb = 0;
  Rgb565 colour = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Plain: bytes from one row to the next (negative for bottom-up memory).
  // Packed: width × 2, of no further use.
  int32_t pitch = 0;
  SurfaceStorage storage = SurfaceStorage::kNone;
  // The bytes of a kPacked or kOwnedPlain surface.
  std::vector<uint8_t> owned;

  bool IsPacked() const { return storage == SurfaceStorage::kPacked; }
  bool IsPlain() const {
    return storage == SurfaceStorage::kOwnedPlain || storage == SurfaceStorage::kBorrowed;
  }
  // Row y of a plain surface.
  Rgb565* Row(int32_t y) const {
    return reinterpret_cast<Rgb565*>(pixels + static_cast<intptr_t>(y) * pitch);
  }
  // Frees owned memory (borrowed memory is left alone) and empties the record.
  void Free();
};

// createPlainSurface: width × height RGB565 pixels, pitch width × 2, filled
// with the colour 0xRRGGBB unless flags has bit 4 (0x10). `bad` is set when
// the size is not positive or the memory cannot be had.
inline constexpr int32_t kPlainSurfaceNoFill = 0x10;
Surface CreatePlainSurface(int32_t width, int32_t height, int32_t flags, uint32_t rgb);

// A borrowed surface over pixel memory owned elsewhere (the window's frame).
Surface WrapPixels(uint8_t* first_row, int32_t width, int32_t height, int32_t pitch);

}  // namespace vorlax
