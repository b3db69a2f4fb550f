// Values the system library computes without the engine: the system
// information answers and the argument lists of the reserved call 60051.
#pragma once
#include <cstdint>
#include <span>

namespace vorlax {

// The total memory is reported in whole steps of this many bytes.
inline constexpr int64_t kMemoryStep = 0xFF7F0;

// what 1: 1; what 2: 2; what 3: the total memory rounded down to a whole
// number of kMemoryStep, saturated at the largest such number a 32-bit
// result holds; anything else: 0.
int32_t SystemInfoValue(int32_t what, uint64_t total_memory_bytes);

enum class ReservedArgument { kString, kInt };

// What the reserved call with this mode pops before its mode, last first
// (the reverse of the script's order).
std::span<const ReservedArgument> ReservedArgumentsOfMode(int32_t mode);

}  // namespace vorlax
