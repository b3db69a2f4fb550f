/*
 * Converts a raw counter reading at a given frequency into other units without overflowing through
 * multiplying first. Whole seconds and the leftover ticks are scaled separately, and the sum is
 * clamped to the largest `int64_t`.
 */
#include <cstdint>
#include <limits>

#include "platform/clock.h"

namespace vorlax {

int64_t CounterToUnits(int64_t counter, int64_t frequency, int64_t units_per_second) {
  if (frequency <= 0 || units_per_second <= 0 || counter <= 0) return 0;
  const uint64_t count = static_cast<uint64_t>(counter);
  const uint64_t freq = static_cast<uint64_t>(frequency);
  const uint64_t units = static_cast<uint64_t>(units_per_second);
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

  // For example, counter 2500, frequency 1000 and 1000000 units give whole 2 and remainder 500, so
  // result 2000000 plus part 500000 makes 2500000.
  uint64_t whole = count / freq;
  uint64_t remainder = count % freq;
  // Checked before multiplying, so the product can never wrap.
  if (whole != 0 && units > limit / whole) return std::numeric_limits<int64_t>::max();
  uint64_t result = whole * units;

  // remainder < freq, so remainder * units / freq < units: only the product
  // itself can overflow, for frequencies beyond any real counter.
  uint64_t part;
#if defined(__SIZEOF_INT128__)
  part = static_cast<uint64_t>(static_cast<unsigned __int128>(remainder) * units / freq);
#else
  // Without 128-bit integers, the exact product is used when it fits; otherwise a `long double`
  // approximation is used.
  if (remainder == 0 || units <= UINT64_MAX / remainder) {
    part = remainder * units / freq;
  } else {
    part = static_cast<uint64_t>(static_cast<long double>(remainder) * units / freq);
  }
#endif
  // Saturates rather than wrapping when the two parts together pass the limit.
  if (result > limit - part) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(result + part);
}

}  // namespace vorlax
