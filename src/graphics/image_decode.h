// PNG and JPEG decoding from memory, through libpng and the IJG JPEG library.
// Every failure (a picture the library rejects, truncated or corrupt data, a
// size beyond what the packer accepts) gives nullopt and, when asked, a
// one-line reason; nothing is read or written outside the given data and the
// decoded block.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "graphics/picture.h"

namespace vorlax {

// Any PNG colour type and bit depth, converted by the library's transforms to
// 8-bit ARGB8888 (alpha 255 where the picture has none).
std::optional<Picture32> LoadPng(std::span<const uint8_t> data, std::string* error = nullptr);
std::optional<PictureRgb> LoadJpeg(std::span<const uint8_t> data, std::string* error = nullptr);

// Each RGB triple becomes an opaque ARGB8888 pixel.
Picture32 WidenToArgb(const PictureRgb& picture);

// The versions of the libraries as their headers give them.
const char* PngLibraryVersion();
const char* JpegLibraryVersion();

}  // namespace vorlax
