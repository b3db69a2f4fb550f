// Clocks and sleeping.
#pragma once
#include <cstdint>

namespace vorlax {

// High-resolution counter converted to milliseconds / microseconds (64-bit,
// multiplied before divided). Without such a counter, the tick count.
int64_t MillisecondClock();
int64_t MicrosecondClock();
// Milliseconds since some fixed point, like the system tick count.
uint32_t TickCount();
// A counter that advances `frequency` times a second, in units_per_second
// units (1000 for milliseconds). Multiplies before it divides, without
// overflowing: whole seconds and the remainder are converted apart. Gives 0
// for a frequency or unit count that is not positive and saturates at the
// largest int64_t.
int64_t CounterToUnits(int64_t counter, int64_t frequency, int64_t units_per_second);
void SleepMilliseconds(int64_t milliseconds);
// Seconds since 1970 (wall clock), for the few places that show dates.
int64_t WallClockSeconds();

}  // namespace vorlax
