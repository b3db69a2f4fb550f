// PNG decoding and packing against bare libpng decoding of the same bytes.
// A 1024 × 1024 RGBA picture (gradients, soft-edged translucent discs, a
// transparent margin, a little noise; deflate level 6) is made once. One
// side is SurfaceFromPng: decode with our transforms, choose the encoding,
// pack. The reference reads the same bytes with libpng into one buffer with
// the least it takes for this picture (the BGR transform). The ratio of the
// two times is the figure that matters (target: at most 1.15). LoadPng alone
// and PackImage alone are timed too, to show where the difference lies.
//
// The sides take turns in five rounds and each side's figure is the median
// of its passes, so that other work on the machine falls on both alike.
#include <benchmark/benchmark.h>

#include "pass_times.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/image_pack.h"
#include "platform/console.h"
#include "text/format.h"

namespace {

constexpr int kSide = 1024;

void Append(png_structp png, png_bytep bytes, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + size);
}
void NoFlush(png_structp) {}

std::vector<uint8_t> MakePng() {
  std::mt19937 random(42);
  std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
  struct Disc {
    double x, y, radius;
    uint8_t r, g, b;
  };
  std::vector<Disc> discs;
  for (int i = 0; i < 40; ++i) {
    discs.push_back({double(random() % kSide), double(random() % kSide), 20.0 + random() % 120,
                     uint8_t(random()), uint8_t(random()), uint8_t(random())});
  }
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
      int r = x / 4, g = y / 4, b = (x + y) / 8;
      int alpha = 255;
      for (const Disc& d : discs) {
        double distance = std::hypot(x - d.x, y - d.y);
        if (distance < d.radius) {
          r = d.r;
          g = d.g;
          b = d.b;
          // A soft edge: translucent over its last eight pixels.
          alpha = std::min(255, static_cast<int>((d.radius - distance) * 32));
        }
      }
      // A transparent margin on the left and the top.
      if (x < 160 || y < 100) alpha = 0;
      int noise = static_cast<int>(random() & 3);
      p[0] = static_cast<uint8_t>(std::min(255, r + noise));
      p[1] = static_cast<uint8_t>(std::min(255, g + noise));
      p[2] = static_cast<uint8_t>(b);
      p[3] = static_cast<uint8_t>(alpha);
    }
  }
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kSide; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * kSide * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

const std::vector<uint8_t>& File() {
  static const std::vector<uint8_t> file = MakePng();
  return file;
}

// Every pass of each side, in seconds.
using Side = vorlax::bench::PassTimes;

struct Timings {
  Side ours;
  Side bare;
  Side decode_only;
  Side pack_only;
};

Timings& Measured() {
  static Timings timings;
  return timings;
}

using Clock = std::chrono::steady_clock;
void Record(Side& side, Clock::time_point start) {
  side.Record(start);
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void Read(png_structp png, png_bytep out, size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > reader->size - reader->at) png_error(png, "end of data");
  std::memcpy(out, reader->data + reader->at, count);
  reader->at += count;
}

// The reference: libpng into one malloc'd block, nothing else.
bool BareDecode(const std::vector<uint8_t>& file) {
  Reader reader{file.data(), file.size(), 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::unique_ptr<png_bytep[]> rows;
  std::unique_ptr<uint8_t[]> pixels;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, Read);
  png_read_info(png, info);
  png_set_bgr(png);
  png_read_update_info(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  size_t row_bytes = png_get_rowbytes(png, info);
  pixels.reset(new uint8_t[row_bytes * height]);
  rows.reset(new png_bytep[height]);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.get() + row_bytes * y;
  png_read_image(png, rows.get());
  png_destroy_read_struct(&png, &info, nullptr);
  benchmark::DoNotOptimize(pixels[row_bytes * height / 2]);
  return true;
}

void BM_SurfaceFromPng(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    vorlax::Surface surface;
    if (!vorlax::SurfaceFromPng(surface, File(), 0.0f, 1.0f)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(surface.pixels);
    surface.Free();
    Record(Measured().ours, start);
  }
}

void BM_BareLibpng(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    if (!BareDecode(File())) state.SkipWithError("decoding failed");
    Record(Measured().bare, start);
  }
}

void BM_LoadPngOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    std::optional<vorlax::Picture32> picture = vorlax::LoadPng(File());
    if (!picture) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(picture->pixels.data());
    picture.reset();
    Record(Measured().decode_only, start);
  }
}

void BM_PackImageOnly(benchmark::State& state) {
  static const vorlax::Picture32 picture = *vorlax::LoadPng(File());
  for (auto _ : state) {
    vorlax::Picture32 copy = picture;  // the packer may change its input
    auto start = Clock::now();
    vorlax::Surface surface;
    if (!vorlax::PackImage(copy.pixels.data(), copy.width, copy.height, copy.width * 4, vorlax::kPackKeepAlpha,
                           surface)) {
      state.SkipWithError("packing failed");
    }
    benchmark::DoNotOptimize(surface.pixels);
    surface.Free();
    Record(Measured().pack_only, start);
  }
}

constexpr int kRounds = 5;

void RegisterRounds() {
  for (int round = 1; round <= kRounds; ++round) {
    std::string suffix = "/round:" + std::to_string(round);
    benchmark::RegisterBenchmark(("BM_BareLibpng" + suffix).c_str(), BM_BareLibpng)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark(("BM_SurfaceFromPng" + suffix).c_str(), BM_SurfaceFromPng)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark(("BM_LoadPngOnly" + suffix).c_str(), BM_LoadPngOnly)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark(("BM_PackImageOnly" + suffix).c_str(), BM_PackImageOnly)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterRounds();
  File();  // made before timing starts
  benchmark::RunSpecifiedBenchmarks();
  const Timings& t = Measured();
  double bare = t.bare.Median();
  if (std::isfinite(bare) && std::isfinite(t.ours.Median())) {
    vorlax::WriteStdout(vorlax::FormatText(
        "SurfaceFromPng / bare libpng: %.3f (%.2f ms against %.2f ms; %dx%d RGBA, %zu bytes of PNG; target 1.15)\n",
        t.ours.Median() / bare, t.ours.Median() * 1e3, bare * 1e3, kSide, kSide, File().size()));
  }
  if (std::isfinite(bare) && std::isfinite(t.decode_only.Median()) && std::isfinite(t.pack_only.Median())) {
    vorlax::WriteStdout(vorlax::FormatText("LoadPng / bare libpng: %.3f; PackImage / bare libpng: %.3f\n",
                                           t.decode_only.Median() / bare, t.pack_only.Median() / bare));
  }
  benchmark::Shutdown();
  return 0;
}
