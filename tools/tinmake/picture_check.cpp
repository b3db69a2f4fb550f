/*
 * Tells PNG from JPEG by the signature bytes at the start of a file, and checks a picture against
 * the kind it will be stored as. CheckPicture is the entry point: it calls PictureKindOf first,
 * and calls CheckPngHeader only for PNGs, which reads the width and height from the IHDR chunk and
 * holds them to the engine's limits.
 */
#include "tinmake/picture_check.h"

#include <cstring>

#include "text/format.h"

namespace vorlax {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJpegSignature[3] = {0xFF, 0xD8, 0xFF};

// Reads four bytes, most significant first; the caller has already checked that they lie inside
// the buffer.
uint32_t BigEndian(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// A PNG starts with its signature and the IHDR chunk: length 13, "IHDR",
// width and height big-endian.
std::string CheckPngHeader(std::span<const uint8_t> bytes) {
  // 24 bytes cover the 8-byte signature, the chunk's length at 8 and type at 12, and the width and
  // height at 16 and 20.
  if (bytes.size() < 8 + 8 + 8 || BigEndian(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return "a PNG without its IHDR header";
  uint32_t width = BigEndian(bytes.data() + 16);
  uint32_t height = BigEndian(bytes.data() + 20);
  if (width == 0 || height == 0) return FormatText("a PNG of %u x %u pixels", width, height);
  if (width > kMaxPictureWidth || height > kMaxPictureHeight)
    return FormatText("a PNG of %u x %u pixels (the engine draws at most %u x %u)", width, height,
                      kMaxPictureWidth, kMaxPictureHeight);
  return "";
}

}  // namespace

std::optional<int32_t> PictureKindOf(std::span<const uint8_t> bytes) {
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
    return kTinKindPng;
  if (bytes.size() >= sizeof kJpegSignature && std::memcmp(bytes.data(), kJpegSignature, sizeof kJpegSignature) == 0)
    return kTinKindJpeg;
  return std::nullopt;
}

std::string CheckPicture(std::span<const uint8_t> bytes, int32_t kind) {
  std::optional<int32_t> found = PictureKindOf(bytes);
  if (!found) return "not a PNG or JPEG file";
  // Any kind other than 1 counts as PNG, so PNG bytes stored under kind 5 pass and get the header
  // check.
  bool wants_jpeg = kind == kTinKindJpeg;
  if (wants_jpeg && *found != kTinKindJpeg) return "a PNG file stored as kind 1 (JPEG)";
  if (!wants_jpeg && *found != kTinKindPng) return FormatText("a JPEG file stored as kind %d (PNG)", kind);
  return *found == kTinKindPng ? CheckPngHeader(bytes) : "";
}

}  // namespace vorlax
