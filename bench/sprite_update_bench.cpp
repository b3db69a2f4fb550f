// Sorting and updating N sprites that all move every frame, as games that
// sort by y do: each frame every sprite moves (Sprite::Update, moving for
// ever), its depth becomes its new trunc(y) through
// DrawableList::ChangeDepth, then PrepareAll advances every animation.
//
// For N = 1,250 .. 20,000 the figure is the median cost of one frame, and
// that cost divided by N·log2(N). A list that keeps its promise of O(log n)
// a depth change keeps the second figure roughly flat as N grows; a linear
// list would make it grow with N / log2(N). Each is printed relative to the
// N = 1,250 figure measured in the same run. For scale, the reference is a
// frame of the same updates followed by a full stable sort of N
// (depth, drawable) pairs, the other way a game could order its sprites.
// The sprites bounce inside a 640×480 field so that the depths keep the
// same spread however long the benchmark runs.
#include <benchmark/benchmark.h>

#include "pass_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graphics/drawable_list.h"
#include "graphics/image_write.h"
#include "graphics/picture.h"
#include "graphics/sprite.h"
#include "graphics/sprite_source.h"
#include "platform/console.h"
#include "text/format.h"

namespace {

constexpr int kSizes[] = {1250, 2500, 5000, 10000, 20000};
constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];
constexpr float kFieldWidth = 640.0f;
constexpr float kFieldHeight = 480.0f;

enum Way { kList, kSortEachFrame, kWayCount };

vorlax::bench::TimedPasses& Measured(Way way, int size_index) {
  static vorlax::bench::TimedPasses passes[kWayCount][kSizeCount];
  return passes[way][size_index];
}

void Say(const std::string& text) { vorlax::WriteStdout(text); }

// A 16×16 picture shown by every sprite, read the engine's way.
std::unique_ptr<vorlax::SpriteSource> SmallSource() {
  vorlax::Picture32 picture;
  picture.width = 16;
  picture.height = 16;
  picture.pixels.assign(16 * 16, 0xFF336699u);
  return vorlax::SpriteSourceFromPng(vorlax::EncodePng(picture));
}

int32_t DepthOf(const vorlax::Sprite& sprite) { return static_cast<int32_t>(std::trunc(sprite.y)); }

// Turns the sprite back when its next step would leave the field.
void Bounce(vorlax::Sprite& sprite) {
  if ((sprite.x + sprite.dx < 0.0f) || (sprite.x + sprite.dx >= kFieldWidth)) sprite.dx = -sprite.dx;
  if ((sprite.y + sprite.dy < 0.0f) || (sprite.y + sprite.dy >= kFieldHeight)) sprite.dy = -sprite.dy;
}

struct Scene {
  std::vector<std::unique_ptr<vorlax::Sprite>> sprites;
  vorlax::DrawableList list;
  // The reference's order: (depth, drawable), sorted again every frame.
  std::vector<std::pair<int32_t, vorlax::Sprite*>> sorted;

  Scene(const vorlax::SpriteSource& source, int count) {
    std::mt19937 random(7151);
    std::uniform_real_distribution<float> across(0.0f, kFieldWidth - 1.0f);
    std::uniform_real_distribution<float> down(0.0f, kFieldHeight - 1.0f);
    std::uniform_real_distribution<float> step(-2.0f, 2.0f);
    for (int i = 0; i < count; ++i) {
      auto sprite = std::make_unique<vorlax::Sprite>();
      sprite->SetSource(&source);
      sprite->PlayAnimation(1, -1);
      sprite->x = across(random);
      sprite->y = down(random);
      sprite->dx = step(random);
      sprite->dy = step(random);
      sprite->move_ticks = -1;
      list.Add(sprite.get(), DepthOf(*sprite));
      sorted.emplace_back(DepthOf(*sprite), sprite.get());
      sprites.push_back(std::move(sprite));
    }
  }

