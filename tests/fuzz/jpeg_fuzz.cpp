// fuzz-links: vorlax_graphics
// JPEG bytes to a packed surface, dithered or not: decoding must fail
// cleanly (truncated data included) or give a blob that passes the
// packed-image check.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/image_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  int32_t flags = size > 0 && (data[size - 1] & 1) ? vorlax::kPackDither : 0;
  vorlax::Surface surface;
  if (!vorlax::SurfaceFromJpeg(surface, bytes, flags)) return 0;
  if (!vorlax::CheckPackedImage(std::span<const uint8_t>(surface.pixels, surface.packed_size))) __builtin_trap();
  return 0;
}
