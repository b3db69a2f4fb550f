/*
 * Places a game frame inside a drawable area and converts coordinates between the two, using
 * 64-bit integers throughout. FitFrame picks a whole-number scale when asked and one fits;
 * otherwise it uses Stretched's aspect-kept fit, and both centre the result through Centred.
 * WindowToGame and GameToDrawable take FitFrame's rectangle as `placed` to map pointers back to
 * game pixels and game rectangles onto the drawable.
 */
#include "platform/frame_fit.h"

#include <algorithm>

namespace vorlax::platform {
namespace {

// Division rounding toward minus infinity, so that a pointer just left of the
// frame maps to -1 rather than 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // Division truncates toward zero, so when there is a remainder and the signs differ, one is
  // subtracted: -1/4 gives 0, corrected to -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

FrameRect Centred(int64_t width, int64_t height, ScreenSize drawable) {
  FrameRect r;
  r.width = static_cast<int32_t>(width);
  r.height = static_cast<int32_t>(height);
  // An odd leftover pixel goes right or down: drawable 801, width 640 gives x = 80.
  r.x = static_cast<int32_t>((drawable.width - width) / 2);
  r.y = static_cast<int32_t>((drawable.height - height) / 2);
  return r;
}

FrameRect Stretched(ScreenSize game, ScreenSize drawable) {
  const int64_t gw = game.width, gh = game.height, dw = drawable.width, dh = drawable.height;
  // Compare the aspect ratios without division: dw/dh against gw/gh.
  if (dw * gh <= dh * gw) return Centred(dw, std::max<int64_t>(1, dw * gh / gw), drawable);
  return Centred(std::max<int64_t>(1, dh * gw / gh), dh, drawable);
}

}  // namespace

FrameRect FitFrame(ScreenSize game, ScreenSize drawable, const DisplayOptions& options) {
  if (game.width <= 0 || game.height <= 0 || drawable.width <= 0 || drawable.height <= 0) return {};
  if (options.scale == ScaleMode::kInteger) {
    // Example: game 320x200 in 1000x700 gives factor min(3, 3) = 3, so 960x600 at (20, 50); factor
    // 0 falls through to Stretched.
    int64_t factor = std::min(drawable.width / game.width, drawable.height / game.height);
    if (factor >= 1) return Centred(game.width * factor, game.height * factor, drawable);
  }
  return Stretched(game, drawable);
}

ScreenPoint WindowToGame(ScreenPoint point, ScreenSize window, ScreenSize drawable, const FrameRect& placed,
                         ScreenSize game) {
  if (window.width <= 0 || window.height <= 0 || placed.width <= 0 || placed.height <= 0) return point;
  // drawable x = point.x * drawable.width / window.width; then undo the
  // placement: game x = (drawable x - placed.x) * game.width / placed.width.
  // One division keeps it exact.
  auto axis = [](int64_t p, int64_t win, int64_t draw, int64_t offset, int64_t size, int64_t game_size) {
    return static_cast<int32_t>(FloorDiv((p * draw - offset * win) * game_size, win * size));
  };
  return {axis(point.x, window.width, drawable.width, placed.x, placed.width, game.width),
          axis(point.y, window.height, drawable.height, placed.y, placed.height, game.height)};
}

FrameRect GameToDrawable(const FrameRect& area, const FrameRect& placed, ScreenSize game) {
  if (game.width <= 0 || game.height <= 0) return {};
  auto edge = [](int64_t v, int64_t offset, int64_t size, int64_t game_size) {
    // Both edges are floored and the size is x1 - x0, so game rectangles that touch also touch on
    // the drawable, with no gap or overlap.
    return offset + FloorDiv(v * size, game_size);
  };
  int64_t x0 = edge(area.x, placed.x, placed.width, game.width);
  int64_t y0 = edge(area.y, placed.y, placed.height, game.height);
  int64_t x1 = edge(int64_t{area.x} + area.width, placed.x, placed.width, game.width);
  int64_t y1 = edge(int64_t{area.y} + area.height, placed.y, placed.height, game.height);
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
}

}  // namespace vorlax::platform
