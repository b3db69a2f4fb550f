// The scripts' small 3-D vector calculator, in single precision.
#pragma once
#include <cstdint>

#include "scriptlib/math_numbers.h"

namespace vorlax {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

float Dot(const Vector3& a, const Vector3& b);
float Length(const Vector3& a);
// A vector of length at most 0.00001 is divided by 1 (left as it is).
Vector3 Normalise(const Vector3& a);
// a - 2 (a.b) b.
Vector3 Reflect(const Vector3& a, const Vector3& b);

// What one vector operation gives: one or three floats, or none.
struct VectorResult {
  int32_t count = 0;
  float values[3] = {0.0f, 0.0f, 0.0f};
};

// Operations 1..10: sum, difference, a scaled by b.x, dot product, cross
// product, polar (a.x an angle in the unit, a.y a length), normalised a,
// a reflected about b, 0.0, |a|. Any other operation gives nothing.
VectorResult VectorOperation(int32_t operation, const Vector3& a, const Vector3& b, AngleUnit unit);

}  // namespace vorlax
