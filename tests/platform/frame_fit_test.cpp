// Placing the frame in a larger (or smaller) window, and finding the game
// pixel under the pointer. Expected rectangles worked out by hand.
#include <gtest/gtest.h>

#include "platform/frame_fit.h"

namespace vorlax::platform {
namespace {

constexpr DisplayOptions kInteger{ScaleMode::kInteger, false};
constexpr DisplayOptions kStretch{ScaleMode::kStretch, false};

TEST(FitFrame, PlacesTheFrame) {
  struct Case {
    ScreenSize game, drawable;
    DisplayOptions options;
    FrameRect expected;
  };
  const Case cases[] = {
      // 1920/640 = 3, 1080/480 = 2: factor 2, centred.
      {{640, 480}, {1920, 1080}, kInteger, {320, 60, 1280, 960}},
      // Full height; 1080 * 640 / 480 = 1440 wide.
      {{640, 480}, {1920, 1080}, kStretch, {240, 0, 1440, 1080}},
      {{640, 480}, {640, 480}, kInteger, {0, 0, 640, 480}},
      {{640, 480}, {640, 480}, kStretch, {0, 0, 640, 480}},
      // Room for factor 1 only.
      {{640, 480}, {1000, 500}, kInteger, {180, 10, 640, 480}},
      // Smaller than the game: shrunk to the width, 320 * 480 / 640 = 240 high.
      {{640, 480}, {320, 300}, kInteger, {0, 30, 320, 240}},
      {{640, 480}, {320, 300}, kStretch, {0, 30, 320, 240}},
      // A wide window: 600 * 640 / 480 = 800 wide.
      {{640, 480}, {2000, 600}, kStretch, {600, 0, 800, 600}},
      // A tall one: 1280 * 200 / 320 = 800 high.
      {{320, 200}, {1280, 1024}, kStretch, {0, 112, 1280, 800}},
      {{320, 200}, {1280, 1024}, kInteger, {0, 112, 1280, 800}},
      // Factor 4 by width, 5 by height: 4.
      {{320, 200}, {1300, 1024}, kInteger, {10, 112, 1280, 800}},
      // A high-DPI drawable of 2560 x 1440: factor 3.
      {{640, 480}, {2560, 1440}, kInteger, {320, 0, 1920, 1440}},
      // Smoothing does not move the frame.
      {{640, 480}, {1920, 1080}, {ScaleMode::kInteger, true}, {320, 60, 1280, 960}},
      {{640, 480}, {0, 0}, kInteger, {0, 0, 0, 0}},
      {{0, 0}, {640, 480}, kStretch, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FrameRect r = FitFrame(c.game, c.drawable, c.options);
    EXPECT_EQ(r, c.expected) << c.game.width << "x" << c.game.height << " in " << c.drawable.width << "x"
                             << c.drawable.height << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

TEST(WindowToGame, UndoesScalingAndPlacement) {
  struct Case {
    ScreenPoint point;
    ScreenSize window, drawable;
    FrameRect placed;
    ScreenSize game;
    ScreenPoint expected;
  };
  const ScreenSize full_hd{1920, 1080};
  const FrameRect twice{320, 60, 1280, 960};
  const ScreenSize vga{640, 480};
  // Logical 1280 x 720 drawn on 2560 x 1440 real pixels, frame at factor 3.
  const ScreenSize hidpi_window{1280, 720}, hidpi_drawable{2560, 1440};
  const FrameRect thrice{320, 0, 1920, 1440};
  const Case cases[] = {
      {{320, 60}, full_hd, full_hd, twice, vga, {0, 0}},
      {{1599, 1019}, full_hd, full_hd, twice, vga, {639, 479}},
      {{960, 540}, full_hd, full_hd, twice, vga, {320, 240}},
      // Outside the frame: beyond 0..size, rounded down, never towards 0.
      {{319, 59}, full_hd, full_hd, twice, vga, {-1, -1}},
      {{0, 0}, full_hd, full_hd, twice, vga, {-160, -30}},
      {{1920, 1080}, full_hd, full_hd, twice, vga, {800, 510}},
      // (640, 360) is real pixel (1280, 720): (1280 - 320) / 3 = 320, 720 / 3 = 240.
      {{640, 360}, hidpi_window, hidpi_drawable, thrice, vga, {320, 240}},
      {{160, 0}, hidpi_window, hidpi_drawable, thrice, vga, {0, 0}},
      // (1119, 719) is (2238, 1438): 1918 / 3 = 639.3, 1438 / 3 = 479.3.
      {{1119, 719}, hidpi_window, hidpi_drawable, thrice, vga, {639, 479}},
      // Shrunk to half: one window pixel is two game pixels.
      {{10, 30}, {320, 300}, {320, 300}, {0, 30, 320, 240}, vga, {20, 0}},
      {{10, 29}, {320, 300}, {320, 300}, {0, 30, 320, 240}, vga, {20, -2}},
  };
  for (const Case& c : cases) {
    ScreenPoint p = WindowToGame(c.point, c.window, c.drawable, c.placed, c.game);
    EXPECT_EQ(p.x, c.expected.x) << c.point.x << "," << c.point.y;
    EXPECT_EQ(p.y, c.expected.y) << c.point.x << "," << c.point.y;
  }
}

TEST(GameToDrawable, ScalesAnAreaLikeTheFrame) {
  // The load indicator's square at (10, 10), 10 x 10.
  const FrameRect square{10, 10, 10, 10};
  EXPECT_EQ(GameToDrawable(square, {320, 60, 1280, 960}, {640, 480}), (FrameRect{340, 80, 20, 20}));
  EXPECT_EQ(GameToDrawable(square, {0, 0, 640, 480}, {640, 480}), square);
  EXPECT_EQ(GameToDrawable(square, {0, 30, 320, 240}, {640, 480}), (FrameRect{5, 35, 5, 5}));
  EXPECT_EQ(GameToDrawable(square, {240, 0, 1440, 1080}, {640, 480}), (FrameRect{262, 22, 23, 23}));
}

}  // namespace
}  // namespace vorlax::platform
