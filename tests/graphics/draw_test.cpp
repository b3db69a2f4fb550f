/*
 * Tests the plain-surface primitives: Plot, FillSurface, SetDrawColour with DrawHLine and
 * DrawVLine, DrawLine, DrawEllipse and CopySurface. Each test draws on a PlainCanvas filled with
 * kBackground and compares the set of changed pixels, collected by Drawn, with an expected set.
 * Colours are passed as 24-bit RGB and checked in their 565 form. Long lines are compared with
 * WalkedLine, a 64-bit model of the same Bresenham walk that keeps only the on-surface points. Row
 * padding must stay untouched, and a Surface without pixels must leave every call without effect.
 */
#include "graphics/draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "graphics/pixel_format.h"
#include "graphics/plain_canvas.h"

namespace vorlax {
namespace {

using testing::PlainCanvas;
using Points = std::set<std::pair<int, int>>;

constexpr Rgb565 kBackground = 0x5555;
// The ink must differ from kBackground, or plotted pixels would not show in Drawn.
constexpr uint32_t kInk = 0xFFFFFF;  // 0xFFFF

// The pixels that differ from the background.
Points Drawn(const PlainCanvas& canvas, int width, int height) {
  // An ordered set, so comparisons ignore drawing order and pixels drawn twice.
  Points drawn;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (canvas.At(x, y) != kBackground) drawn.insert({x, y});
    }
  }
  return drawn;
}

// Moves points given round the origin to where an ellipse is centred.
Points Shifted(const Points& points, int dx, int dy) {
  Points shifted;
  for (auto [x, y] : points) shifted.insert({x + dx, y + dy});
  return shifted;
}

