// fuzz-links: vorlax_graphics
// PNG bytes to a packed surface: decoding must fail cleanly or give a blob
// that passes the packed-image check. Small pictures also go through the
// rotation filter. Chunk checksums are made right before decoding, or
// nearly every change to a header would only test the checksum.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/image_pack.h"

namespace {

uint32_t BigEndian32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

void FixChecksums(std::vector<uint8_t>& bytes) {
  size_t at = 8;  // after the signature
  while (at <= bytes.size() && bytes.size() - at >= 12) {
    size_t length = BigEndian32(&bytes[at]);
    if (length > bytes.size() - at - 12) return;
    uLong crc = crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4));
    uint8_t* field = &bytes[at + 8 + length];
    field[0] = static_cast<uint8_t>(crc >> 24);
    field[1] = static_cast<uint8_t>(crc >> 16);
    field[2] = static_cast<uint8_t>(crc >> 8);
    field[3] = static_cast<uint8_t>(crc);
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  FixChecksums(bytes);
  vorlax::Surface surface;
  if (!vorlax::SurfaceFromPng(surface, bytes, 0.0f, 1.0f)) return 0;
  if (!vorlax::CheckPackedImage(std::span<const uint8_t>(surface.pixels, surface.packed_size))) __builtin_trap();
  if (surface.width <= 64 && surface.height <= 64) {
    float angle = static_cast<float>(data[size - 1] % 360);
    if (!vorlax::SurfaceFromPng(surface, bytes, angle, 1.5f)) __builtin_trap();
    if (!vorlax::CheckPackedImage(std::span<const uint8_t>(surface.pixels, surface.packed_size))) __builtin_trap();
  }
  return 0;
}
