// The display's one pixel format (RGB565) and the decoders' working format
// (ARGB8888), with the conversions and the 5-bit blend every blitter shares.
#pragma once
#include <cstdint>

namespace vorlax {

// Red in bits 15-11, green 10-5, blue 4-0.
using Rgb565 = uint16_t;
// A little-endian word: alpha 31-24, red 23-16, green 15-8, blue 7-0 (in
// memory blue, green, red, alpha).
using Argb8888 = uint32_t;

// v × (2^bits − 1) / 255 rounded to nearest, in integers.
constexpr uint32_t ReduceChannel(uint32_t v, uint32_t bits) {
  uint32_t t = v * ((1u << bits) - 1) + 128;
  return (t + (t >> 8)) >> 8;
}

// A script colour 0xRRGGBB (or the low 24 bits of an ARGB word) to RGB565.
constexpr Rgb565 RgbTo565(uint32_t rgb) {
  return static_cast<Rgb565>((ReduceChannel((rgb >> 16) & 0xFF, 5) << 11) |
                             (ReduceChannel((rgb >> 8) & 0xFF, 6) << 5) |
                             ReduceChannel(rgb & 0xFF, 5));
}

// RGB565 back to 0xRRGGBB as the screenshot writer widens it: the low bits
// stay zero (0xFFFF gives 0xF8FCF8).
constexpr uint32_t Rgb565ToRgb(Rgb565 p) {
  uint32_t red = (p >> 8) & 0xF8;
  uint32_t green = (p >> 3) & 0xFC;
  uint32_t blue = (p << 3) & 0xFF;
  return (red << 16) | (green << 8) | blue;
}

// Green moves to bits 21-26, red stays in 11-15, blue in 0-4, so one multiply
// scales all three channels.
constexpr uint32_t Spread565(Rgb565 p) { return (p | (uint32_t{p} << 16)) & 0x07E0F81Fu; }
constexpr Rgb565 Unspread565(uint32_t spread) {
  return static_cast<Rgb565>((spread | (spread >> 16)) & 0xFFFF);
}

// Source over destination at `level` 0..32 (32 is opaque), in 32-bit
// unsigned arithmetic exactly as written (channels of s below those of d
// wrap and are masked back).
constexpr Rgb565 Blend565(Rgb565 source, Rgb565 destination, uint32_t level) {
  uint32_t s = Spread565(source);
  uint32_t d = Spread565(destination);
  uint32_t r = (d + (((s - d) * level) >> 5)) & 0x07E0F81Fu;
  return Unspread565(r);
}

// The luminance tint: each channel of `tint` scaled by the source pixel's
// luminance L / 32, L = (G6 + R5 + B5) >> 2.
constexpr Rgb565 Tint565(Rgb565 source, Rgb565 tint) {
  uint32_t luminance = (((source >> 5) & 0x3F) + (source >> 11) + (source & 0x1F)) >> 2;
  return Unspread565(((Spread565(tint) * luminance) >> 5) & 0x07E0F81Fu);
}

}  // namespace vorlax
