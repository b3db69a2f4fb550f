/*
 * Derives the engine's clocks from the CLOCK_MONOTONIC count in nanoseconds, scaled through
 * CounterToUnits with a frequency of 10^9, and sleeps with nanosleep.
 */
#include <time.h>

#include <cerrno>

#include "platform/clock.h"

namespace vorlax {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// The monotonic counter in nanoseconds: its frequency is 10^9.
int64_t MonotonicCounter() {
  struct timespec now;
  // A failed read counts as 0 rather than an error.
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

int64_t MillisecondClock() { return CounterToUnits(MonotonicCounter(), kNanosecondsPerSecond, 1000); }

int64_t MicrosecondClock() { return CounterToUnits(MonotonicCounter(), kNanosecondsPerSecond, 1000000); }

// Truncation to 32 bits wraps the millisecond count after about 49.7 days.
uint32_t TickCount() { return static_cast<uint32_t>(MillisecondClock()); }

void SleepMilliseconds(int64_t milliseconds) {
  if (milliseconds <= 0) {
    // Like Sleep(0): give up the rest of the time slice.
    struct timespec zero = {0, 0};
    ::nanosleep(&zero, nullptr);
    return;
  }
  struct timespec wait;
  wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
  wait.tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000);
  // On an interrupt nanosleep writes the remaining time back into wait, so the loop sleeps only
  // what is left.
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

int64_t WallClockSeconds() { return static_cast<int64_t>(::time(nullptr)); }

}  // namespace vorlax
