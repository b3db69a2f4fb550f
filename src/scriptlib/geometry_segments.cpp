/*
 * Tests segments through line equations a*x + b*y + c = 0. Each segment's line is evaluated at the
 * other segment's two ends, and ends strictly on one side rule out a meeting before any division
 * is done. The integer version runs its products through the wide helpers and rounds the crossing
 * to the grid with RoundedQuotient. The float version counts values near zero as zero through
 * NearZero. The point, step and circle functions work in floats with the Vector3 helpers, and
 * those returning grid points round through RoundToInt32.
 */
#include "scriptlib/geometry_segments.h"

#include <algorithm>
#include <cmath>

#include "scriptlib/math_wide.h"
#include "scriptlib/math_numbers.h"
#include "scriptlib/math_vector.h"

namespace vorlax {
namespace {

using wide::Add;
using wide::Mul;
using wide::Sub;

// Both non-zero and on the same side.
bool IntSameSide(int64_t a, int64_t b) { return a != 0 && b != 0 && (a < 0) == (b < 0); }

// A value within NearZero's tolerance counts as lying on the line, and so on neither side.
bool FloatSameSide(float a, float b) { return !NearZero(a) && !NearZero(b) && (a < 0.0f) == (b < 0.0f); }

// n / denom rounded half away from zero (denom is not 0).
int32_t RoundedQuotient(int64_t n, int64_t denom) {
  // The offset takes the numerator's sign, so rounding goes away from zero whatever the
  // denominator's sign: n = 7 over 2 gives 8 / 2 = 4, and n = -7 gives -8 / 2 = -4.
  const int64_t offset = wide::Div(wide::Abs(denom), 2);
  return wide::Narrow(wide::Div(n < 0 ? Sub(n, offset) : Add(n, offset), denom));
}

}  // namespace

IntSegmentMeeting IntersectIntSegments(IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4) {
  // These coefficients give 0 at both p1 and p2; the sign of r3 and r4 tells which side of that
  // line p3 and p4 lie on.
  const int64_t a1 = Sub(p2.y, p1.y);
  const int64_t b1 = Sub(p1.x, p2.x);
  const int64_t c1 = Sub(Mul(p2.x, p1.y), Mul(p1.x, p2.y));
  const int64_t r3 = Add(Add(Mul(a1, p3.x), Mul(b1, p3.y)), c1);
  const int64_t r4 = Add(Add(Mul(a1, p4.x), Mul(b1, p4.y)), c1);
  // An end with value 0 lies on the line and does not rule out a meeting.
  if (IntSameSide(r3, r4)) return {};

  const int64_t a2 = Sub(p4.y, p3.y);
  const int64_t b2 = Sub(p3.x, p4.x);
  const int64_t c2 = Sub(Mul(p4.x, p3.y), Mul(p3.x, p4.y));
  const int64_t r1 = Add(Add(Mul(a2, p1.x), Mul(b2, p1.y)), c2);
  const int64_t r2 = Add(Add(Mul(a2, p2.x), Mul(b2, p2.y)), c2);
  if (IntSameSide(r1, r2)) return {};

  // Parallel lines that are not the same would have failed a side test above, so a zero
  // denominator here means collinear. For example, (0,0)-(4,0) against (2,0)-(6,0) reports p1.
  const int64_t denom = Sub(Mul(a1, b2), Mul(a2, b1));
  if (denom == 0) return {kSegmentsCollinear, p1};
  // Cramer's rule on the two line equations: (0,0)-(4,4) against (0,4)-(4,0) gives denom -32, x =
  // -64 / -32 = 2 and y = -64 / -32 = 2.
  const int32_t x = RoundedQuotient(Sub(Mul(b1, c2), Mul(b2, c1)), denom);
  const int32_t y = RoundedQuotient(Sub(Mul(a2, c1), Mul(a1, c2)), denom);
  return {kSegmentsCross, {x, y}};
}

FloatSegmentMeeting IntersectFloatSegments(FloatPoint p1, FloatPoint p2, FloatPoint p3, FloatPoint p4) {
  const float a1 = p2.y - p1.y;
  const float b1 = p1.x - p2.x;
  const float c1 = p2.x * p1.y - p1.x * p2.y;
  const float r3 = a1 * p3.x + b1 * p3.y + c1;
  const float r4 = a1 * p4.x + b1 * p4.y + c1;
  // The signs are the values' own: a value between -1 and 0 is negative.
  if (FloatSameSide(r3, r4)) return {};

  const float a2 = p4.y - p3.y;
  const float b2 = p3.x - p4.x;
  const float c2 = p4.x * p3.y - p3.x * p4.y;
  const float r1 = a2 * p1.x + b2 * p1.y + c2;
  const float r2 = a2 * p2.x + b2 * p2.y + c2;
  if (FloatSameSide(r1, r2)) return {};

  const float denom = a1 * b2 - a2 * b1;
  if (NearZero(denom)) return {kSegmentsCollinear, p1};
  // One division is shared by both coordinates.
  const float inverse = 1.0f / denom;
  return {kSegmentsCross, {(b1 * c2 - b2 * c1) * inverse, (a2 * c1 - a1 * c2) * inverse}};
}

int32_t PointOnLine(IntPoint a, IntPoint b, IntPoint c) {
  // With a and b the same point, only c equal to them counts as on the line (2).
  if (a == b) return c == a ? 2 : 0;
  const int64_t dx = Sub(b.x, a.x);
  const int64_t dy = Sub(b.y, a.y);
  // g is the cross product. It is compared with the larger of |dx| and |dy|, so a point less than
  // one unit off across the main axis counts as on the line. For a = (0,0) and b = (10,0), c =
  // (5,0) gives g = 0, while c = (5,1) gives |g| = 10 and is off.
  const int64_t g = Sub(Mul(dy, Sub(c.x, a.x)), Mul(Sub(c.y, a.y), dx));
  if (wide::Abs(g) >= std::max(wide::Abs(dy), wide::Abs(dx))) return 0;
  // a lies strictly between b and c on some axis, so c is beyond a.
  if ((b.x < a.x && a.x < c.x) || (b.y < a.y && a.y < c.y) || (c.x < a.x && a.x < b.x) || (c.y < a.y && a.y < b.y))
    return 1;
  if ((a.x < b.x && b.x < c.x) || (a.y < b.y && b.y < c.y) || (c.x < b.x && b.x < a.x) || (c.y < b.y && b.y < a.y))
    return 3;
  // Points equal to a or b also land here.
  return 2;
}

IntPoint ClosestPointOnSegment(IntPoint a, IntPoint b, IntPoint p) {
  const Vector3 along{static_cast<float>(b.x) - static_cast<float>(a.x),
                      static_cast<float>(b.y) - static_cast<float>(a.y), 0.0f};
  const Vector3 unit = Normalise(along);
  const Vector3 to_p{static_cast<float>(p.x) - static_cast<float>(a.x),
                     static_cast<float>(p.y) - static_cast<float>(a.y), 0.0f};
  // t is the distance from a along the segment to p's projection: below 0 clamps to a, and past
  // the length clamps to b.
  const float t = Dot(unit, to_p);
  if (t < 0.0f) return a;
  if (Length(along) < t) return b;
  return {RoundToInt32(static_cast<float>(a.x) + unit.x * t), RoundToInt32(static_cast<float>(a.y) + unit.y * t)};
}

UnitStep StepToward(IntPoint from, IntPoint to) {
  const Vector3 unit = Normalise({static_cast<float>(to.x) - static_cast<float>(from.x),
                                  static_cast<float>(to.y) - static_cast<float>(from.y), 0.0f});
  const FloatPoint exact{static_cast<float>(from.x) + unit.x, static_cast<float>(from.y) + unit.y};
  // Both the float point and its rounded grid point are returned, so repeated steps can carry on
  // from the exact value.
  return {exact, {RoundToInt32(exact.x), RoundToInt32(exact.y)}};
}

CircleMeeting IntersectCircleSegment(FloatPoint p1, FloatPoint p2, FloatPoint centre, float radius) {
  const FloatPoint d{p2.x - p1.x, p2.y - p1.y};
  const FloatPoint f{p1.x - centre.x, p1.y - centre.y};
  // Solves |f + t*d|^2 = radius^2 with b as half the linear coefficient, so the discriminant is
  // b*b - a*c and the roots are (-b ± root) / a.
  const float a = d.x * d.x + d.y * d.y;
  const float b = f.x * d.x + f.y * d.y;
  const float discriminant = b * b - (f.x * f.x + f.y * f.y - radius * radius) * a;
  // A segment without length meets nothing (the rule would divide 0 by 0).
  if (a == 0.0f) return {};
  const float inverse = 1.0f / a;
  auto at = [&](float t) { return FloatPoint{p1.x + t * d.x, p1.y + t * d.y}; };

  CircleMeeting meeting;
  if (discriminant > 0.0f) {
    const float root = std::sqrt(discriminant);
    const float t1 = (-b - root) * inverse;
    const float t2 = (root - b) * inverse;
    // The circle lies wholly beyond P2 (t1 > 1) or wholly before P1 (t2 < 0).
    if (t1 > 1.0f || t2 < 0.0f) return {};
    meeting.result = 1;
    // An entry within the segment is first, and the exit is added only if it also falls within the
    // segment.
    if (t1 >= 0.0f) {
      meeting.first = at(t1);
      if (t2 <= 1.0f) meeting.second = at(t2);
    } else {
      meeting.first = at(t2);
    }
    return meeting;
  }
  // A discriminant near zero is a tangent: one point, at t = -b / a.
  if (NearZero(discriminant)) {
    const float t = -b / a;
    if (t < 0.0f || t > 1.0f) return {};
    meeting.result = 1;
    meeting.first = at(t);
  }
  // A clearly negative discriminant returns result 0.
  return meeting;
}

}  // namespace vorlax
