/*
 * Computes the system library's answers that need no engine. SystemInfoValue maps a query number
 * to a fixed value or a rounded memory size. ReservedArgumentsOfMode gives the kinds of arguments
 * a mode of the reserved call takes. Neither function keeps state, and the argument lists are
 * static tables returned as spans.
 */
#include "scriptlib/system_values.h"

#include <algorithm>
#include <climits>

namespace vorlax {

int32_t SystemInfoValue(int32_t what, uint64_t total_memory_bytes) {
  switch (what) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3: {
      // This is the largest whole number of steps a 32-bit result holds, so the cast after the min
      // below cannot overflow.
      const uint64_t largest = uint64_t{INT32_MAX} / kMemoryStep * kMemoryStep;
      // Partial steps are dropped: a total of 3.5 steps reports 3 steps.
      const uint64_t rounded = total_memory_bytes / kMemoryStep * kMemoryStep;
      return static_cast<int32_t>(std::min(rounded, largest));
    }
    default:
      return 0;
  }
}

std::span<const ReservedArgument> ReservedArgumentsOfMode(int32_t mode) {
  using enum ReservedArgument;
  // Script order, per mode: 1 string, string, int; 2, 4, 7 string; 3 string,
  // int, string; 5, 8 string, string; 6 string, string, int, string; 9..11
  // three strings; 12 string, string, int; 13 int. Listed here reversed.
  static constexpr ReservedArgument kMode1[] = {kInt, kString, kString};
  static constexpr ReservedArgument kOneString[] = {kString};
  static constexpr ReservedArgument kMode3[] = {kString, kInt, kString};
  static constexpr ReservedArgument kTwoStrings[] = {kString, kString};
  static constexpr ReservedArgument kMode6[] = {kString, kInt, kString, kString};
  static constexpr ReservedArgument kThreeStrings[] = {kString, kString, kString};
  static constexpr ReservedArgument kOneInt[] = {kInt};
  // Modes with the same signature share one table, so 1 and 12 both list int, string, string.
  switch (mode) {
    case 1:
    case 12:
      return kMode1;
    case 2:
    case 4:
    case 7:
      return kOneString;
    case 3:
      return kMode3;
    case 5:
    case 8:
      return kTwoStrings;
    case 6:
      return kMode6;
    case 9:
    case 10:
    case 11:
      return kThreeStrings;
    case 13:
      return kOneInt;
    default:
      // Mode 0, negative modes and modes above 13 get an empty span, listing no arguments.
      return {};
  }
}

}  // namespace vorlax
