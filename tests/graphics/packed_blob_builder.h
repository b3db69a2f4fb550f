// Packed images written byte by byte for the blitter's tests and benchmark,
// so that they do not depend on the packer.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "graphics/pixel_format.h"
#include "graphics/surface.h"
#include "support/little_endian.h"

namespace vorlax::testing {

// One row of the alpha encoding, opcode by opcode, left to right.
class AlphaRow {
 public:
  // Opcode 1 (or 0 when asked): one opaque pixel.
  AlphaRow& Opaque(Rgb565 colour, uint8_t opcode = 1) {
    opcodes_.push_back(opcode);
    singles_.push_back(colour);
    return *this;
  }
  // Opcode 2: four opaque pixels.
  AlphaRow& Quad(Rgb565 a, Rgb565 b, Rgb565 c, Rgb565 d) {
    opcodes_.push_back(2);
    quads_.insert(quads_.end(), {a, b, c, d});
    return *this;
  }
  // Opcode (n + 1) × 2: n transparent pixels, n in 1..126.
  AlphaRow& Skip(int n) {
    opcodes_.push_back(static_cast<uint8_t>((n + 1) * 2));
    return *this;
  }
  // Opcode 2a + 67: one pixel at level a of 32.
  AlphaRow& Translucent(int level, Rgb565 colour) {
    opcodes_.push_back(static_cast<uint8_t>(2 * level + 67));
    singles_.push_back(colour);
    return *this;
  }

  // The row record: lengths and offsets, opcodes, singles from an even
  // offset, quads from a multiple of 8, zero padding.
  void AppendRecord(std::vector<uint8_t>& out) const {
    size_t singles_offset = (6 + opcodes_.size() + 1) & ~size_t{1};
    size_t quads_offset = (singles_offset + 2 * singles_.size() + 7) & ~size_t{7};
    size_t length = quads_offset + 2 * quads_.size();
    std::vector<uint8_t> record;
    Put16(record, static_cast<uint32_t>(length));
    Put16(record, static_cast<uint32_t>(singles_offset));
    Put16(record, static_cast<uint32_t>(quads_offset));
    record.insert(record.end(), opcodes_.begin(), opcodes_.end());
    record.resize(singles_offset, 0);
    for (Rgb565 colour : singles_) Put16(record, colour);
    record.resize(quads_offset, 0);
    for (Rgb565 colour : quads_) Put16(record, colour);
    out.insert(out.end(), record.begin(), record.end());
  }

 private:
  std::vector<uint8_t> opcodes_;
  std::vector<Rgb565> singles_;
  std::vector<Rgb565> quads_;
};

inline std::vector<uint8_t> AlphaBlob(int width, const std::vector<AlphaRow>& rows) {
  std::vector<uint8_t> blob;
  Put32(blob, kAlphaPackedMagic);
  Put32(blob, 4);
  Put16(blob, static_cast<uint32_t>(width));
  Put16(blob, static_cast<uint32_t>(rows.size()));
  for (const AlphaRow& row : rows) row.AppendRecord(blob);
  return blob;
}

// `pixels` row by row, `width` a row; rows padded to 4 bytes with `pad`.
inline std::vector<uint8_t> OpaqueBlob(int width, int height, const std::vector<Rgb565>& pixels,
                                       Rgb565 pad = 0) {
  const int pitch = (width * 2 + 3) & ~3;
  std::vector<uint8_t> blob;
  Put32(blob, kOpaquePackedMagic);
  Put32(blob, 8);
  Put16(blob, static_cast<uint32_t>(width));
  Put16(blob, static_cast<uint32_t>(height));
  Put16(blob, static_cast<uint32_t>(pitch));
  Put16(blob, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Put16(blob, pixels[static_cast<size_t>(y * width + x)]);
    if (width % 2) Put16(blob, pad);
  }
  return blob;
}

// A packed surface holding a copy of `blob` in a buffer of exactly its size
// (so that the address sanitizer sees any read past it), its fields set as
// the packer sets them.
inline Surface PackedSurface(const std::vector<uint8_t>& blob, int width, int height) {
  Surface surface;
  surface.owned = std::vector<uint8_t>(blob.begin(), blob.end());
  surface.pixels = surface.owned.data();
  surface.packed_size = static_cast<int32_t>(surface.owned.size());
  surface.width = width;
  surface.height = height;
  surface.pitch = width * 2;
  surface.storage = SurfaceStorage::kPacked;
  return surface;
}

}  // namespace vorlax::testing
