// Polygons: containment, segments, touching, bounds, the nearest hit and
// bounces, with odd counts, single vertices and empty lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scriptlib/geometry_polygons.h"

namespace vorlax {
namespace {

using Coordinates = std::vector<int32_t>;

const Coordinates kSquare = {0, 0, 10, 0, 10, 10, 0, 10};
// A U open at the top (y grows downward): the notch is x 10..20, y 10..30.
const Coordinates kU = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};

std::string Text(IntPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

TEST(PointInPolygon, InsideOutsideAndEdges) {
  struct Case {
    const char* name;
    Coordinates polygon;
    IntPoint point;
    bool inside;
  };
  const Case cases[] = {
      {"middle", kSquare, {5, 5}, true},
      {"left edge", kSquare, {0, 5}, true},
      {"right edge", kSquare, {10, 5}, false},
      {"top edge", kSquare, {5, 0}, true},
      {"bottom edge", kSquare, {5, 10}, false},
      {"top left corner", kSquare, {0, 0}, true},
      {"bottom right corner", kSquare, {10, 10}, false},
      {"left of it", kSquare, {-1, 5}, false},
      {"right of it", kSquare, {11, 5}, false},
      {"triangle inside", {0, 0, 10, 0, 0, 10}, {3, 3}, true},
      {"triangle beyond the slope", {0, 0, 10, 0, 0, 10}, {6, 6}, false},
      {"U notch", kU, {15, 20}, false},
      {"U left arm", kU, {5, 20}, true},
      {"U right arm", kU, {25, 20}, true},
      {"U base", kU, {15, 5}, true},
      {"odd count: last element ignored", {0, 0, 10, 0, 10, 10, 0, 10, 99}, {5, 5}, true},
      {"one vertex", {5, 5}, {5, 5}, false},
      {"no vertices", {}, {0, 0}, false},
      {"one lone element", {7}, {0, 0}, false},
      {"large diamond inside", {0, -45000, 45000, 0, 0, 45000, -45000, 0}, {22000, 22000}, true},
      {"large diamond outside", {0, -45000, 45000, 0, 0, 45000, -45000, 0}, {23000, 23000}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInPolygon(c.point, {c.polygon}), c.inside) << c.name;
}

// A comb of teeth x 10i..10i+5, y 10..20 (i from 0 to teeth - 1) over a bar
// y 0..10; the left edges of its teeth are met in order along y = 15.
Coordinates Comb(int teeth) {
  Coordinates comb = {0, 0};
  for (int i = 0; i < teeth; ++i) {
    if (i > 0) comb.insert(comb.end(), {10 * i, 10});
    comb.insert(comb.end(), {10 * i, 20, 10 * i + 5, 20});
    if (i + 1 < teeth) comb.insert(comb.end(), {10 * i + 5, 10});
  }
  comb.insert(comb.end(), {10 * teeth - 5, 0});
  return comb;
}

TEST(PointInPolygon, OnlyTheFirstHundredCrossingsCount) {
  const Coordinates comb = Comb(60);  // 120 crossings along y = 15
  EXPECT_TRUE(PointInPolygon({12, 15}, {comb}));    // tooth 1: 3 crossings to the left
  EXPECT_TRUE(PointInPolygon({492, 15}, {comb}));   // tooth 49: 99
  EXPECT_FALSE(PointInPolygon({502, 15}, {comb}));  // tooth 50: 101, of which 100 count
  EXPECT_FALSE(PointInPolygon({497, 15}, {comb}));  // between teeth: 100
  EXPECT_TRUE(PointInPolygon({502, 5}, {comb}));    // the bar: 1
}

TEST(SegmentInPolygon, EndsInsideOrCrossingAnEdge) {
  struct Case {
    const char* name;
    Coordinates polygon;
    IntPoint p1, p2;
    bool touches;
  };
  const Case cases[] = {
      {"wholly outside", kSquare, {-5, -5}, {-1, 20}, false},
      {"across", kSquare, {-5, 5}, {15, 5}, true},
      {"one end inside", kSquare, {5, 5}, {50, 50}, true},
      {"both ends inside", kSquare, {2, 2}, {3, 3}, true},
      {"through a corner", kSquare, {-5, 5}, {5, -5}, true},
      {"across the U's notch only", kU, {12, 20}, {18, 20}, false},
      {"across a U arm", kU, {15, 20}, {35, 20}, true},
      {"one vertex: the ends alone count", {5, 5}, {0, 0}, {10, 10}, false},
      {"two vertices: a line", {0, 0, 10, 0}, {5, -5}, {5, 5}, true},
      {"no vertices", {}, {0, 0}, {10, 10}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentInPolygon(c.p1, c.p2, {c.polygon}), c.touches) << c.name;
}

TEST(PolygonsTouch, TheSameBothWaysRound) {
  const Coordinates big = {0, 0, 100, 0, 100, 100, 0, 100};
  const Coordinates small = {40, 40, 60, 40, 60, 60, 40, 60};
  struct Case {
    const char* name;
    Coordinates a, b;
    bool touch;
  };
  const Case cases[] = {
      {"one wholly inside the other", small, big, true},
      {"overlapping", kSquare, {5, 5, 15, 5, 15, 15, 5, 15}, true},
      {"boxes apart", kSquare, {20, 20, 30, 20, 30, 30, 20, 30}, false},
      {"boxes overlap, shapes apart", {0, 0, 10, 0, 0, 10}, {10, 10, 10, 4, 4, 10}, false},
      {"corner on corner", kSquare, {10, 10, 20, 10, 20, 20, 10, 20}, true},
      {"a single vertex inside", {50, 50}, big, true},
      {"a single vertex outside", {150, 50}, big, false},
      {"no vertices", {}, big, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PolygonsTouch({c.a}, {c.b}), c.touch) << c.name;
    EXPECT_EQ(PolygonsTouch({c.b}, {c.a}), c.touch) << c.name << ", the other way round";
  }
}

TEST(BoundingBox, OverAllVertices) {
  struct Case {
    Coordinates polygon;
    BoundingBox box;
  };
  const Case cases[] = {
      {kSquare, {0, 0, 10, 10}},     {{-5, 3, 7, -2, 0, 9}, {-5, -2, 7, 9}}, {{4, 6}, {4, 6, 4, 6}},
      {{1, 2, 3}, {1, 2, 1, 2}},     {{}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const BoundingBox box = BoundsOf({c.polygon});
    EXPECT_EQ((std::vector<int32_t>{box.min_x, box.min_y, box.max_x, box.max_y}),
              (std::vector<int32_t>{c.box.min_x, c.box.min_y, c.box.max_x, c.box.max_y}));
  }
}

TEST(NearestPolygonHit, TheNearerWallAndItsEdgeNumber) {
  const Coordinates far_square = {0, 0, 10000, 0, 10000, 10000, 0, 10000};
  struct Case {
    const char* name;
    Coordinates polygon;
    IntPoint p1, p2;
    int32_t edge;
    IntPoint point;
  };
  const Case cases[] = {
      // Edge 4 closes the square from (0, 10) to (0, 0); edge 2 is the right side.
      {"from the left", kSquare, {-10, 5}, {20, 5}, 4, {0, 5}},
      {"from the right", kSquare, {20, 5}, {-10, 5}, 2, {10, 5}},
      {"from above", kSquare, {5, -10}, {5, 20}, 1, {5, 0}},
      {"missing", kSquare, {20, 20}, {30, 30}, -1, {30, 30}},
      {"from inside", kSquare, {5, 5}, {5, 50}, 3, {5, 10}},
      {"within reach", far_square, {-4000, 5}, {20000, 5}, 4, {0, 5}},
      {"too far", far_square, {-5000, 5}, {20000, 5}, -1, {20000, 5}},
      {"one vertex", {5, 5}, {0, 0}, {10, 10}, -1, {10, 10}},
      {"no vertices", {}, {0, 0}, {10, 10}, -1, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolygonHit hit = NearestPolygonHit(c.p1, c.p2, {c.polygon});
    EXPECT_EQ(hit.edge, c.edge);
    EXPECT_EQ(Text(hit.point), Text(c.point));
  }
}

TEST(Bounce, ReflectsTheRestOfTheMovement) {
  // Wound so that each wall's normal (its direction less 90 degrees) points
  // inward: movements from inside run into the walls.
  const Coordinates box = {0, 0, 0, 10, 10, 10, 10, 0};
  const Coordinates long_box = {0, 0, 0, 10, 1000, 10, 1000, 0};
  struct Case {
    const char* name;
    Coordinates polygon;
    IntPoint p1, p2;
    AngleUnit unit;
    float result;
    IntPoint hit, end;
  };
  const Case cases[] = {
      // Five units to the wall, five back.
      {"straight back", box, {5, 5}, {5, 15}, AngleUnit::kDegrees, 0.0f, {5, 10}, {5, 5}},
      // Along (0.6, 0.8) to (7, 10), then 2.19 units along (0.6, -0.8).
      {"slanting", box, {2, 4}, {8, 12}, AngleUnit::kDegrees, 0.0f, {7, 10}, {8, 8}},
      {"slanting, radians", box, {2, 4}, {8, 12}, AngleUnit::kRadians, 0.0f, {7, 10}, {8, 8}},
      // Less than a unit left: one step off the wall.
      {"ending on the wall", box, {5, 9}, {5, 10}, AngleUnit::kDegrees, 0.0f, {5, 10}, {5, 9}},
      // A grazing reflection stays on the wall for ten steps.
      {"grazing", long_box, {100, 9}, {120, 10}, AngleUnit::kDegrees, 0.0f, {120, 10}, {131, 9}},
      // Coming in from outside runs with the normal: no bounce, the normal's angle.
      {"from outside", box, {5, 15}, {5, 5}, AngleUnit::kDegrees, -90.0f, {5, 10}, {5, 5}},
      {"from outside, radians", box, {5, 15}, {5, 5}, AngleUnit::kRadians, -1.5707964f, {5, 10}, {5, 5}},
      // The wall from (10, 10) to (10, 0) points at 270 degrees, its normal at 180.
      {"right wall from outside", box, {15, 5}, {5, 5}, AngleUnit::kDegrees, 180.0f, {10, 5}, {5, 5}},
      // The closing wall runs from the last vertex back to the first.
      {"closing wall", box, {5, 5}, {5, -5}, AngleUnit::kDegrees, 0.0f, {5, 0}, {5, 5}},
      {"missing", box, {2, 2}, {3, 3}, AngleUnit::kDegrees, -1.0f, {3, 3}, {3, 3}},
      {"one vertex", {5, 5}, {0, 0}, {10, 10}, AngleUnit::kDegrees, -1.0f, {10, 10}, {10, 10}},
      {"no vertices", {}, {0, 0}, {10, 10}, AngleUnit::kDegrees, -1.0f, {10, 10}, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bounce bounce = BounceOffPolygon(c.p1, c.p2, {c.polygon}, c.unit);
    EXPECT_NEAR(bounce.result, c.result, 1e-4f);
    EXPECT_EQ(Text(bounce.hit), Text(c.hit));
    EXPECT_EQ(Text(bounce.end), Text(c.end));
  }
}

}  // namespace
}  // namespace vorlax
