// The packed-image blit against memcpy of the same 614,400 bytes (a 640×480
// RGB565 frame):
//   - an opaque-encoded full-frame picture drawn normally, which is a row by
//     row block copy (target: at least 0.7 of memcpy's speed);
//   - the same picture at translucent level 16, every pixel blended;
//   - an alpha-encoded full frame whose every pixel is translucent (level 16)
//     drawn normally: one opcode, one colour and one blend a pixel;
//   - an alpha-encoded frame of typical sprites: discs with a translucent
//     rim on a transparent ground, so transparent runs, quads, single opaque
//     pixels and translucent pixels all occur.
// Each figure printed at the end is memcpy time / blit time. The cases take
// turns in rounds, so that other work on the machine cannot fall on one case
// only, and each case's time is the median of its passes.
#include <benchmark/benchmark.h>

#include "pass_times.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/packed_blob_builder.h"
#include "graphics/surface.h"
#include "platform/console.h"
#include "text/format.h"

namespace {

using vorlax::Rgb565;
using vorlax::testing::AlphaRow;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 2;

enum Case { kMemcpy, kOpaqueNormal, kOpaqueTranslucent, kAlphaTranslucent, kAlphaSprites, kCaseCount };

vorlax::bench::PassTimes& Measured(Case c) {
  static vorlax::bench::PassTimes passes[kCaseCount];
  return passes[c];
}

Rgb565 PatternPixel(int x, int y) { return static_cast<Rgb565>((x * 37 + y * 91) ^ (x * y)); }

// The destination frame: a plain surface over memory held here.
struct Frame {
  std::vector<Rgb565> pixels = std::vector<Rgb565>(size_t{kWidth} * kHeight, 0x39E7);
  vorlax::Surface surface;
  Frame() {
    surface.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    surface.width = kWidth;
    surface.height = kHeight;
    surface.pitch = kWidth * 2;
    surface.storage = vorlax::SurfaceStorage::kBorrowed;
  }
};

vorlax::Surface OpaqueFrame() {
  std::vector<Rgb565> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(PatternPixel(x, y));
  }
  return vorlax::testing::PackedSurface(vorlax::testing::OpaqueBlob(kWidth, kHeight, pixels), kWidth, kHeight);
}

vorlax::Surface TranslucentFrame() {
  std::vector<AlphaRow> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) rows[y].Translucent(16, PatternPixel(x, y));
  }
  return vorlax::testing::PackedSurface(vorlax::testing::AlphaBlob(kWidth, rows), kWidth, kHeight);
}

// Discs 64 pixels across on a transparent ground, with a rim two pixels
// wide at half opacity and a soft pixel at level 8 outside it, encoded as
// the packer encodes: maximal transparent runs, quads of four opaque pixels,
// single pixels otherwise.
vorlax::Surface SpriteFrame() {
  constexpr int kTile = 80, kRadius = 32;
  std::vector<AlphaRow> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Level per pixel: 32 opaque, 0 transparent.
    std::vector<int> level(kWidth);
    for (int x = 0; x < kWidth; ++x) {
      int dx = x % kTile - kTile / 2, dy = y % kTile - kTile / 2;
      int d2 = dx * dx + dy * dy;
      if (d2 < (kRadius - 2) * (kRadius - 2)) {
        level[x] = 32;
      } else if (d2 < kRadius * kRadius) {
        level[x] = 16;
      } else if (d2 < (kRadius + 1) * (kRadius + 1)) {
        level[x] = 8;
      } else {
        level[x] = 0;
      }
    }
    AlphaRow& row = rows[y];
    for (int x = 0; x < kWidth;) {
      if (level[x] == 0) {
        int n = 0;
        while (x + n < kWidth && level[x + n] == 0 && n < 126) ++n;
        row.Skip(n);
        x += n;
      } else if (x + 4 <= kWidth && level[x] == 32 && level[x + 1] == 32 && level[x + 2] == 32 && level[x + 3] == 32) {
        row.Quad(PatternPixel(x, y), PatternPixel(x + 1, y), PatternPixel(x + 2, y), PatternPixel(x + 3, y));
        x += 4;
      } else if (level[x] == 32) {
        row.Opaque(PatternPixel(x, y));
        ++x;
      } else {
        row.Translucent(level[x], PatternPixel(x, y));
        ++x;
      }
    }
  }
  return vorlax::testing::PackedSurface(vorlax::testing::AlphaBlob(kWidth, rows), kWidth, kHeight);
}

struct Pictures {
  vorlax::Surface opaque = OpaqueFrame();
  vorlax::Surface translucent = TranslucentFrame();
  vorlax::Surface sprites = SpriteFrame();
  std::vector<uint8_t> plain_copy = std::vector<uint8_t>(opaque.owned.begin() + 16, opaque.owned.end());
};

Pictures& Bench() {
  static Pictures pictures;
  return pictures;
}

void Run(benchmark::State& state, Case c) {
  Pictures& pictures = Bench();
  Frame frame;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    switch (c) {
      case kMemcpy:
        std::memcpy(frame.pixels.data(), pictures.plain_copy.data(), kFrameBytes);
        break;
      case kOpaqueNormal:
        vorlax::BlitPacked(frame.surface, 0, 0, nullptr, pictures.opaque, {});
        break;
      case kOpaqueTranslucent:
        vorlax::BlitPacked(frame.surface, 0, 0, nullptr, pictures.opaque, {vorlax::BlitMode::kTranslucent, 0, 16});
        break;
      case kAlphaTranslucent:
        vorlax::BlitPacked(frame.surface, 0, 0, nullptr, pictures.translucent, {});
        break;
      case kAlphaSprites:
        vorlax::BlitPacked(frame.surface, 0, 0, nullptr, pictures.sprites, {});
        break;
      case kCaseCount:
        break;
    }
    benchmark::ClobberMemory();
    Measured(c).Record(start);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

constexpr int kRounds = 3;

void RegisterRounds() {
  const std::pair<const char*, Case> cases[] = {
      {"BM_Memcpy", kMemcpy},
      {"BM_OpaqueNormal", kOpaqueNormal},
      {"BM_OpaqueTranslucent16", kOpaqueTranslucent},
      {"BM_AlphaAllTranslucent16", kAlphaTranslucent},
      {"BM_AlphaSprites", kAlphaSprites},
  };
  for (int round = 1; round <= kRounds; ++round) {
    for (auto [name, c] : cases) {
      benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(round)).c_str(),
                                   [c = c](benchmark::State& state) { Run(state, c); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterRounds();
  Bench();  // built before timing starts
  benchmark::RunSpecifiedBenchmarks();
  const double reference = Measured(kMemcpy).Median();
  const std::pair<const char*, Case> figures[] = {
      {"opaque-encoded frame, normal (target 0.7)", kOpaqueNormal},
      {"opaque-encoded frame, translucent level 16", kOpaqueTranslucent},
      {"alpha-encoded frame, every pixel at level 16, normal", kAlphaTranslucent},
      {"alpha-encoded frame of sprites, normal", kAlphaSprites},
  };
  for (auto [name, c] : figures) {
    const double seconds = Measured(c).Median();
    // A case that did not run (filtered out) keeps an infinite time.
    if (seconds == std::numeric_limits<double>::infinity() || reference == std::numeric_limits<double>::infinity()) {
      continue;
    }
    vorlax::WriteStdout(vorlax::FormatText("memcpy / blit, %s: %.2f (%.0f us against %.0f us for memcpy)\n", name,
                                           reference / seconds, seconds * 1e6, reference * 1e6));
  }
  benchmark::Shutdown();
  return 0;
}
