/*
 * Converts numbers to int32 and wraps the single-precision math calls. Each wrapper widens its
 * float to double, calls the cmath function and narrows the result, turning angle units through
 * ToRadians and FromRadians.
 */
#include "scriptlib/math_numbers.h"

#include <cmath>

namespace vorlax {

int32_t TruncateToInt32(double value) {
  // NaN becomes 0, and values outside int32 saturate at its limits; others truncate toward zero.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Adding or subtracting 0.5 before truncating rounds half away from zero: 2.5 gives 3, -2.5 gives
// -3, and 2.4 gives 2.
int32_t RoundToInt32(double value) { return TruncateToInt32(value > 0 ? value + 0.5 : value - 0.5); }

double ToRadians(double angle, AngleUnit unit) {
  return unit == AngleUnit::kDegrees ? angle * kDegreesToRadians : angle;
}

double FromRadians(double radians, AngleUnit unit) {
  // radians * 180 / pi.
  return unit == AngleUnit::kDegrees ? radians * 180.0 * kOneOverPi : radians;
}

float Sine(float angle, AngleUnit unit) { return static_cast<float>(std::sin(ToRadians(angle, unit))); }
float Cosine(float angle, AngleUnit unit) { return static_cast<float>(std::cos(ToRadians(angle, unit))); }
float Tangent(float angle, AngleUnit unit) { return static_cast<float>(std::tan(ToRadians(angle, unit))); }

float ArcSine(float x, AngleUnit unit) { return static_cast<float>(FromRadians(std::asin(double{x}), unit)); }
float ArcCosine(float x, AngleUnit unit) { return static_cast<float>(FromRadians(std::acos(double{x}), unit)); }
float ArcTangent(float x, AngleUnit unit) {
  // atan2(x, 1) equals atan(x), so the result lies within (-pi/2, pi/2).
  return static_cast<float>(FromRadians(std::atan2(double{x}, 1.0), unit));
}

float SquareRoot(float x) { return static_cast<float>(std::sqrt(double{x})); }
float NaturalLog(float x) { return static_cast<float>(std::log(double{x})); }
float Log10(float x) { return static_cast<float>(std::log10(double{x})); }
float Power(float base, float exponent) { return static_cast<float>(std::pow(double{base}, double{exponent})); }

}  // namespace vorlax
