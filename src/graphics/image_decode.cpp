// PNG and JPEG decoding from memory. Both libraries report errors by jumping
// back to a setjmp point; everything that must survive such a jump (the
// library's state, the output, the reason) lives in a job record owned by the
// caller, so the function holding the setjmp keeps no object whose
// destructor or changed value a jump could skip.
#include "graphics/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "graphics/image_pack.h"
#include "graphics/picture_limits.h"

// A macro's value as text (the JPEG library's version is a bare number).
#define VORLAX_TEXT_OF(x) #x
#define VORLAX_TEXT(x) VORLAX_TEXT_OF(x)

namespace vorlax {
namespace {

// Deflate codes at most 258 bytes in 2 bits, about 1032 to 1: PNG data this
// much shorter than the picture's rows cannot hold them.
constexpr uint64_t kMaxDeflateRatio = 1040;
// A progressive JPEG may hold any number of scans, each one a pass over the
// whole picture; real encoders use about a dozen.
constexpr int kMaxJpegScans = 500;
constexpr const char* kJpegEndsEarly = "the JPEG data ends before the picture does";

template <size_t N>
void CopyMessage(char (&to)[N], const char* text) {
  size_t n = std::strlen(text);
  if (n >= N) n = N - 1;
  std::memcpy(to, text, n);
  to[n] = '\0';
}

// Empty when a picture of this size may be decoded; else the reason.
std::string SizeProblem(const char* kind, uint64_t width, uint64_t height) {
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0) return std::string(kind) + " picture is empty (" + size + ")";
  if (width > static_cast<uint64_t>(kPackMaxWidth) || height > static_cast<uint64_t>(kPackMaxHeight)) {
    return std::string(kind) + " picture is " + size + " pixels; the largest is " +
           std::to_string(kPackMaxWidth) + "x" + std::to_string(kPackMaxHeight);
  }
  if (width * height > static_cast<uint64_t>(kMaxPicturePixels)) {
    return std::string(kind) + " picture is " + size + " pixels; at most " +
           std::to_string(kMaxPicturePixels) + " pixels are decoded";
  }
  return {};
}

// ---- PNG ----

struct PngJob {
  std::span<const uint8_t> data;
  size_t position = 0;
  Picture32 picture;
  std::vector<png_bytep> rows;
  // Kept here, not in the decoding function, where a jump would skip its destructor.
  std::string problem;
  char message[200] = {};
};

void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (count > job->data.size() - job->position) png_error(png, "the data ends early");
  std::memcpy(out, job->data.data() + job->position, count);
  job->position += count;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  CopyMessage(job->message, message);
  png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, say) do not stop decoding and are not shown.
void PngWarn(png_structp, png_const_charp) {}

bool StopPng(PngJob& job, png_structp* png, png_infop* info, const std::string& reason) {
  CopyMessage(job.message, reason.c_str());
  png_destroy_read_struct(png, info, nullptr);
  return false;
}

bool DecodePng(PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngFail, PngWarn);
  if (!png) {
    CopyMessage(job.message, "the PNG library could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) return StopPng(job, &png, nullptr, "the PNG library could not start");
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &job, PngRead);
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
  job.problem = SizeProblem("PNG", width, height);
  if (!job.problem.empty()) return StopPng(job, &png, &info, job.problem);
  uint64_t row_bits = uint64_t{width} * png_get_channels(png, info) * static_cast<uint64_t>(bit_depth);
  if ((row_bits + 7) / 8 * height / kMaxDeflateRatio > job.data.size()) {
    return StopPng(job, &png, &info,
                   "PNG data is too short for a " + std::to_string(width) + "x" + std::to_string(height) +
                       " picture");
  }

  // Every colour type and depth becomes 8-bit blue, green, red, alpha.
  bool has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0;
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    has_alpha = true;
  }
  if (bit_depth == 16) png_set_strip_16(png);
  if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 4) {
    return StopPng(job, &png, &info, "PNG rows do not convert to 32-bit pixels");
  }

  try {
    job.picture.pixels.resize(size_t{width} * height);
    job.rows.resize(height);
  } catch (const std::bad_alloc&) {
    return StopPng(job, &png, &info, "no memory for the PNG picture");
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    job.rows[y] = reinterpret_cast<png_bytep>(job.picture.pixels.data() + size_t{y} * width);
  }
  png_read_image(png, job.rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  job.picture.width = static_cast<int32_t>(width);
  job.picture.height = static_cast<int32_t>(height);
  return true;
}

// ---- JPEG ----

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // Set when the image data ended early and the library went on without it.
  bool data_ended;
};

