// The screenshot writer (JPEG) and the PNG writer for frames and test
// images. Both libraries compress into memory; the bytes then go to the file
// through the platform layer. As in decoding, library state that an error
// jump must find intact lives in a job record owned by the caller.
#include "graphics/image_write.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <png.h>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace vorlax {
namespace {

// Mode 2 of FileHandle::Open: create or truncate for writing.
constexpr int kCreateForWriting = 2;

// Opens the expanded path in mode 2; false if the open fails or fewer bytes are written than
// asked.
bool WriteFile(const std::string& path, const uint8_t* bytes, size_t size) {
  platform::FileHandle file;
  if (!file.Open(ExpandPath(path), kCreateForWriting)) return false;
  if (file.Write(bytes, static_cast<int64_t>(size)) != static_cast<int64_t>(size)) return false;
  file.Close();
  return true;
}

// ---- JPEG ----

struct JpegErrors {
  // Must stay the first member: JpegFail reaches jump by casting the library's err pointer, which
  // points at base, to JpegErrors.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// WriteJpeg keeps it on the heap for the whole compression, and scratch is sized beforehand, so no
// allocation happens inside the jump region.
struct JpegJob {
  jpeg_compress_struct cinfo{};
  JpegErrors errors{};
  // Grown by the library with malloc; ours to free.
  unsigned char* bytes = nullptr;
  // Filled by the memory destination when compression finishes; unsigned long is the type
  // jpeg_mem_dest takes.
  unsigned long size = 0;
  std::vector<uint8_t> scratch;
  ~JpegJob() { std::free(bytes); }
};

// Replaces the library's error exit, which by default ends the process, with a jump back to
// CompressJpeg's setjmp.
[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}
void JpegSilent(j_common_ptr) {}

bool CompressJpeg(JpegJob& job, const Surface& surface, int32_t quality) {
  jpeg_compress_struct& cinfo = job.cinfo;
  cinfo.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = JpegFail;
  job.errors.base.output_message = JpegSilent;
  // Set before jpeg_create_compress, so a failure in any later library call lands here and the
  // struct is destroyed before false; the locals skipped by the jump have no destructors.
  if (setjmp(job.errors.jump)) {
    jpeg_destroy_compress(&job.cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // The library grows a malloc'd buffer; ~JpegJob frees it whether or not compression succeeds.
  jpeg_mem_dest(&cinfo, &job.bytes, &job.size);
  cinfo.image_width = static_cast<JDIMENSION>(surface.width);
  cinfo.image_height = static_cast<JDIMENSION>(surface.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  uint8_t* scratch = job.scratch.data();
  while (cinfo.next_scanline < cinfo.image_height) {
    // Each Rgb565 row is widened to 8-bit RGB in the preallocated scratch line and handed over one
    // scanline at a time.
    const Rgb565* row = surface.Row(static_cast<int32_t>(cinfo.next_scanline));
    for (int32_t x = 0; x < surface.width; ++x) {
      uint32_t rgb = Rgb565ToRgb(row[x]);
      scratch[3 * x] = static_cast<uint8_t>(rgb >> 16);
      scratch[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
      scratch[3 * x + 2] = static_cast<uint8_t>(rgb);
    }
    JSAMPROW line = scratch;
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// ---- PNG ----

struct PngJob {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> scratch;
};

// Appends without letting an exception cross the library's C frames.
bool Append(std::vector<uint8_t>& to, const uint8_t* bytes, size_t size) noexcept {
  try {
    to.insert(to.end(), bytes, bytes + size);
    return true;
  } catch (...) {
    return false;
  }
}

void PngWrite(png_structp png, png_bytep bytes, size_t size) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  // png_error ends in PngFail, which jumps back to CompressPng's setjmp.
  if (!Append(job->bytes, bytes, size)) png_error(png, "no memory for the PNG data");
}
// Nothing to flush: the data already sits in job.bytes.
void PngFlush(png_structp) {}
// Jumps to the setjmp in CompressPng; the message is dropped.
[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}

// Fills job.scratch with row y as 8-bit samples.
using RowFiller = void (*)(const void* picture, int32_t y, uint8_t* out);

bool CompressPng(PngJob& job, const void* picture, int32_t width, int32_t height, bool alpha,
                 RowFiller fill_row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Any library error after this returns here, and both structs are destroyed before false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &job, PngWrite, PngFlush);
  // Eight bits per sample, RGB for surfaces and RGBA for pictures, not interlaced, so rows go out
  // in order one at a time.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    // Encode sized scratch for width pixels of 3 or 4 bytes.
    fill_row(picture, y, job.scratch.data());
    png_write_row(png, job.scratch.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void SurfaceRow(const void* picture, int32_t y, uint8_t* out) {
  const auto& surface = *static_cast<const Surface*>(picture);
  const Rgb565* row = surface.Row(y);
  for (int32_t x = 0; x < surface.width; ++x, out += 3) {
    uint32_t rgb = Rgb565ToRgb(row[x]);
    out[0] = static_cast<uint8_t>(rgb >> 16);
    out[1] = static_cast<uint8_t>(rgb >> 8);
    out[2] = static_cast<uint8_t>(rgb);
  }
}

void PictureRow(const void* picture, int32_t y, uint8_t* out) {
  const auto& source = *static_cast<const Picture32*>(picture);
  // Rows are taken width words apart, so the pixels must lie end to end; EncodePng checks the
  // vector holds width * height of them.
  const Argb8888* row = source.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(source.width);
  for (int32_t x = 0; x < source.width; ++x, out += 4) {
    // ARGB words become R, G, B, A bytes, the sample order of PNG's RGBA type.
    out[0] = static_cast<uint8_t>(row[x] >> 16);
    out[1] = static_cast<uint8_t>(row[x] >> 8);
    out[2] = static_cast<uint8_t>(row[x]);
    out[3] = static_cast<uint8_t>(row[x] >> 24);
  }
}

std::vector<uint8_t> Encode(const void* picture, int32_t width, int32_t height, bool alpha, RowFiller fill_row) {
  // An empty vector means failure to every caller: bad size, no memory for the scratch row, or a
  // libpng error.
  if (width <= 0 || height <= 0) return {};
  auto job = std::make_unique<PngJob>();
  try {
    job->scratch.resize(static_cast<size_t>(width) * (alpha ? 4 : 3));
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (!CompressPng(*job, picture, width, height, alpha, fill_row)) return {};
  return std::move(job->bytes);
}

}  // namespace

bool WriteJpeg(const std::string& path, const Surface& surface, int32_t quality) {
  // Only surfaces for which IsPlain holds, with pixels and a positive size, are written.
  if (!surface.IsPlain() || !surface.pixels || surface.width <= 0 || surface.height <= 0) return false;
  auto job = std::make_unique<JpegJob>();
  try {
    job->scratch.resize(static_cast<size_t>(surface.width) * 3);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!CompressJpeg(*job, surface, quality)) return false;
  return WriteFile(path, job->bytes, job->size);
}

std::vector<uint8_t> EncodePng(const Surface& surface) {
  if (!surface.IsPlain() || !surface.pixels) return {};
  return Encode(&surface, surface.width, surface.height, false, SurfaceRow);
}

bool WritePng(const std::string& path, const Surface& surface) {
  std::vector<uint8_t> bytes = EncodePng(surface);
  // An empty result means encoding failed, so nothing is written.
  return !bytes.empty() && WriteFile(path, bytes.data(), bytes.size());
}

std::vector<uint8_t> EncodePng(const Picture32& picture) {
  // PictureRow reads width * height words, so the vector must hold at least that many.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    return {};
  }
  return Encode(&picture, picture.width, picture.height, true, PictureRow);
}

bool WritePng(const std::string& path, const Picture32& picture) {
  std::vector<uint8_t> bytes = EncodePng(picture);
  return !bytes.empty() && WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace vorlax
