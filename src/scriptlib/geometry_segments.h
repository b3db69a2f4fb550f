// Segments on the integer grid and in floats: where two segments meet, where
// a point lies against a line, the closest point of a segment, one step
// along a segment, and where a segment crosses a circle.
#pragma once
#include <cstdint>

namespace vorlax {

struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const IntPoint&) const = default;
};

struct FloatPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const FloatPoint&) const = default;
};

// How two segments meet. Only kCrossing counts as an intersection for the
// polygon calls; collinear segments report the first segment's start.
enum SegmentMeeting : int32_t { kSegmentsApart = 0, kSegmentsCross = 1, kSegmentsCollinear = 2 };

struct IntSegmentMeeting {
  SegmentMeeting result = kSegmentsApart;
  IntPoint point;
};

struct FloatSegmentMeeting {
  SegmentMeeting result = kSegmentsApart;
  FloatPoint point;
};

// P1P2 against P3P4 in 32-bit integer arithmetic; the crossing point is
// rounded to the nearest grid point.
IntSegmentMeeting IntersectIntSegments(IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4);
// The same in single precision: values within the epsilon count as zero.
FloatSegmentMeeting IntersectFloatSegments(FloatPoint p1, FloatPoint p2, FloatPoint p3, FloatPoint p4);

// Where c lies against the line through a and b: 0 off the line, 1 beyond a
// (away from b), 2 between a and b, 3 beyond b.
int32_t PointOnLine(IntPoint a, IntPoint b, IntPoint c);

// The grid point of segment AB nearest to p.
IntPoint ClosestPointOnSegment(IntPoint a, IntPoint b, IntPoint p);

// One unit from `from` toward `to`, before and after rounding.
struct UnitStep {
  FloatPoint exact;
  IntPoint rounded;
};
UnitStep StepToward(IntPoint from, IntPoint to);

// Where segment P1P2 enters and leaves a circle.
struct CircleMeeting {
  int32_t result = 0;
  FloatPoint first;
  FloatPoint second;
};
CircleMeeting IntersectCircleSegment(FloatPoint p1, FloatPoint p2, FloatPoint centre, float radius);

}  // namespace vorlax
