// The polygon calls on a polygon of 1,000 vertices (a star whose points
// alternate between radius 3000 and 2000 about the origin), against a plain
// loop that reads every vertex once (the shoelace area) over the same list:
//   - pointInPoly of a point inside;
//   - segmentInPoly of a segment from outside to the centre (both ends
//     tested for containment, then the edges until one crosses);
//   - nearestPolyHit of a segment across the whole star (every edge tested);
//   - bounce of a movement from the centre out through a wall;
//   - boundingBox;
//   - polygonsTouch of the star and a small square inside it (both ways
//     round: the square's edges against the star, the star's against the square).
// Each figure printed at the end is call time / reference time: how many
// plain passes over the vertices one call costs. The cases take turns in
// rounds and each one's time is the median of its passes.
#include <benchmark/benchmark.h>

#include "pass_times.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/console.h"
#include "scriptlib/geometry_polygons.h"
#include "text/format.h"

namespace {

using vorlax::IntPoint;
using vorlax::Polygon;

constexpr int kVertices = 1000;

enum Case { kReference, kPointIn, kSegmentIn, kNearestHit, kBounce, kBounds, kTouch, kCaseCount };

vorlax::bench::PassTimes& Measured(Case c) {
  static vorlax::bench::PassTimes passes[kCaseCount];
  return passes[c];
}

std::vector<int32_t> Star() {
  std::vector<int32_t> coordinates;
  for (int k = 0; k < kVertices; ++k) {
    const double angle = 2.0 * 3.141592653589793 * k / kVertices;
    const double radius = k % 2 == 0 ? 3000.0 : 2000.0;
    coordinates.push_back(static_cast<int32_t>(std::lround(radius * std::cos(angle))));
    coordinates.push_back(static_cast<int32_t>(std::lround(radius * std::sin(angle))));
  }
  return coordinates;
}

const std::vector<int32_t>& StarCoordinates() {
  static const std::vector<int32_t> star = Star();
  return star;
}

// Twice the signed area: one read of every vertex.
int64_t ShoelaceArea(Polygon polygon) {
  int64_t sum = 0;
  const size_t n = polygon.size();
  for (size_t k = 0; k < n; ++k) {
    const IntPoint a = polygon[k];
    const IntPoint b = polygon[k + 1 == n ? 0 : k + 1];
    sum += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
  }
  return sum;
}

void Run(benchmark::State& state, Case c) {
  const Polygon star{StarCoordinates()};
  const std::vector<int32_t> square_coordinates = {-100, -100, 100, -100, 100, 100, -100, 100};
  const Polygon square{square_coordinates};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    switch (c) {
      case kReference:
        benchmark::DoNotOptimize(ShoelaceArea(star));
        break;
      case kPointIn:
        benchmark::DoNotOptimize(vorlax::PointInPolygon({100, 50}, star));
        break;
      case kSegmentIn:
        benchmark::DoNotOptimize(vorlax::SegmentInPolygon({-4000, 10}, {0, 10}, star));
        break;
      case kNearestHit:
        benchmark::DoNotOptimize(vorlax::NearestPolygonHit({-4000, 10}, {4000, 10}, star));
        break;
      case kBounce:
        benchmark::DoNotOptimize(vorlax::BounceOffPolygon({0, 0}, {2900, 100}, star, vorlax::AngleUnit::kDegrees));
        break;
      case kBounds:
        benchmark::DoNotOptimize(vorlax::BoundsOf(star));
        break;
      case kTouch:
        benchmark::DoNotOptimize(vorlax::PolygonsTouch(square, star));
        break;
      case kCaseCount:
        break;
    }
    Measured(c).Record(start);
  }
}

constexpr int kRounds = 3;

const std::pair<const char*, Case> kCases[] = {
    {"BM_ShoelaceReference", kReference}, {"BM_PointInPoly", kPointIn}, {"BM_SegmentInPoly", kSegmentIn},
    {"BM_NearestPolyHit", kNearestHit},   {"BM_Bounce", kBounce},       {"BM_BoundingBox", kBounds},
    {"BM_PolygonsTouch", kTouch},
};

void RegisterRounds() {
  for (int round = 1; round <= kRounds; ++round) {
    for (auto [name, c] : kCases) {
      benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(round)).c_str(),
                                   [c = c](benchmark::State& state) { Run(state, c); })
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterRounds();
  StarCoordinates();  // built before timing starts
  benchmark::RunSpecifiedBenchmarks();
  const double reference = Measured(kReference).Median();
  for (auto [name, c] : kCases) {
    if (c == kReference) continue;
    const double seconds = Measured(c).Median();
    // A case that did not run (filtered out) keeps an infinite time.
    if (seconds == std::numeric_limits<double>::infinity() || reference == std::numeric_limits<double>::infinity()) {
      continue;
    }
    vorlax::WriteStdout(vorlax::FormatText("%s on 1,000 vertices: %.2f us a call, %.1f x the plain loop (%.2f us)\n",
                                           name + 3, seconds * 1e6, seconds / reference, reference * 1e6));
  }
  benchmark::Shutdown();
  return 0;
}
