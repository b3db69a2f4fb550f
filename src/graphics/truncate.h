// Float to integer towards zero, defined for every float a script can set:
// values beyond the 32-bit range saturate and NaN gives 0.
#pragma once
#include <cmath>
#include <cstdint>

namespace vorlax {

inline int32_t TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace vorlax
