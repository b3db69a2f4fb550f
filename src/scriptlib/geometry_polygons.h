// Integer polygons as scripts pass them: x, y pairs counted from the array's
// lower bound, the last vertex joined to the first. Point and segment
// containment, polygons touching, bounding box, the nearest wall a movement
// hits and the bounce off it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "scriptlib/geometry_segments.h"
#include "scriptlib/math_numbers.h"

namespace vorlax {

// The vertices of a flat list of coordinates; an odd last element is not a
// vertex.
struct Polygon {
  std::span<const int32_t> coordinates;
  size_t size() const { return coordinates.size() / 2; }
  IntPoint operator[](size_t k) const { return {coordinates[2 * k], coordinates[2 * k + 1]}; }
};

// Inside by the crossing count of a line that passes no vertex; points on
// the left or top edges count as inside, on the right or bottom as outside.
bool PointInPolygon(IntPoint p, Polygon polygon);
// An end inside, or a crossing with one of the edges.
bool SegmentInPolygon(IntPoint p1, IntPoint p2, Polygon polygon);
// Either polygon's edges touch the other: the same answer both ways round.
bool PolygonsTouch(Polygon a, Polygon b);

struct BoundingBox {
  int32_t min_x = 0;
  int32_t min_y = 0;
  int32_t max_x = 0;
  int32_t max_y = 0;
};
// All zero for a polygon without vertices.
BoundingBox BoundsOf(Polygon polygon);

// Squared distances from this on are not hits.
inline constexpr int64_t kFarthestHit = 16777215;

// The nearest crossing of P1P2 with an edge: edge k (from 1) runs from
// vertex k - 1 to vertex k, edge n closes the polygon; -1 and P2 for none.
struct PolygonHit {
  int32_t edge = -1;
  IntPoint point;
};
PolygonHit NearestPolygonHit(IntPoint p1, IntPoint p2, Polygon polygon);

// A movement P1P2 reflected off the nearest wall it crosses. result is -1
// when nothing is hit, the wall normal's angle when the movement runs away
// from the wall (it passes on to P2), and 0 when it bounces.
struct Bounce {
  float result = -1.0f;
  IntPoint hit;
  IntPoint end;
};
Bounce BounceOffPolygon(IntPoint p1, IntPoint p2, Polygon polygon, AngleUnit unit);

}  // namespace vorlax
