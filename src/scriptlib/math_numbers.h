// Numbers for the scripts' mathematics calls: the angle unit and its
// conversions, rounding, and the trigonometric and logarithmic functions.
// Results are single precision, as scripts hold them.
#pragma once
#include <cstdint>

namespace vorlax {

enum class AngleUnit : int32_t { kDegrees = 0, kRadians = 1 };

// The conversion factors scripts have always seen: pi is 3.141592654 here.
inline constexpr double kDegreesToRadians = 0.017453292522222223;
inline constexpr double kOneOverPi = 0.31830988614222805;
// The direction-angle rule works with pi in single precision.
inline constexpr float kPiFloat = 3.1415927f;
inline constexpr float kTwoPiFloat = 6.2831855f;
inline constexpr float kHalfPiFloat = 1.5707964f;
// "Zero" means strictly within this of 0.
inline constexpr float kEpsilon = 0.00001f;

inline bool NearZero(float value) { return value > -kEpsilon && value < kEpsilon; }

// Float to integer toward zero, defined for every float: beyond the 32-bit
// range it saturates, NaN gives 0.
int32_t TruncateToInt32(double value);
// Half away from zero: adds 0.5 to a positive value, -0.5 to any other, then
// truncates.
int32_t RoundToInt32(double value);

// An angle in the unit to radians, and radians to the unit.
double ToRadians(double angle, AngleUnit unit);
double FromRadians(double radians, AngleUnit unit);

float Sine(float angle, AngleUnit unit);
float Cosine(float angle, AngleUnit unit);
float Tangent(float angle, AngleUnit unit);
// Inverse functions give the angle in the unit (NaN outside the domain).
float ArcSine(float x, AngleUnit unit);
float ArcCosine(float x, AngleUnit unit);
float ArcTangent(float x, AngleUnit unit);

float SquareRoot(float x);
float NaturalLog(float x);
float Log10(float x);
float Power(float base, float exponent);

}  // namespace vorlax
