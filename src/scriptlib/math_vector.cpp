/*
 * Carries out the scripts' vector calls. VectorOperation picks an operation by its number and
 * packs the answer as three floats or one through Three and One. Dot, Length, Normalise and
 * Reflect are the shared pieces that several operations build on.
 */
#include "scriptlib/math_vector.h"

#include <cmath>

namespace vorlax {
namespace {

VectorResult Three(const Vector3& v) { return VectorResult{3, {v.x, v.y, v.z}}; }
VectorResult One(float value) { return VectorResult{1, {value, 0.0f, 0.0f}}; }

}  // namespace

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }

Vector3 Normalise(const Vector3& a) {
  float length = Length(a);
  // A zero or near-zero length would give an infinite scale, so 1 is used and the vector comes
  // back unchanged. For example, (0,0,0) stays (0,0,0), while (3,4,0) has length 5 and becomes
  // (0.6,0.8,0).
  if (length <= 0.00001f) length = 1.0f;
  const float scale = 1.0f / length;
  return Vector3{a.x * scale, a.y * scale, a.z * scale};
}

Vector3 Reflect(const Vector3& a, const Vector3& b) {
  const float twice = 2.0f * Dot(a, b);
  return Vector3{a.x - twice * b.x, a.y - twice * b.y, a.z - twice * b.z};
}

VectorResult VectorOperation(int32_t operation, const Vector3& a, const Vector3& b, AngleUnit unit) {
  switch (operation) {
    case 1:
      return Three({a.x + b.x, a.y + b.y, a.z + b.z});
    case 2:
      return Three({a.x - b.x, a.y - b.y, a.z - b.z});
    case 3:
      return Three({a.x * b.x, a.y * b.x, a.z * b.x});
    case 4:
      return One(Dot(a, b));
    case 5:
      return Three({a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
    case 6: {
      // a.x is the angle and a.y the length, so in degrees a.x 90 and a.y 2 give about (0, 2, 0).
      const double radians = ToRadians(a.x, unit);
      return Three({a.y * static_cast<float>(std::cos(radians)), a.y * static_cast<float>(std::sin(radians)), 0.0f});
    }
    case 7:
      return Three(Normalise(a));
    case 8:
      return Three(Reflect(a, b));
    case 9:
      return One(0.0f);
    case 10:
      return One(Length(a));
    default:
      // A count of 0 with all values at 0 means the operation produced nothing.
      return VectorResult{};
  }
}

}  // namespace vorlax
