// Segments meeting on the grid and in floats, points against lines, the
// closest point, one step along, and circles.
#include <gtest/gtest.h>

#include <string>

#include "scriptlib/geometry_segments.h"

namespace vorlax {
namespace {

// Formats a point as "(x, y)", so each comparison below checks both coordinates in one string and
// a failure prints the two points readably.
std::string Text(IntPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// For every kind but kSegmentsCross the test expects the point (0, 0). So collinear segments are
// reported as collinear whether they overlap or lie apart, and no point is given for them.
// Touching at a shared end counts as crossing at that end.
TEST(IntSegments, CrossingCollinearAndApart) {
  struct Case {
    const char* name;
    IntPoint p1, p2, p3, p4;
    SegmentMeeting result;
    IntPoint point;
  };
  // The negative crossing mirrors the rounded one through the origin: its exact point (-1.5, -0.5)
  // must become (-2, -1). Rounding halves upward would give (-1, 0), so this case tells the two
  // rules apart.
  const Case cases[] = {
      {"diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, kSegmentsCross, {5, 5}},
      {"overlapping on one line", {0, 0}, {10, 0}, {5, 0}, {15, 0}, kSegmentsCollinear, {0, 0}},
      {"apart on one line", {0, 0}, {10, 0}, {20, 0}, {30, 0}, kSegmentsCollinear, {0, 0}},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, kSegmentsApart, {0, 0}},
      {"end on end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, kSegmentsCross, {10, 0}},
      {"lines cross beyond the ends", {0, 0}, {1, 1}, {5, 0}, {4, 1}, kSegmentsApart, {0, 0}},
      // Crossing at (1.5, 0.5): halves round away from zero.
      {"rounded crossing", {0, 0}, {3, 1}, {0, 1}, {3, 0}, kSegmentsCross, {2, 1}},
      {"rounded negative crossing", {0, 0}, {-3, -1}, {0, -1}, {-3, 0}, kSegmentsCross, {-2, -1}},
      // The products of this rule pass 32 bits long before the coordinates do.
      {"far from the origin", {0, 0}, {40000, 20000}, {0, 20000}, {40000, 0}, kSegmentsCross, {20000, 10000}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case name to every failure in the loop body, since all cases run
    // inside one test.
    SCOPED_TRACE(c.name);
    const IntSegmentMeeting got = IntersectIntSegments(c.p1, c.p2, c.p3, c.p4);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(Text(got.point), Text(c.point));
  }
}

// The end-on-middle case shows that one segment's end lying on the other counts as crossing. The
// last two cases show that ends within one unit on the same side of the line, above or below, are
// still apart.
TEST(FloatSegments, CrossingCollinearAndApart) {
  struct Case {
    const char* name;
    FloatPoint p1, p2, p3, p4;
    SegmentMeeting result;
    FloatPoint point;
  };
  const Case cases[] = {
      {"diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, kSegmentsCross, {5, 5}},
      {"overlapping on one line", {0, 0}, {2, 0}, {1, 0}, {3, 0}, kSegmentsCollinear, {0, 0}},
      {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, kSegmentsApart, {0, 0}},
      {"end on the other's middle", {0, 0}, {1, 0}, {0.5f, 0}, {0.5f, 1}, kSegmentsCross, {0.5f, 0}},
      // The second segment's ends lie 0.5 above and 0.25 below the first:
      // one side value is between -1 and 0 and is still negative.
      {"ends either side within one unit", {0, 0}, {1, 0}, {0.5f, 0.5f}, {0.5f, -0.25f}, kSegmentsCross, {0.5f, 0}},
      {"both ends within one unit on one side", {0, 0}, {1, 0}, {0.5f, 0.5f}, {0.5f, 0.25f}, kSegmentsApart, {0, 0}},
      {"both ends within one unit below", {0, 0}, {1, 0}, {0.5f, -0.5f}, {0.5f, -0.25f}, kSegmentsApart, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FloatSegmentMeeting got = IntersectFloatSegments(c.p1, c.p2, c.p3, c.p4);
    EXPECT_EQ(got.result, c.result);
    // EXPECT_FLOAT_EQ allows a few units in the last place, so the computed crossing need not
    // match the float bit for bit.
    EXPECT_FLOAT_EQ(got.point.x, c.point.x);
    EXPECT_FLOAT_EQ(got.point.y, c.point.y);
  }
}

// Expected values are 0 when c is off the line through a and b, 1 before a, 2 from a to b with
// both ends included, and 3 beyond b, all measured in the direction a to b. Swapping a and b swaps
// 1 and 3, as the (10, 0) to (0, 0) cases show. (5, 1) gives 0, so one unit off is not close
// enough, and a = b gives 2 only when c is that very point.
TEST(PointOnLine, OffBeforeBetweenAndBeyond) {
  struct Case {
    IntPoint a, b, c;
    int32_t expected;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {5, 0}, 2},   {{0, 0}, {10, 0}, {-5, 0}, 1}, {{0, 0}, {10, 0}, {15, 0}, 3},
      {{0, 0}, {10, 0}, {5, 3}, 0},   {{0, 0}, {10, 0}, {5, 1}, 0},  {{0, 0}, {10, 0}, {0, 0}, 2},
      {{0, 0}, {10, 0}, {10, 0}, 2},  {{10, 0}, {0, 0}, {-5, 0}, 3}, {{10, 0}, {0, 0}, {15, 0}, 1},
      {{0, 0}, {10, 5}, {4, 2}, 2},   {{0, 0}, {10, 5}, {4, 3}, 0},  {{0, 0}, {0, 10}, {0, 12}, 3},
      {{3, 3}, {3, 3}, {3, 3}, 2},    {{3, 3}, {3, 3}, {4, 3}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointOnLine(c.a, c.b, c.c), c.expected) << Text(c.a) << Text(c.b) << Text(c.c);
}

// The projection of p is clamped to the segment: on (0, 0) to (10, 10), (4, 6) projects halfway,
// to (5, 5). (-3, 4) falls before a and (14, -2) beyond b, so they give the ends. A segment of no
// length gives its single point.
TEST(ClosestPoint, ClampsToTheEndsAndRounds) {
  struct Case {
    IntPoint a, b, p, expected;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {5, 7}, {5, 0}},      {{0, 0}, {10, 0}, {-3, 4}, {0, 0}},
      {{0, 0}, {10, 0}, {14, -2}, {10, 0}},   {{0, 0}, {10, 10}, {4, 6}, {5, 5}},
      {{3, 3}, {3, 3}, {9, -9}, {3, 3}},      {{10, 0}, {0, 0}, {2, -5}, {2, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(ClosestPointOnSegment(c.a, c.b, c.p)), Text(c.expected)) << Text(c.a) << Text(c.b) << Text(c.p);
}

TEST(StepToward, OneUnitAlongThenRounded) {
  struct Case {
    IntPoint from, to;
    FloatPoint exact;
    IntPoint rounded;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {1, 0}, {1, 0}},        {{0, 0}, {3, 4}, {0.6f, 0.8f}, {1, 1}},
      {{0, 0}, {-3, -4}, {-0.6f, -0.8f}, {-1, -1}}, {{0, 0}, {10, 3}, {0.95782626f, 0.28734788f}, {1, 0}},
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
  };
  for (const Case& c : cases) {
    const UnitStep step = StepToward(c.from, c.to);
    // Failures print the target, which tells the cases apart.
    EXPECT_FLOAT_EQ(step.exact.x, c.exact.x) << Text(c.to);
    EXPECT_FLOAT_EQ(step.exact.y, c.exact.y) << Text(c.to);
    EXPECT_EQ(Text(step.rounded), Text(c.rounded));
  }
}

// result is 1 when the segment meets the circle and 0 when it does not. first holds where it
// enters, or where it leaves if it starts inside. second holds the exit only when the segment both
// enters and leaves; otherwise (0, 0) is expected. A tangent gives its touching point in first
// alone.
TEST(CircleSegment, EntersLeavesTouchesAndMisses) {
  struct Case {
    const char* name;
    FloatPoint p1, p2, centre;
    float radius;
    int32_t result;
    FloatPoint first, second;
  };
  const Case cases[] = {
      {"through", {-2, 0}, {2, 0}, {0, 0}, 1, 1, {-1, 0}, {1, 0}},
      {"through, off the origin", {5, 0}, {5, 10}, {5, 5}, 2, 1, {5, 3}, {5, 7}},
      {"tangent", {-2, 1}, {2, 1}, {0, 0}, 1, 1, {0, 1}, {0, 0}},
      {"missing", {-2, 2}, {2, 2}, {0, 0}, 1, 0, {0, 0}, {0, 0}},
      {"stopping short", {-5, 0}, {-3, 0}, {0, 0}, 1, 0, {0, 0}, {0, 0}},
      {"starting beyond", {3, 0}, {5, 0}, {0, 0}, 1, 0, {0, 0}, {0, 0}},
      {"ending inside", {-3, 0}, {0, 0}, {0, 0}, 1, 1, {-1, 0}, {0, 0}},
      {"starting inside: the way out", {0, 0}, {3, 0}, {0, 0}, 1, 1, {1, 0}, {0, 0}},
      // Wholly inside: the rule reports where the line leaves, past P2.
      {"wholly inside", {-0.5f, 0}, {0.5f, 0}, {0, 0}, 1, 1, {1, 0}, {0, 0}},
      {"no length", {1, 0}, {1, 0}, {0, 0}, 1, 0, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CircleMeeting got = IntersectCircleSegment(c.p1, c.p2, c.centre, c.radius);
    EXPECT_EQ(got.result, c.result);
    EXPECT_FLOAT_EQ(got.first.x, c.first.x);
    EXPECT_FLOAT_EQ(got.first.y, c.first.y);
    EXPECT_FLOAT_EQ(got.second.x, c.second.x);
    EXPECT_FLOAT_EQ(got.second.y, c.second.y);
  }
}

}  // namespace
}  // namespace vorlax
