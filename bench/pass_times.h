// The seconds of every timed pass of one side of a comparison. A side's
// figure is the median of its passes, so that a slow stretch of a shared
// machine moves it little; the two sides of a ratio take turns in rounds.
#pragma once
#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

namespace vorlax::bench {

struct PassTimes {
  std::vector<double> passes;

  // Records the time since `start` as one pass.
  void Record(std::chrono::steady_clock::time_point start) {
    passes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // Infinity while nothing was timed.
  double Median() const {
    if (passes.empty()) return std::numeric_limits<double>::infinity();
    std::vector<double> sorted = passes;
    std::sort(sorted.begin(), sorted.end());
    size_t middle = sorted.size() / 2;
    return sorted.size() % 2 != 0 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }
};

}  // namespace vorlax::bench