struct JpegJob {
  std::span<const uint8_t> data;
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  PictureRgb picture;
  std::string problem;
  char message[200] = {};
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// Warnings are counted, not shown; data that ends early is remembered.
void JpegWarn(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  // The data ran out, or the image data stopped at a marker before the scan
  // was complete: either way the rest of the picture would be made up.
  if (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER) errors->data_ended = true;
  cinfo->err->num_warnings++;
}

void JpegProgress(j_common_ptr cinfo) {
  auto* decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompressor->input_scan_number > kMaxJpegScans) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    CopyMessage(errors->message, "the JPEG data holds too many scans");
    std::longjmp(errors->jump, 1);
  }
}

bool StopJpeg(JpegJob& job, const std::string& reason) {
  CopyMessage(job.message, reason.c_str());
  jpeg_destroy_decompress(&job.cinfo);
  return false;
}

bool DecodeJpeg(JpegJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  cinfo.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = JpegFail;
  job.errors.base.output_message = JpegSilent;
  job.errors.base.emit_message = JpegWarn;
  if (setjmp(job.errors.jump)) {
    CopyMessage(job.message, job.errors.message);
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  job.progress.progress_monitor = JpegProgress;
  cinfo.progress = &job.progress;
  // The library's memory source never hands out data twice: at the end it
  // supplies an end marker and warns, which data_ended records.
  jpeg_mem_src(&cinfo, job.data.data(), static_cast<unsigned long>(job.data.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return StopJpeg(job, "no JPEG picture in the data");
  job.problem = SizeProblem("JPEG", cinfo.image_width, cinfo.image_height);
  if (!job.problem.empty()) return StopJpeg(job, job.problem);
  cinfo.out_color_space = JCS_RGB;
  cinfo.quantize_colors = FALSE;
  // A progressive picture is read whole here.
  jpeg_start_decompress(&cinfo);
  if (job.errors.data_ended) return StopJpeg(job, kJpegEndsEarly);
  if (cinfo.output_components != 3) return StopJpeg(job, "JPEG output is not RGB");
  job.problem = SizeProblem("JPEG", cinfo.output_width, cinfo.output_height);
  if (!job.problem.empty()) return StopJpeg(job, job.problem);

  // The block grows with the rows read, so that data which ends early
  // (found at the row where it ends) never costs the whole picture's memory.
  const size_t row_bytes = size_t{cinfo.output_width} * 3;
  const size_t total = row_bytes * cinfo.output_height;
  std::vector<uint8_t>& bytes = job.picture.bytes;
  while (cinfo.output_scanline < cinfo.output_height) {
    size_t end = row_bytes * (cinfo.output_scanline + 1);
    if (end > bytes.size()) {
      try {
        bytes.resize(std::min(total, std::max(end, 2 * bytes.size())));
      } catch (const std::bad_alloc&) {
        return StopJpeg(job, "no memory for the JPEG picture");
      }
    }
    JSAMPROW row = bytes.data() + row_bytes * cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1 || job.errors.data_ended) return StopJpeg(job, kJpegEndsEarly);
  }
  job.picture.width = static_cast<int32_t>(cinfo.output_width);
  job.picture.height = static_cast<int32_t>(cinfo.output_height);
  // A missing end marker after the last scan is harmless.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<Picture32> LoadPng(std::span<const uint8_t> data, std::string* error) {
  PngJob job;
  job.data = data;
  if (!DecodePng(job)) {
    if (error) *error = std::string("PNG decoding failed: ") + job.message;
    return std::nullopt;
  }
  return std::move(job.picture);
}

std::optional<PictureRgb> LoadJpeg(std::span<const uint8_t> data, std::string* error) {
  auto job = std::make_unique<JpegJob>();
  job->data = data;
  if (!DecodeJpeg(*job)) {
    if (error) *error = std::string("JPEG decoding failed: ") + job->message;
    return std::nullopt;
  }
  return std::move(job->picture);
}

Picture32 WidenToArgb(const PictureRgb& picture) {
  Picture32 wide;
  wide.width = picture.width;
  wide.height = picture.height;
  size_t count = picture.width > 0 && picture.height > 0
                     ? static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)
                     : 0;
  if (picture.bytes.size() < count * 3) return Picture32{};
  wide.pixels.resize(count);
  const uint8_t* rgb = picture.bytes.data();
  for (size_t i = 0; i < count; ++i, rgb += 3) {
    wide.pixels[i] = 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
  return wide;
}

const char* PngLibraryVersion() { return PNG_LIBPNG_VER_STRING; }

const char* JpegLibraryVersion() {
#ifdef LIBJPEG_TURBO_VERSION
  return "libjpeg-turbo " VORLAX_TEXT(LIBJPEG_TURBO_VERSION) " (IJG API " VORLAX_TEXT(JPEG_LIB_VERSION) ")";
#else
  return "IJG JPEG library API " VORLAX_TEXT(JPEG_LIB_VERSION);
#endif
}

}  // namespace vorlax
