// Distance, elevation, direction, polar coordinates and rotation.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scriptlib/geometry_points.h"

namespace vorlax {
namespace {

// Direction gives degrees from 0 up to 360, counterclockwise with y up, and 0 for equal points;
// IntDirection does the same for integer points.
TEST(Direction, QuadrantsInBothUnits) {
  struct Case {
    FloatPoint to;
    float degrees;
  };
  const Case cases[] = {
      {{1, 0}, 0},      {{0, 1}, 90},     {{-1, 0}, 180},  {{0, -1}, 270},
      {{1, 1}, 45},     {{-1, 1}, 135},   {{-1, -1}, 225}, {{1, -1}, 315},
      {{0, 0}, 0},  // no direction
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Direction({0, 0}, c.to, AngleUnit::kDegrees), c.degrees, 1e-3f) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(IntDirection({0, 0}, {static_cast<int32_t>(c.to.x), static_cast<int32_t>(c.to.y)}, AngleUnit::kDegrees),
                c.degrees, 1e-3f);
  }
  // Exact equality shows that 270 and 180 come out with no rounding error.
  EXPECT_EQ(Direction({0, 0}, {0, -1}, AngleUnit::kDegrees), 270.0f);
  EXPECT_EQ(Direction({0, 0}, {-1, 0}, AngleUnit::kDegrees), 180.0f);
  // Radians use pi in single precision.
  EXPECT_EQ(Direction({2, 2}, {1, 2}, AngleUnit::kRadians), 3.1415927f);
  // Straight down would be -pi/2; 2pi is added, so the result stays positive.
  EXPECT_EQ(Direction({2, 2}, {2, 1}, AngleUnit::kRadians), -1.5707964f + 6.2831855f);
  EXPECT_EQ(IntDirection({5, 5}, {5, 9}, AngleUnit::kRadians), 1.5707964f);
}

// Distance is the straight line: (1, 1) to (4, 5) is 3 and 4 apart, so 5.
TEST(PointsAndAngles, DistanceElevationPolar) {
  EXPECT_EQ(Distance({1, 1}, {4, 5}), 5.0f);
  EXPECT_EQ(Distance({1, 1}, {1, 1}), 0.0f);
  // Elevation keeps the sign of the y change: up and right gives 45 degrees, down and left -45,
  // level 0, and straight up pi/2.
  EXPECT_NEAR(Elevation({0, 0}, {1, 1}, AngleUnit::kDegrees), 45.0f, 1e-4f);
  EXPECT_NEAR(Elevation({0, 0}, {-1, -1}, AngleUnit::kDegrees), -45.0f, 1e-4f);
  EXPECT_EQ(Elevation({0, 0}, {5, 0}, AngleUnit::kRadians), 0.0f);
  EXPECT_EQ(Elevation({3, 3}, {3, 3}, AngleUnit::kDegrees), 0.0f);
  EXPECT_FLOAT_EQ(Elevation({0, 0}, {0, 2}, AngleUnit::kRadians), 1.5707964f);

  // PolarToXY takes the angle, then the radius: x is the radius times cos, y the radius times sin,
  // so 90 degrees and 2 give (0, 2).
  const FloatPoint up = PolarToXY(90.0f, 2.0f, AngleUnit::kDegrees);
  EXPECT_NEAR(up.x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(up.y, 2.0f);
  const FloatPoint right = PolarToXY(0.0f, 3.0f, AngleUnit::kRadians);
  EXPECT_EQ(right.x, 3.0f);
  EXPECT_EQ(right.y, 0.0f);
  const FloatPoint left = PolarToXY(3.1415927f, 1.5f, AngleUnit::kRadians);
  EXPECT_FLOAT_EQ(left.x, -1.5f);
  EXPECT_NEAR(left.y, 0.0f, 1e-6f);
}

// Positive angles turn counterclockwise: (1, 0) by 90 degrees becomes (0, 1), and pi sends (2, 3)
// to (-2, -3).
TEST(Rotation, OnePointAboutTheOrigin) {
  const FloatPoint quarter = RotatePoint({1, 0}, Rotation(90.0f, AngleUnit::kDegrees));
  EXPECT_NEAR(quarter.x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(quarter.y, 1.0f);
  const FloatPoint half = RotatePoint({2, 3}, Rotation(3.1415927f, AngleUnit::kRadians));
  EXPECT_FLOAT_EQ(half.x, -2.0f);
  EXPECT_FLOAT_EQ(half.y, -3.0f);
  const FloatPoint none = RotatePoint({2, 3}, Rotation(0.0f, AngleUnit::kDegrees));
  EXPECT_EQ(none.x, 2.0f);
  EXPECT_EQ(none.y, 3.0f);
}

// RotatePairs turns each x, y pair about the centre. Only as many pairs as both lists hold are
// written; an odd last element or extra destination elements stay as they were. About (10, 10) by
// 90 degrees, (12, 10) goes to (10, 12) and (10, 7) to (13, 10).
TEST(Rotation, IntegerPairsRoundHalfAwayFromZero) {
  struct Case {
    const char* name;
    std::vector<int32_t> source;
    std::vector<int32_t> destination;
    IntPoint centre;
    float degrees;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      // cos 60 is 0.5: x lands on 2.5 and -2.5, y on +-4.33.
      {"halves", {5, 0, -5, 0}, {0, 0, 0, 0}, {0, 0}, 60, {3, 4, -3, -4}},
      {"about a centre", {12, 10, 10, 7}, {0, 0, 0, 0}, {10, 10}, 90, {10, 12, 13, 10}},
      {"odd last element left alone", {1, 0, 7}, {9, 9, 9}, {0, 0}, 180, {-1, 0, 9}},
      {"shorter destination", {1, 0, 2, 0}, {9, 9}, {0, 0}, 180, {-1, 0}},
      {"longer destination", {1, 0}, {9, 9, 9, 9}, {0, 0}, 180, {-1, 0, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> destination = c.destination;
    RotatePairs(c.source, destination, c.centre, Rotation(c.degrees, AngleUnit::kDegrees));
    EXPECT_EQ(destination, c.expected);
  }
}

// Source and destination may be the same vector: (3, 1) is (2, 0) from the centre (1, 1) and
// becomes (1, 3), and (1, 2) becomes (0, 1).
TEST(Rotation, FloatPairsInPlace) {
  std::vector<float> points = {3, 1, 1, 2};
  RotatePairs(points, points, FloatPoint{1, 1}, Rotation(90.0f, AngleUnit::kDegrees));
  EXPECT_NEAR(points[0], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(points[1], 3.0f);
  EXPECT_FLOAT_EQ(points[2], 0.0f);
  EXPECT_NEAR(points[3], 1.0f, 1e-6f);
}

}  // namespace
}  // namespace vorlax
