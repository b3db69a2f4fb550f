/*
 * Computes angles between points and rotates points, turning the caller's angle unit into radians
 * and back through ToRadians and FromRadians. Direction and IntDirection share DirectionFromSine,
 * which takes the angle from the arcsine of the rise and places it in the full turn by the signs
 * of dx and dy. RotatePoint and both RotatePairs share RotateAbout, which applies a Rotation whose
 * sine and cosine are computed once when it is built.
 */
#include "scriptlib/geometry_points.h"

#include <algorithm>
#include <cmath>

namespace vorlax {
namespace {

// The angle of a direction (dx, dy) of length d, by its sine.
float DirectionFromSine(float dx, float dy, float d, AngleUnit unit) {
  // A zero length would divide by zero, so it returns 0.
  if (d == 0.0f) return 0.0f;
  float a = std::asin(dy / d);
  // asin only covers [-pi/2, pi/2]. Left-pointing directions reflect to pi - a, and right and
  // downward ones add 2 pi. So (-1, 0) gives pi, (0, -1) gives -pi/2 + 2 pi = 3pi/2, and (1, -1)
  // gives 7pi/4.
  if (dx < 0.0f) {
    a = kPiFloat - a;
  } else if (dy < 0.0f) {
    a = a + kTwoPiFloat;
  }
  return static_cast<float>(FromRadians(a, unit));
}

FloatPoint RotateAbout(float dx, float dy, FloatPoint centre, const Rotation& r) {
  // The offset from the centre goes through the rotation matrix, and the result is moved back by
  // the centre.
  return {centre.x + (r.cos * dx - r.sin * dy), centre.y + (r.sin * dx + r.cos * dy)};
}

}  // namespace

float Distance(FloatPoint a, FloatPoint b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

float Elevation(FloatPoint a, FloatPoint b, AngleUnit unit) {
  const float d = Distance(a, b);
  if (d == 0.0f) return 0.0f;
  // Only the rise's sign shows, so the result stays within [-pi/2, pi/2] and left and right give
  // the same value.
  return static_cast<float>(FromRadians(std::asin((b.y - a.y) / d), unit));
}

float Direction(FloatPoint a, FloatPoint b, AngleUnit unit) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return DirectionFromSine(dx, dy, std::sqrt(dx * dx + dy * dy), unit);
}

float IntDirection(IntPoint a, IntPoint b, AngleUnit unit) {
  // The differences are taken in 64 bits before squaring, and the squared length becomes a float
  // only for the square root.
  const int64_t dx = int64_t{b.x} - a.x;
  const int64_t dy = int64_t{b.y} - a.y;
  const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  return DirectionFromSine(static_cast<float>(dx), static_cast<float>(dy), d, unit);
}

FloatPoint PolarToXY(float angle, float length, AngleUnit unit) {
  const double radians = ToRadians(angle, unit);
  return {static_cast<float>(length * std::cos(radians)), static_cast<float>(length * std::sin(radians))};
}

// ToRadians runs once for each of the two members.
Rotation::Rotation(float angle, AngleUnit unit)
    : cos(static_cast<float>(std::cos(ToRadians(angle, unit)))),
      sin(static_cast<float>(std::sin(ToRadians(angle, unit)))) {}

// The point itself is the offset, with the origin as centre.
FloatPoint RotatePoint(FloatPoint p, const Rotation& rotation) { return RotateAbout(p.x, p.y, {}, rotation); }

void RotatePairs(std::span<const int32_t> source, std::span<int32_t> destination, IntPoint centre,
                 const Rotation& rotation) {
  // With 7 source and 6 destination elements there are 3 pairs.
  const size_t pairs = std::min(source.size(), destination.size()) / 2;
  const FloatPoint c{static_cast<float>(centre.x), static_cast<float>(centre.y)};
  for (size_t i = 0; i < pairs; ++i) {
    // The offsets are exact in 64 bits before they become floats.
    const float dx = static_cast<float>(int64_t{source[2 * i]} - centre.x);
    const float dy = static_cast<float>(int64_t{source[2 * i + 1]} - centre.y);
    const FloatPoint p = RotateAbout(dx, dy, c, rotation);
    // RoundToInt32 rounds half away from zero and saturates at the int32 limits.
    destination[2 * i] = RoundToInt32(p.x);
    destination[2 * i + 1] = RoundToInt32(p.y);
  }
}

void RotatePairs(std::span<const float> source, std::span<float> destination, FloatPoint centre,
                 const Rotation& rotation) {
  const size_t pairs = std::min(source.size(), destination.size()) / 2;
  for (size_t i = 0; i < pairs; ++i) {
    // The float version subtracts the centre in float directly.
    const FloatPoint p = RotateAbout(source[2 * i] - centre.x, source[2 * i + 1] - centre.y, centre, rotation);
    destination[2 * i] = p.x;
    destination[2 * i + 1] = p.y;
  }
}

}  // namespace vorlax
