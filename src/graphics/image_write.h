// Writing frames out: the JPEG screenshot writer and PNG files (frame dumps,
// rendering tests). RGB565 is widened with the low bits left zero.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/picture.h"
#include "graphics/surface.h"

namespace vorlax {

// writeJpeg: false for a packed surface, a file that cannot be written or
// a library error. The path is an engine path (path variables, backslashes).
bool WriteJpeg(const std::string& path, const Surface& surface, int32_t quality);

// A plain surface as an 8-bit RGB PNG.
std::vector<uint8_t> EncodePng(const Surface& surface);
bool WritePng(const std::string& path, const Surface& surface);
// An ARGB8888 picture as an 8-bit RGBA PNG (difference images of tests).
std::vector<uint8_t> EncodePng(const Picture32& picture);
bool WritePng(const std::string& path, const Picture32& picture);

}  // namespace vorlax
