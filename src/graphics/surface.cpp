/*
 * Builds and empties Surface records: an owned RGB565 surface filled with one colour, a borrowed
 * view over pixel memory owned elsewhere, and Free, which gives owned memory back.
 */
#include "graphics/surface.h"

#include <new>

namespace vorlax {

void Surface::Free() {
  // swap releases the buffer; clear() would keep its capacity.
  std::vector<uint8_t>().swap(owned);
  pixels = nullptr;
  packed_size = 0;
  width = 0;
  height = 0;
  pitch = 0;
  // After the reset to kNone, IsPlain and IsPacked both answer false.
  storage = SurfaceStorage::kNone;
}

Surface CreatePlainSurface(int32_t width, int32_t height, int32_t flags, uint32_t rgb) {
  Surface surface;
  if (width <= 0 || height <= 0) {
    surface.bad = 1;
    return surface;
  }
  // Two bytes per RGB565 pixel, computed in size_t; for example, 320 × 240 gives a pitch of 640
  // and 153600 bytes.
  size_t pitch = static_cast<size_t>(width) * 2;
  try {
    surface.owned.resize(pitch * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    surface.bad = 1;
    return surface;
  }
  surface.pixels = surface.owned.data();
  surface.width = width;
  surface.height = height;
  surface.pitch = static_cast<int32_t>(pitch);
  surface.storage = SurfaceStorage::kOwnedPlain;
  if (!(flags & kPlainSurfaceNoFill)) {
    Rgb565 fill = RgbTo565(rgb);
    for (int32_t y = 0; y < height; ++y) {
      Rgb565* row = surface.Row(y);
      for (int32_t x = 0; x < width; ++x) row[x] = fill;
    }
  }
  return surface;
}

Surface WrapPixels(uint8_t* first_row, int32_t width, int32_t height, int32_t pitch) {
  Surface surface;
  surface.pixels = first_row;
  surface.width = width;
  surface.height = height;
  surface.pitch = pitch;
  surface.storage = SurfaceStorage::kBorrowed;
  // The sizes and pitch are taken as given; only a null first row marks the surface bad.
  surface.bad = first_row == nullptr ? 1 : 0;
  return surface;
}

}  // namespace vorlax
