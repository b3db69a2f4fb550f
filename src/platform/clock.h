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
void SleepMilliseconds(int64_t milliseconds);
// Seconds since 1970 (wall clock), for the few places that show dates.
int64_t WallClockSeconds();

}  // namespace vorlax
