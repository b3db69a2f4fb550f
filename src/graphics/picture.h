// Decoded pictures before packing: the decoders' output and the rotation
// filter's input and output.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pixel_format.h"

namespace vorlax {

// ARGB8888 rows of exactly `width` words, top row first.
struct Picture32 {
  std::vector<Argb8888> pixels;
  int32_t width = 0;
  int32_t height = 0;
};

// 24-bit RGB, red first, rows of width × 3 bytes, top row first.
struct PictureRgb {
  std::vector<uint8_t> bytes;
  int32_t width = 0;
  int32_t height = 0;
};

}  // namespace vorlax