// For the clipped case, dx2 = 12, dy2 = 4, and e starts at −2. The walk passes (−2, −1) and (−1,
// −1) off the surface, steps y at x = 0 with e = 2, and steps again at x = 3, giving the five
// points listed.
TEST(DrawLine, FollowsTheBresenhamWalk) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    Points expected;
  };
  // Walked by hand: e starts at dy2 − dx2/2 (or dx2 − dy2/2) and the minor
  // coordinate steps when e ≥ 0 before the step.
  const Case cases[] = {
      {"one point", 5, 5, 5, 5, {{5, 5}}},
      {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"shallow, e = 0 steps at x = 2", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {"backwards, e = 0 steps at x = 2 again", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {"steep", 0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {"steep backwards", 1, 4, 0, 0, {{1, 4}, {1, 3}, {0, 2}, {0, 1}, {0, 0}}},
      {"diagonal up", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {"horizontal", 5, 1, 2, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {"vertical", 7, 6, 7, 3, {{7, 3}, {7, 4}, {7, 5}, {7, 6}}},
      // Off the left and top edges: only the pixels on the surface.
      {"clipped shallow", -2, -1, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
  };
  for (const Case& c : cases) {
    PlainCanvas canvas(10, 8, kBackground);
    DrawLine(canvas.surface, c.x0, c.y0, c.x1, c.y1, kInk);
    EXPECT_EQ(Drawn(canvas, 10, 8), c.expected) << c.name;
    // Drawn only shows which pixels changed; this also checks that each one holds white's 565
    // form.
    for (auto [x, y] : c.expected) EXPECT_EQ(canvas.At(x, y), 0xFFFF) << c.name;
  }
}

// The plain walk over every step, to compare long lines against.
Points WalkedLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width, int height) {
  Points points;
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < width && y >= 0 && y < height) points.insert({int(x), int(y)});
  };
  int64_t dx2 = 2 * (x1 > x0 ? x1 - x0 : x0 - x1), dy2 = 2 * (y1 > y0 ? y1 - y0 : y0 - y1);
  int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int64_t x = x0, y = y0;
  plot(x, y);
  if (dy2 < dx2) {
    int64_t e = dy2 - dx2 / 2;
    while (x != x1) {
      x += sx;
      if (e >= 0) {
        y += sy;
        e -= dx2;
      }
      e += dy2;
      plot(x, y);
    }
  } else {
    // When dx = dy this branch is taken, and e ≥ 0 holds before each step, so a diagonal moves x
    // and y together every time.
    int64_t e = dx2 - dy2 / 2;
    while (y != y1) {
      if (e >= 0) {
        x += sx;
        e -= dy2;
      }
      e += dx2;
      y += sy;
      plot(x, y);
    }
  }
  return points;
}

// Each line runs for hundreds of thousands of steps but must match the model's pixels exactly on
// the 16 by 12 surface. EXPECT_FALSE makes sure each case crosses the surface at all.
TEST(DrawLine, LongLinesCrossingTheSurfaceKeepTheWalksPixels) {
  struct Case {
    int x0, y0, x1, y1;
  };
  const Case cases[] = {
      {-100000, -33333, 100000, 33340},  {100000, 33340, -100000, -33333}, {-7, 300001, 9, -299990},
      {250000, -1, -250000, 5},          {-99999, 99999, 99999, -99990},   {3, -200000, 4, 200000},
      {-123457, 41160, 200000, -66669},  {-70000, 10, 70000, 11},          {16, -50001, -1, 50003},
  };
  constexpr int kWidth = 16, kHeight = 12;
  for (const Case& c : cases) {
    PlainCanvas canvas(kWidth, kHeight, kBackground);
    DrawLine(canvas.surface, c.x0, c.y0, c.x1, c.y1, kInk);
    const Points expected = WalkedLine(c.x0, c.y0, c.x1, c.y1, kWidth, kHeight);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Drawn(canvas, kWidth, kHeight), expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

// Ends at the int limits: 2^32 − 1 steps, of which the surface sees a few.
TEST(DrawLine, ExtremeEndsDrawOnlyWhatCrossesTheSurface) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    Points expected;
  };
  Points row_one, diagonal;
  for (int x = 0; x < 8; ++x) row_one.insert({x, 1});
  for (int i = 0; i < 4; ++i) diagonal.insert({i, i});
  // From (INT_MIN, INT_MAX) to (INT_MAX, INT_MIN) is an exact diagonal with x + y = −1 at every
  // point, so no point has both coordinates at 0 or above. The INT_MIN to INT_MAX diagonal keeps x
  // = y and crosses at (0, 0) through (3, 3).
  const Case cases[] = {
      // With dx = 2^32 − 1 and dy = 1, y steps after 2^31 steps, at x = 0.
      {"rising at x = 0", INT_MIN, 0, INT_MAX, 1, row_one},
      // From the other end y steps back at x = −1.
      {"falling at x = -1", INT_MAX, 1, INT_MIN, 0, row_one},
      {"horizontal", INT_MIN, 1, INT_MAX, 1, row_one},
      {"diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal},
      {"vertical", 2, INT_MAX, 2, INT_MIN, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
      {"missing the surface", INT_MIN, INT_MAX, INT_MAX, INT_MIN, {}},
  };
  for (const Case& c : cases) {
    PlainCanvas canvas(8, 4, kBackground);
    DrawLine(canvas.surface, c.x0, c.y0, c.x1, c.y1, kInk);
    EXPECT_EQ(Drawn(canvas, 8, 4), c.expected) << c.name;
  }
}

TEST(DrawEllipse, DrawsTheSegmentsBetweenRoundedPoints) {
  struct Case {
    const char* name;
    int rx, ry;
    Points expected;  // around the centre
  };
  const Case cases[] = {
      // n = trunc((π(7.5 − √6) + 0.5) × 2/3) = 10; points every 36° at
      // (±3, 0), (±2, ±1), (±1, ±2), joined by diagonals and the top and
      // bottom rows.
      {"3 by 2",
       3,
       2,
       {{3, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 2}, {-2, 1}, {-3, 0}, {-2, -1}, {-1, -2}, {0, -2}, {1, -2}, {2, -1}}},
      // n = trunc((π(9 − √5) + 0.5) × 1/5) = 4: (1, 0), (0, 5), (−1, 0),
      // (0, −5), each pair joined by a steep line.
      {"1 by 5",
       1,
       5,
       {{1, 0}, {1, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}, {-1, 2}, {-1, 1}, {-1, 0}, {-1, -1}, {-1, -2},
        {0, -3}, {0, -4}, {0, -5}, {1, -2}, {1, -1}}},
      {"radius x 0 and y 0", 0, 0, {{0, 0}}},
      {"radius y 0", 10, 0, {{0, 0}}},
      {"negative radius y 0", -4, 0, {{0, 0}}},
      {"radius x 0: a vertical line", 0, 3, {{0, -3}, {0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"radius x 0, negative y", 0, -2, {{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}}},
      // The segment count is negative or not a number.
      {"both radii negative", -3, -2, {}},
      {"radii of opposite signs", 3, -2, {}},
  };
  // Centring at (6, 6) on a 13 by 13 canvas leaves room for radii up to 6 on every side.
  for (const Case& c : cases) {
    PlainCanvas canvas(13, 13, kBackground);
    DrawEllipse(canvas.surface, 6, 6, c.rx, c.ry, kInk);
    EXPECT_EQ(Drawn(canvas, 13, 13), Shifted(c.expected, 6, 6)) << c.name;
  }
}

// With radius y 0, only the centre is drawn even though radius x is 10. With radius x 0, the
// result is the full column of 2·10 + 1 = 21 pixels, which is checked by count too.
TEST(DrawEllipse, RadiusZeroAndTen) {
  PlainCanvas point(5, 25, kBackground);
  DrawEllipse(point.surface, 2, 12, 10, 0, kInk);
  EXPECT_EQ(Drawn(point, 5, 25), (Points{{2, 12}}));

  PlainCanvas line(5, 25, kBackground);
  DrawEllipse(line.surface, 2, 12, 0, 10, kInk);
  Points column;
  for (int y = 2; y <= 22; ++y) column.insert({2, y});
  EXPECT_EQ(Drawn(line, 5, 25), column);
  EXPECT_EQ(column.size(), 21u);
}

TEST(DrawEllipse, IsClippedAtTheEdgesAndSafeFarAway) {
  // The 3 by 2 ellipse centred on the corner: its points with x, y ≥ 0.
  PlainCanvas corner(6, 6, kBackground);
  DrawEllipse(corner.surface, 0, 0, 3, 2, kInk);
  EXPECT_EQ(Drawn(corner, 6, 6), (Points{{3, 0}, {2, 1}, {1, 2}, {0, 2}}));

  // The first two ellipses here lie wholly off the 6 by 6 surface, so the third one's column is
  // all that may appear.
  PlainCanvas far(6, 6, kBackground);
  DrawEllipse(far.surface, INT_MAX, INT_MIN, INT_MAX, INT_MAX, kInk);
  DrawEllipse(far.surface, INT_MIN, 3, 1000, 5, kInk);
  DrawEllipse(far.surface, 0, INT_MAX, 0, INT_MAX, kInk);  // a line from y = 0 to 2^32 − 2
  Points column;
  for (int y = 0; y < 6; ++y) column.insert({0, y});
  EXPECT_EQ(Drawn(far, 6, 6), column);

  // A circle of radius 2^31 − 1 round the corner passes far outside.
  PlainCanvas huge(6, 6, kBackground);
  DrawEllipse(huge.surface, 0, 0, INT_MAX, INT_MAX, kInk);
  EXPECT_EQ(Drawn(huge, 6, 6), Points{});
}

// Points on every side, including the int limits, must be ignored. The canvas is bottom-up with
// two padding pixels per row, and those must stay background.
TEST(Plot, WritesOnlyInsideTheSurface) {
  PlainCanvas canvas(4, 3, kBackground, 6, true);
  const std::pair<int, int> outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MIN}, {INT_MAX, 1}};
  for (auto [x, y] : outside) Plot(canvas.surface, x, y, kInk);
  Plot(canvas.surface, 3, 2, 0x808080);
  Plot(canvas.surface, 0, 0, 0xFF0000);
  EXPECT_EQ(Drawn(canvas, 4, 3), (Points{{0, 0}, {3, 2}}));
  EXPECT_EQ(canvas.At(3, 2), 0x8410);
  EXPECT_EQ(canvas.At(0, 0), 0xF800);
  for (Rgb565 pad : canvas.Padding()) EXPECT_EQ(pad, kBackground);
}

// A pitch of 7 leaves two padding pixels on each of the three rows: these are the six that must
// stay background.
TEST(FillSurface, FillsEveryRowButNotThePadding) {
  for (bool bottom_up : {false, true}) {
    PlainCanvas canvas(5, 3, kBackground, 7, bottom_up);
    FillSurface(canvas.surface, 0x808080);
    EXPECT_EQ(canvas.Pixels(), std::vector<Rgb565>(15, 0x8410));
    EXPECT_EQ(canvas.Padding(), std::vector<Rgb565>(6, kBackground));
  }
}

// A default Surface is enough here, because the colour is only stored, not drawn.
TEST(SetDrawColour, KeepsBothForms) {
  Surface surface;
  SetDrawColour(surface, 0x00FF00);
  EXPECT_EQ(surface.colour_rgb, 0x00FF00u);
  EXPECT_EQ(surface.colour, 0x07E0);
}

// These lines take their colour from SetDrawColour rather than a parameter. Their ends may come in
// either order and reach the int limits, and lines wholly off the surface draw nothing.
TEST(DrawHLineAndVLine, DrawInTheCurrentColourInEitherOrderClipped) {
  struct Case {
    const char* name;
    bool horizontal;
    int a, b, at;  // from a to b, on row or column `at`
    Points expected;
  };
  const Case cases[] = {
      {"h", true, 1, 3, 2, {{1, 2}, {2, 2}, {3, 2}}},
      {"h reversed", true, 3, 1, 0, {{1, 0}, {2, 0}, {3, 0}}},
      {"h one pixel", true, 4, 4, 1, {{4, 1}}},
      {"h clipped", true, -5, 1, 3, {{0, 3}, {1, 3}}},
      {"h across", true, INT_MAX, INT_MIN, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {"h above", true, 0, 5, -1, {}},
      {"h below", true, 0, 5, 4, {}},
      {"h right of", true, 6, 9, 0, {}},
      {"v", false, 1, 2, 5, {{5, 1}, {5, 2}}},
      {"v reversed and clipped", false, 9, 2, 0, {{0, 2}, {0, 3}}},
      {"v across", false, INT_MIN, INT_MAX, 3, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
      {"v left of", false, 0, 3, -1, {}},
      {"v right of", false, 0, 3, 6, {}},
      {"v above", false, -9, -1, 2, {}},
  };
  for (const Case& c : cases) {
    PlainCanvas canvas(6, 4, kBackground, 8);
    SetDrawColour(canvas.surface, 0xFF0000);
    if (c.horizontal) {
      DrawHLine(canvas.surface, c.a, c.at, c.b);
    } else {
      DrawVLine(canvas.surface, c.at, c.a, c.b);
    }
    EXPECT_EQ(Drawn(canvas, 6, 4), c.expected) << c.name;
    for (auto [x, y] : c.expected) EXPECT_EQ(canvas.At(x, y), 0xF800) << c.name;
    for (Rgb565 pad : canvas.Padding()) EXPECT_EQ(pad, kBackground) << c.name;
  }
}

// Copies from the second argument into the first over the shared width and height. A 4 by 3 source
// into 6 by 2 fills four columns of two rows, and into 2 by 4 it fills two columns of three rows;
// the rest stays background. Differing pitches and a bottom-up source exercise row addressing.
TEST(CopySurface, CopiesTheCommonPartRowByRow) {
  PlainCanvas source(4, 3, 0, 5, true);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) source.Set(x, y, static_cast<Rgb565>(0x100 * (y + 1) + x));
  }
  PlainCanvas wide(6, 2, kBackground, 7);
  CopySurface(wide.surface, source.surface);
  EXPECT_EQ(wide.Pixels(), (std::vector<Rgb565>{0x100, 0x101, 0x102, 0x103, kBackground, kBackground,  //
                                                 0x200, 0x201, 0x202, 0x203, kBackground, kBackground}));
  EXPECT_EQ(wide.Padding(), std::vector<Rgb565>(2, kBackground));

  PlainCanvas narrow(2, 4, kBackground);
  CopySurface(narrow.surface, source.surface);
  EXPECT_EQ(narrow.Pixels(), (std::vector<Rgb565>{0x100, 0x101, 0x200, 0x201, 0x300, 0x301, kBackground, kBackground}));
}

// Every primitive, and CopySurface in both directions, must leave the canvas unchanged and the
// empty surface's null pixel pointer as it was.
TEST(Primitives, LeaveSurfacesWithoutPixelsAlone) {
  Surface empty;  // no pixels: nothing may be written anywhere
  SetDrawColour(empty, 0xFFFFFF);
  FillSurface(empty, kInk);
  Plot(empty, 0, 0, kInk);
  DrawLine(empty, 0, 0, 5, 5, kInk);
  DrawHLine(empty, 0, 0, 5);
  DrawVLine(empty, 0, 0, 5);
  DrawEllipse(empty, 3, 3, 2, 2, kInk);
  PlainCanvas canvas(2, 2, kBackground);
  CopySurface(canvas.surface, empty);
  CopySurface(empty, canvas.surface);
  EXPECT_EQ(canvas.Pixels(), std::vector<Rgb565>(4, kBackground));
  EXPECT_EQ(empty.pixels, nullptr);
}

}  // namespace
}  // namespace vorlax
