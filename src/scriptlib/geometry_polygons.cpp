#include "scriptlib/geometry_polygons.h"

#include <algorithm>
#include <cmath>

#include "scriptlib/geometry_points.h"
#include "scriptlib/math_wide.h"
#include "scriptlib/math_vector.h"

namespace vorlax {
namespace {

using wide::Add;
using wide::Div;
using wide::Mul;
using wide::Sub;

// Crossings past this many are ignored.
constexpr int kMostCrossings = 100;

bool StrictlyBetween(int64_t v, int64_t a, int64_t b) { return (a < v && v < b) || (b < v && v < a); }

// Every edge of a, the closing one first, tested against b.
bool EdgesTouch(Polygon a, Polygon b) {
  const size_t n = a.size();
  if (SegmentInPolygon(a[n - 1], a[0], b)) return true;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (SegmentInPolygon(a[k], a[k + 1], b)) return true;
  }
  return false;
}

FloatPoint ToFloat(IntPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

}  // namespace

bool PointInPolygon(IntPoint p, Polygon polygon) {
  // Doubled vertices and an odd test line never meet at a vertex.
  const int64_t x = Add(Mul(2, p.x), 1);
  const int64_t y = Add(Mul(2, p.y), 1);
  const size_t n = polygon.size();
  int recorded = 0;
  int to_the_left = 0;
  for (size_t k = 0; k < n && recorded < kMostCrossings; ++k) {
    const IntPoint from = polygon[k];
    const IntPoint to = polygon[k + 1 == n ? 0 : k + 1];
    int64_t xa = Mul(2, from.x);
    int64_t ya = Mul(2, from.y);
    int64_t xb = Mul(2, to.x);
    int64_t yb = Mul(2, to.y);
    if (!StrictlyBetween(y, ya, yb)) continue;
    if (xa > xb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    const int64_t crossing = ya < yb ? Add(xa, Div(Mul(Sub(xb, xa), Sub(y, ya)), Sub(yb, ya)))
                                     : Sub(xb, Div(Mul(Sub(y, yb), Sub(xb, xa)), Sub(ya, yb)));
    ++recorded;
    if (crossing < x) ++to_the_left;
  }
  return to_the_left % 2 == 1;
}

bool SegmentInPolygon(IntPoint p1, IntPoint p2, Polygon polygon) {
  if (PointInPolygon(p1, polygon) || PointInPolygon(p2, polygon)) return true;
  const size_t n = polygon.size();
  if (n < 2) return false;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (IntersectIntSegments(p1, p2, polygon[k], polygon[k + 1]).result == kSegmentsCross) return true;
  }
  return IntersectIntSegments(p1, p2, polygon[0], polygon[n - 1]).result == kSegmentsCross;
}

bool PolygonsTouch(Polygon a, Polygon b) {
  if (a.size() == 0 || b.size() == 0) return false;
  const BoundingBox box_a = BoundsOf(a);
  const BoundingBox box_b = BoundsOf(b);
  if (box_a.max_x < box_b.min_x || box_b.max_x < box_a.min_x || box_a.max_y < box_b.min_y ||
      box_b.max_y < box_a.min_y)
    return false;
  // Both ways round: a polygon wholly inside the other touches it, whichever
  // of the two comes first.
  return EdgesTouch(a, b) || EdgesTouch(b, a);
}

BoundingBox BoundsOf(Polygon polygon) {
  if (polygon.size() == 0) return {};
  BoundingBox box{polygon[0].x, polygon[0].y, polygon[0].x, polygon[0].y};
  for (size_t k = 1; k < polygon.size(); ++k) {
    const IntPoint v = polygon[k];
    box.min_x = std::min(box.min_x, v.x);
    box.min_y = std::min(box.min_y, v.y);
    box.max_x = std::max(box.max_x, v.x);
    box.max_y = std::max(box.max_y, v.y);
  }
  return box;
}

PolygonHit NearestPolygonHit(IntPoint p1, IntPoint p2, Polygon polygon) {
  PolygonHit nearest{-1, p2};
  int64_t best = kFarthestHit;
  const size_t n = polygon.size();
  for (size_t k = 1; k <= n; ++k) {
    const IntSegmentMeeting meeting = IntersectIntSegments(p1, p2, polygon[k - 1], polygon[k == n ? 0 : k]);
    if (meeting.result != kSegmentsCross) continue;
    const int64_t dx = int64_t{p1.x} - meeting.point.x;
    const int64_t dy = int64_t{p1.y} - meeting.point.y;
    const int64_t d = dy * dy + dx * dx;
    if (d < best) {
      best = d;
      nearest = {static_cast<int32_t>(k), meeting.point};
    }
  }
  return nearest;
}

Bounce BounceOffPolygon(IntPoint p1, IntPoint p2, Polygon polygon, AngleUnit unit) {
  const PolygonHit hit = NearestPolygonHit(p1, p2, polygon);
  if (hit.edge <= 0) return {-1.0f, p2, p2};
  const IntPoint h = hit.point;
  const float full = Distance(ToFloat(p1), ToFloat(p2));
  const float travelled = Distance(ToFloat(p1), ToFloat(h));

  // The wall is the edge that was hit, read from the polygon's own first
  // vertex whatever the array's lower bound.
  const size_t k = static_cast<size_t>(hit.edge);
  const IntPoint wall_from = polygon[k - 1];
  const IntPoint wall_to = polygon[k == polygon.size() ? 0 : k];
  const float normal_angle =
      IntDirection(wall_from, wall_to, unit) - (unit == AngleUnit::kDegrees ? 90.0f : kHalfPiFloat);

  const double normal_radians = ToRadians(normal_angle, unit);
  const Vector3 normal{static_cast<float>(std::cos(normal_radians)), static_cast<float>(std::sin(normal_radians)),
                       0.0f};
  const Vector3 d = Normalise({static_cast<float>(p2.x) - static_cast<float>(p1.x),
                               static_cast<float>(p2.y) - static_cast<float>(p1.y), 0.0f});
  if (Dot(normal, d) >= 0.0f) return {normal_angle, h, p2};

  const Vector3 r = Reflect(d, normal);
  const float remaining = full - travelled;
  if (std::fabs(remaining) > 1.0f) {
    // The rest of the movement carries on along the reflected direction.
    return {0.0f, h, {wide::Narrow(Add(h.x, RoundToInt32(r.x * remaining))), wide::Narrow(Add(h.y, RoundToInt32(r.y * remaining)))}};
  }
  // Close to the wall: step off it one unit at a time. r leaves the wall, so
  // a wall's length in steps is always enough; the bound keeps a grazing
  // reflection (or absurd coordinates) from stepping without end.
  const double wall_length = std::hypot(static_cast<double>(wall_to.x) - wall_from.x, static_cast<double>(wall_to.y) - wall_from.y);
  const int64_t most_steps = std::min<int64_t>(static_cast<int64_t>(std::ceil(wall_length)) + 1, int64_t{1} << 24);
  float x = static_cast<float>(h.x);
  float y = static_cast<float>(h.y);
  IntPoint end = h;
  for (int64_t step = 0; step < most_steps; ++step) {
    x += r.x;
    y += r.y;
    end = {RoundToInt32(x), RoundToInt32(y)};
    if (PointOnLine(wall_from, wall_to, end) != 2) break;
  }
  return {0.0f, h, end};
}

}  // namespace vorlax
