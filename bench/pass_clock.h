// A pass timed by the wall clock and by the processor time of its thread.
// On a machine shared with other work a pass's wall time includes the time
// it waited for a processor; its processor time does not, so a benchmark
// run beside builds prints both.
#pragma once
#include <time.h>

#include <chrono>

#include "pass_times.h"

namespace vorlax::bench {

inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct TimedPasses {
  PassTimes wall;
  PassTimes processor;
};

// Starts when made; Stop records one pass.
class PassClock {
 public:
  void Stop(TimedPasses& into) const {
    into.wall.Record(wall_start_);
    into.processor.passes.push_back(ThreadSeconds() - processor_start_);
  }

 private:
  std::chrono::steady_clock::time_point wall_start_ = std::chrono::steady_clock::now();
  double processor_start_ = ThreadSeconds();
};

}  // namespace vorlax::bench
