// Drawing a full 640×480 view of a tile map against memcpy of the frame
// (614,400 bytes). The map is one layer of 1000×1000 cells of 16×16 opaque
// tiles, 64 different ones, loaded as PNG assets and decoded into packed
// pictures by the tile map itself; the camera sits off the tile grid, so the
// view cuts tiles on all four edges (41×31 tiles a frame). Cells resolve
// their pictures on a first draw before timing. Target: memcpy time / draw
// time of at least 0.5. The two cases take turns in rounds and each figure
// is the median of its passes.
#include <benchmark/benchmark.h>

#include "pass_times.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "graphics/drawable_list.h"
#include "graphics/image_write.h"
#include "graphics/pie_file.h"
#include "graphics/tile_map.h"
#include "platform/console.h"
#include "support/temp_folder.h"
#include "text/format.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 2;
constexpr int kTile = 16;
constexpr int kTiles = 64;
constexpr int kCells = 1000;

enum Case { kMemcpy, kTileDraw, kCaseCount };

vorlax::bench::PassTimes& Measured(Case c) {
  static vorlax::bench::PassTimes passes[kCaseCount];
  return passes[c];
}

struct Frame {
  std::vector<vorlax::Rgb565> pixels = std::vector<vorlax::Rgb565>(size_t{kWidth} * kHeight, 0);
  vorlax::Surface surface;
  Frame() {
    surface.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    surface.width = kWidth;
    surface.height = kHeight;
    surface.pitch = kWidth * 2;
    surface.storage = vorlax::SurfaceStorage::kBorrowed;
  }
};

struct Scene {
  vorlax::testing::TempFolder folder{"vorlax-tile-bench"};
  vorlax::AssetManager assets;
  vorlax::DrawableList drawables;
  std::unique_ptr<vorlax::TileMap> map;
  std::vector<uint8_t> source = std::vector<uint8_t>(kFrameBytes, 0x5A);
  bool ready = false;

  Scene() {
    std::string definitions;
    for (int id = 1; id <= kTiles; ++id) {
      // A pattern per tile, so that the pictures differ in every pixel.
      vorlax::Surface tile = vorlax::CreatePlainSurface(kTile, kTile, 0, 0);
      for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) tile.Row(y)[x] = static_cast<vorlax::Rgb565>(id * 977 + x * 31 + y * 2047);
      }
      const std::string path = folder / ("tile" + std::to_string(id) + ".png");
      if (!vorlax::WritePng(path, tile)) return;
      definitions += "#define TILE" + std::to_string(id) + " (SAssetID)(" + std::to_string(id) + ") // LUMP_PNG " +
                     path + "\n";
    }
    folder.Write("Assets.def", definitions);
    assets.SetPackMode(false);
    if (assets.LoadDefinitions(folder / "Assets.def") != 0) return;

    vorlax::PieFile file;
    vorlax::PieLayer layer;
    layer.columns = kCells;
    layer.rows = kCells;
    layer.tile_width = kTile;
    layer.tile_height = kTile;
    uint32_t state = 12345;
    layer.cells.resize(size_t{kCells} * kCells);
    for (int32_t& cell : layer.cells) {
      state = state * 1664525u + 1013904223u;
      cell = static_cast<int32_t>(state >> 16) % kTiles + 1;
    }
    file.layers.push_back(std::move(layer));
    vorlax::TileMap::Created created = vorlax::TileMap::Create(file, drawables, assets, kWidth, kHeight);
    map = std::move(created.map);
    if (!map) return;
    map->SetCamera(8000 + 7, 8000 + 5);
    Frame warm;
    drawables.DrawAll(warm.surface);
    ready = map->pictures().size() == kTiles;
  }
  ~Scene() {
    if (map) map->Destroy(nullptr);
  }
};

Scene& Bench() {
  static Scene scene;
  return scene;
}

void Run(benchmark::State& state, Case c) {
  Scene& scene = Bench();
  if (!scene.ready) {
    state.SkipWithError("the tile map could not be built");
    return;
  }
  Frame frame;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (c == kMemcpy) {
      std::memcpy(frame.pixels.data(), scene.source.data(), kFrameBytes);
    } else {
      scene.drawables.DrawAll(frame.surface);
    }
    benchmark::ClobberMemory();
    Measured(c).Record(start);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

constexpr int kRounds = 3;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int round = 1; round <= kRounds; ++round) {
    for (auto [name, c] : {std::pair{"BM_Memcpy", kMemcpy}, std::pair{"BM_TileMapView", kTileDraw}}) {
      benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(round)).c_str(),
                                   [c = c](benchmark::State& state) { Run(state, c); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
    }
  }
  Bench();  // built before timing starts
  benchmark::RunSpecifiedBenchmarks();
  const double reference = Measured(kMemcpy).Median();
  const double seconds = Measured(kTileDraw).Median();
  if (reference != std::numeric_limits<double>::infinity() && seconds != std::numeric_limits<double>::infinity()) {
    vorlax::WriteStdout(vorlax::FormatText(
        "memcpy / tile map view of 16x16 tiles (target 0.5): %.2f (%.0f us against %.0f us for memcpy)\n",
        reference / seconds, seconds * 1e6, reference * 1e6));
  }
  benchmark::Shutdown();
  return 0;
}