  void ListFrame() {
    for (const auto& sprite : sprites) {
      Bounce(*sprite);
      sprite->Update();
      list.ChangeDepth(sprite.get(), DepthOf(*sprite));
    }
    list.PrepareAll();
  }

  void SortFrame() {
    for (const auto& sprite : sprites) {
      Bounce(*sprite);
      sprite->Update();
    }
    for (auto& [depth, sprite] : sorted) depth = DepthOf(*sprite);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, sprite] : sorted) sprite->Prepare();
  }
};

struct Bench {
  std::unique_ptr<vorlax::SpriteSource> source = SmallSource();
  std::unique_ptr<Scene> scenes[kSizeCount];

  Scene& SceneOf(int size_index) {
    if (!scenes[size_index]) scenes[size_index] = std::make_unique<Scene>(*source, kSizes[size_index]);
    return *scenes[size_index];
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void Run(benchmark::State& state, Way way, int size_index) {
  Scene& scene = TheBench().SceneOf(size_index);
  for (auto _ : state) {
    const vorlax::bench::PassClock clock;
    if (way == kList) {
      scene.ListFrame();
    } else {
      scene.SortFrame();
    }
    benchmark::ClobberMemory();
    clock.Stop(Measured(way, size_index));
  }
  state.counters["sprites"] = kSizes[size_index];
}

constexpr int kRounds = 3;

void RegisterRounds() {
  for (int round = 1; round <= kRounds; ++round) {
    for (int size_index = 0; size_index < kSizeCount; ++size_index) {
      for (Way way : {kList, kSortEachFrame}) {
        const std::string name = std::string(way == kList ? "BM_MoveChangeDepthPrepare" : "BM_MoveStableSortPrepare") +
                                 "/sprites:" + std::to_string(kSizes[size_index]) + "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(name.c_str(), [way, size_index](benchmark::State& state) {
          Run(state, way, size_index);
        })->Unit(benchmark::kMicrosecond)->MinTime(0.2);
      }
    }
  }
}

double NLogN(int n) { return double(n) * std::log2(double(n)); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!TheBench().source) {
    Say("sprite_update_bench: the sprite picture could not be made\n");
    return 1;
  }
  RegisterRounds();
  benchmark::RunSpecifiedBenchmarks();

  const double inf = std::numeric_limits<double>::infinity();
  for (bool processor : {false, true}) {
    auto median = [processor](Way way, int i) {
      return processor ? Measured(way, i).processor.Median() : Measured(way, i).wall.Median();
    };
    if (median(kList, 0) == inf) continue;
    const double base = median(kList, 0) / NLogN(kSizes[0]);
    Say(vorlax::FormatText("moving N sprites, ChangeDepth to trunc(y) for each, PrepareAll; one frame (%s):\n",
                           processor ? "processor time" : "wall clock"));
    for (int i = 0; i < kSizeCount; ++i) {
      const double seconds = median(kList, i);
      if (seconds == inf) continue;
      const double per = seconds / NLogN(kSizes[i]);
      std::string line = vorlax::FormatText(
          "  N = %5d: %8.1f us a frame, %5.2f ns per N*log2(N) (%.2f of the N = %d figure)", kSizes[i],
          seconds * 1e6, per * 1e9, per / base, kSizes[0]);
      if (median(kSortEachFrame, i) != inf) {
        line += vorlax::FormatText("; sort-every-frame / list: %.2f", median(kSortEachFrame, i) / seconds);
      }
      Say(line + "\n");
    }
    for (int i = 0; i < kSizeCount; ++i) {
      if (kSizes[i] != 10000 || median(kList, i) == inf) continue;
      const double seconds = median(kList, i);
      Say(vorlax::FormatText("  N = 10,000 (%s): %.3f ms a frame (%.1f%% of a 16.7 ms frame), %.2f ns per N*log2(N)\n",
                             processor ? "processor time" : "wall clock", seconds * 1e3,
                             seconds / 0.0167 * 100.0, seconds / NLogN(10000) * 1e9));
    }
  }
  benchmark::Shutdown();
  return 0;
}
