#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vorlax {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(CounterToUnits, MultipliesBeforeItDivides) {
  struct Case {
    int64_t counter, frequency, units, expected;
  };
  const Case cases[] = {
      {0, 1000, 1000, 0},
      {1500, 1000, 1000, 1500},
      {3, 2, 1000, 1500},
      {10, 3, 1000, 3333},
      // Counters slower than the unit: dividing first would give 0 or divide by zero.
      {1, 7, 1000, 142},
      {13, 7, 1000000, 1857142},
      // The ACPI timer's odd frequency, after a long uptime (40 days).
      {3579545LL * 86400 * 40 + 1234567, 3579545, 1000, 3456000000LL + 344},
      // Nanosecond counter at a large value: the product alone would overflow.
      {kMax / 2, 1000000000, 1000000, (kMax / 2) / 1000},
      {kMax, 3, 2, kMax / 3 * 2 + (kMax % 3) * 2 / 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CounterToUnits(c.counter, c.frequency, c.units), c.expected)
        << c.counter << " at " << c.frequency << " Hz in 1/" << c.units << " s";
  }
}

TEST(CounterToUnits, RefusesBadFrequenciesAndSaturates) {
  EXPECT_EQ(CounterToUnits(100, 0, 1000), 0);
  EXPECT_EQ(CounterToUnits(100, -5, 1000), 0);
  EXPECT_EQ(CounterToUnits(100, 10, 0), 0);
  EXPECT_EQ(CounterToUnits(-100, 10, 1000), 0);
  EXPECT_EQ(CounterToUnits(kMax, 1, 1000), kMax);
  EXPECT_EQ(CounterToUnits(kMax, 7, 1000000), kMax);
}

TEST(Clocks, AgreeAndDoNotGoBackwards) {
  int64_t micro_before = MicrosecondClock();
  int64_t milli = MillisecondClock();
  int64_t micro_after = MicrosecondClock();
  EXPECT_LE(micro_before, micro_after);
  EXPECT_LE(micro_before / 1000, milli);
  EXPECT_LE(milli, micro_after / 1000);
  EXPECT_GT(WallClockSeconds(), 1600000000);
}

}  // namespace
}  // namespace vorlax
