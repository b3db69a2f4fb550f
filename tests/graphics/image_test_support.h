// Picture fixtures for the image tests: PNG files of any colour type and bit
// depth and JPEG files, made with the libraries' own writers, and small
// helpers over pictures and packed blobs.
#pragma once
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "graphics/picture.h"

namespace vorlax::testing {

struct TestPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  int bit_depth = 8;
  bool interlaced = false;
  // One value per channel per pixel, rows top first, at the bit depth.
  std::vector<uint16_t> samples;
  std::vector<png_color> palette;
  // Palette pictures: alpha per entry. Grey and RGB: the colour that is transparent.
  std::vector<uint8_t> palette_alpha;
  bool has_transparent_colour = false;
  png_color_16 transparent_colour{};
  int compression_level = 6;
};

inline int ChannelsOf(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette indices
  }
}

namespace detail {
inline void AppendPng(png_structp png, png_bytep bytes, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + size);
}
inline void NoFlush(png_structp) {}

// Samples packed into the file's row layout: sub-byte samples first in the
// high bits, 16-bit samples big-endian.
inline std::vector<std::vector<uint8_t>> PackRows(const TestPng& fixture) {
  size_t per_row = static_cast<size_t>(fixture.width) * ChannelsOf(fixture.colour_type);
  std::vector<std::vector<uint8_t>> rows(fixture.height);
  for (uint32_t y = 0; y < fixture.height; ++y) {
    std::vector<uint8_t>& row = rows[y];
    row.assign((per_row * fixture.bit_depth + 7) / 8, 0);
    for (size_t i = 0; i < per_row; ++i) {
      uint16_t sample = fixture.samples[y * per_row + i];
      if (fixture.bit_depth == 16) {
        row[2 * i] = static_cast<uint8_t>(sample >> 8);
        row[2 * i + 1] = static_cast<uint8_t>(sample);
      } else {
        size_t bit = i * fixture.bit_depth;
        row[bit / 8] |= static_cast<uint8_t>(sample << (8 - fixture.bit_depth - bit % 8));
      }
    }
  }
  return rows;
}
}  // namespace detail

// Empty when libpng refuses the description.
inline std::vector<uint8_t> EncodeTestPng(const TestPng& fixture) {
  std::vector<std::vector<uint8_t>> rows = detail::PackRows(fixture);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, detail::AppendPng, detail::NoFlush);
  png_set_compression_level(png, fixture.compression_level);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bit_depth, fixture.colour_type,
               fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!fixture.palette.empty()) {
    png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
  }
  if (!fixture.palette_alpha.empty()) {
    png_set_tRNS(png, info, fixture.palette_alpha.data(), static_cast<int>(fixture.palette_alpha.size()), nullptr);
  } else if (fixture.has_transparent_colour) {
    png_color_16 colour = fixture.transparent_colour;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A PNG that claims the given size: a signature, the header chunk and the
// start of an image data chunk, where the picture's rows would begin.
inline std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, detail::AppendPng, detail::NoFlush);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const png_byte some_data[8] = {0x78, 0x9C, 0, 0, 0, 0, 0, 0};
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), some_data, sizeof some_data);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGB JPEG at the given quality, without chroma subsampling.
inline std::vector<uint8_t> EncodeTestJpeg(const PictureRgb& picture, int quality, bool progressive = false) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &bytes, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(picture.bytes.data()) + cinfo.next_scanline * picture.width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

// Reads the little-endian 16-bit field at `at`.
inline uint32_t Field16(std::span<const uint8_t> blob, size_t at) { return blob[at] | (uint32_t{blob[at + 1]} << 8); }

// The offset of row y's record in an alpha-packed blob, stepping by the
// 13-bit lengths as a reader does.
inline size_t RowRecordOffset(std::span<const uint8_t> blob, int y) {
  size_t at = 12;
  for (int row = 0; row < y; ++row) at += Field16(blob, at) & 0x1FFF;
  return at;
}

}  // namespace vorlax::testing
