// One path-finding request across the whole 51×51 search window of a maze:
// walls in every other column, each open at one end only, so the way from
// the left edge to the right edge snakes through nearly every cell of the
// window (about 1,200 steps, 48 turns) and the search visits almost all of them.
// Printed: time per request, allocations per request (counted by this
// program's global operator new; expected 0), and the request's time
// against a plain breadth-first flood of the same window in fixed arrays,
// the least any search of the window can cost.
#include <benchmark/benchmark.h>

#include "pass_times.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "graphics/path_finder.h"
#include "graphics/tile_grid.h"
#include "platform/console.h"
#include "text/format.h"

// The replacements pair malloc with free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<int64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

constexpr int32_t kCell = 16;
// Cells of the maze: start and goal in its middle row put it on the
// window's cells 1..49, all of them entered.
constexpr int32_t kSide = 49;

enum Case { kFlood, kFindPath, kCaseCount };

vorlax::bench::PassTimes& Measured(Case c) {
  static vorlax::bench::PassTimes passes[kCaseCount];
  return passes[c];
}

struct Maze {
  vorlax::TileGrid grid{kCell, kCell, kSide * kCell, kSide * kCell};
  std::unique_ptr<vorlax::PathFinder> finder = std::make_unique<vorlax::PathFinder>();
  size_t points = 0;
  int64_t allocations = 0;
  int64_t requests = 0;

  Maze() {
    for (int32_t x = 1; x < kSide - 1; x += 2) {
      const int32_t gap = (x / 2) % 2 == 0 ? kSide - 1 : 0;
      for (int32_t y = 0; y < kSide; ++y) {
        if (y != gap) grid.Set(x * kCell, y * kCell, 1);
      }
    }
  }
  // From the middle of the first corridor to the middle of the last.
  std::span<const int32_t> Request() {
    const int32_t middle = (kSide / 2) * kCell + kCell / 2;
    return finder->Find(&grid, kCell / 2, middle, (kSide - 1) * kCell + kCell / 2, middle);
  }
};

Maze& Bench() {
  static Maze maze;
  return maze;
}

// Breadth-first over the same cells with a fixed queue and stamps: the floor.
int32_t Flood(const vorlax::TileGrid& grid) {
  static std::array<int32_t, kSide * kSide> seen{};
  static std::array<int16_t, kSide * kSide> queue{};
  static int32_t stamp = 0;
  ++stamp;
  int32_t head = 0, tail = 0;
  queue[tail++] = 0;
  seen[0] = stamp;
  while (head < tail) {
    const int32_t cell = queue[head++];
    const int32_t cx = cell % kSide, cy = cell / kSide;
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = cx + dx, ny = cy + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
        const int32_t next = ny * kSide + nx;
        if (seen[next] == stamp || grid.Get(nx * kCell, ny * kCell) != 0) continue;
        seen[next] = stamp;
        queue[tail++] = static_cast<int16_t>(next);
      }
    }
  }
  return tail;
}

void Run(benchmark::State& state, Case c) {
  Maze& maze = Bench();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (c == kFlood) {
      benchmark::DoNotOptimize(Flood(maze.grid));
    } else {
      const int64_t before = g_allocations.load(std::memory_order_relaxed);
      std::span<const int32_t> points = maze.Request();
      maze.allocations += g_allocations.load(std::memory_order_relaxed) - before;
      ++maze.requests;
      maze.points = points.size() / 2;
      benchmark::DoNotOptimize(points.data());
    }
    Measured(c).Record(start);
  }
}

constexpr int kRounds = 3;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int round = 1; round <= kRounds; ++round) {
    for (auto [name, c] : {std::pair{"BM_FloodWindow", kFlood}, std::pair{"BM_FindPathAcrossWindow", kFindPath}}) {
      benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(round)).c_str(),
                                   [c = c](benchmark::State& state) { Run(state, c); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
    }
  }
  Bench();
  benchmark::RunSpecifiedBenchmarks();
  const Maze& maze = Bench();
  const double flood = Measured(kFlood).Median();
  const double search = Measured(kFindPath).Median();
  if (maze.requests > 0) {
    vorlax::WriteStdout(vorlax::FormatText(
        "findPath across the window: %.1f us a request, %.2f allocations a request, %zu points (cut at %d)\n",
        search * 1e6, static_cast<double>(maze.allocations) / static_cast<double>(maze.requests), maze.points,
        vorlax::PathFinder::kMaxPoints));
  }
  if (flood != std::numeric_limits<double>::infinity() && search != std::numeric_limits<double>::infinity()) {
    vorlax::WriteStdout(vorlax::FormatText("findPath / breadth-first flood of the window: %.2f (%.1f us against %.1f us)\n",
                                           search / flood, search * 1e6, flood * 1e6));
  }
  benchmark::Shutdown();
  return 0;
}
