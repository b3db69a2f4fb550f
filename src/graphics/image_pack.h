// Packing 32-bit pictures into the two packed encodings the blitters draw
// from, and the checked way from asset bytes to a packed surface.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "graphics/picture.h"
#include "graphics/surface.h"

namespace vorlax {

// packImage flags.
inline constexpr int32_t kPackKeepAlpha = 1;
inline constexpr int32_t kPackDither = 8;
// The largest picture the encodings hold.
inline constexpr int32_t kPackMaxWidth = 4095;
inline constexpr int32_t kPackMaxHeight = 65535;

// packImage: `pixels` are rows of ARGB8888 words `row_bytes` apart. False
// (and `target` emptied) for a picture beyond the limits, one whose alpha
// row records would not fit their 13-bit lengths, or no memory. Dithering
// changes `pixels` in place, as the encoder works on the dithered values.
bool PackImage(Argb8888* pixels, int32_t width, int32_t height, int32_t row_bytes,
               int32_t flags, Surface& target);

// Decode, rotate and scale when angle != 0 or scale != 1, pack keeping alpha.
// True on success; on failure the surface holds no pixels.
bool SurfaceFromPng(Surface& surface, std::span<const uint8_t> data, float angle, float scale,
                    std::string* error = nullptr);
// Decode, widen to opaque ARGB8888, pack with `flags` (kPackDither dithers).
bool SurfaceFromJpeg(Surface& surface, std::span<const uint8_t> data, int32_t flags,
                     std::string* error = nullptr);

// Whether a packed blob is safe to draw: magic, header sizes, and for the
// alpha encoding every row record (length within the blob, offsets in
// order, enough opcodes to cover the width, enough colours for them).
// Blobs that come from outside (sprite sources, tile maps) are checked with
// this before they become surfaces; the blitter trusts the surfaces it gets.
bool CheckPackedImage(std::span<const uint8_t> blob, std::string* error = nullptr);

// Wraps a checked blob as a packed surface (width and height from its header).
bool SurfaceFromPackedBlob(Surface& surface, std::span<const uint8_t> blob,
                           std::string* error = nullptr);

}  // namespace vorlax
