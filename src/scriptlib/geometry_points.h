// Points and angles: distance, elevation and direction between two points,
// polar coordinates, and rotation of one point or of a list of x, y pairs.
#pragma once
#include <cstdint>
#include <span>

#include "scriptlib/geometry_segments.h"
#include "scriptlib/math_numbers.h"

namespace vorlax {

float Distance(FloatPoint a, FloatPoint b);
// asin of the rise over the distance, in the unit; 0 for equal points.
float Elevation(FloatPoint a, FloatPoint b, AngleUnit unit);
// The direction from a to b in [0, 2 pi) (or degrees); 0 for equal points.
float Direction(FloatPoint a, FloatPoint b, AngleUnit unit);
// The same with the squared length taken in integers (the walls of bounce).
float IntDirection(IntPoint a, IntPoint b, AngleUnit unit);
FloatPoint PolarToXY(float angle, float length, AngleUnit unit);

// Rotation by an angle whose sine and cosine are first rounded to single
// precision.
struct Rotation {
  Rotation(float angle, AngleUnit unit);
  float cos = 1.0f;
  float sin = 0.0f;
};

// About the origin.
FloatPoint RotatePoint(FloatPoint p, const Rotation& rotation);
// Each x, y pair of source about the centre into the same places of
// destination (the pairs both hold; an odd last element is left alone).
// Integer results are rounded half away from zero.
void RotatePairs(std::span<const int32_t> source, std::span<int32_t> destination, IntPoint centre,
                 const Rotation& rotation);
void RotatePairs(std::span<const float> source, std::span<float> destination, FloatPoint centre,
                 const Rotation& rotation);

}  // namespace vorlax
