#include "graphics/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "graphics/pixel_format.h"

namespace vorlax {
namespace {

bool Drawable(const Surface& surface) {
  return surface.IsPlain() && surface.pixels != nullptr && surface.width > 0 && surface.height > 0;
}

// Coordinates are 64-bit here: an ellipse's points can lie past the int range.
void PlotChecked(Surface& surface, int64_t x, int64_t y, Rgb565 colour) {
  if (x >= 0 && x < surface.width && y >= 0 && y < surface.height) {
    surface.Row(static_cast<int32_t>(y))[x] = colour;
  }
}

// q = (a·b + c) / d and r = (a·b + c) % d, d > 0, for values well below 2^62
// whose product may not fit in 64 bits: long multiplication keeping the
// quotient and remainder (no 128-bit type on every compiler we build with).
void MulAddDivMod(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t& q, uint64_t& r) {
  const uint64_t a_quotient = a / d, a_remainder = a % d;
  q = 0;
  r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    q <<= 1;
    r <<= 1;
    if (r >= d) {
      r -= d;
      ++q;
    }
    if ((b >> bit) & 1) {
      q += a_quotient;
      r += a_remainder;
      if (r >= d) {
        r -= d;
        ++q;
      }
    }
  }
  q += c / d;
  r += c % d;
  if (r >= d) {
    r -= d;
    ++q;
  }
}

// Bresenham's walk along the major axis, started at the first step whose
// major coordinate lies on the surface, so a line of four billion pixels
// costs no more than one across the surface. The minor coordinate after i
// steps of the walk is floor((2·minor·i + major) / (2·major)) steps from its
// start (the error term's invariant), so starting part-way draws exactly the
// pixels of the whole walk.
void Line(Surface& surface, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Rgb565 colour) {
  const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const int64_t sx = x1 >= x0 ? 1 : -1;
  const int64_t sy = y1 >= y0 ? 1 : -1;
  if (dx == 0 && dy == 0) {
    PlotChecked(surface, x0, y0, colour);
    return;
  }
  // Walk in (major, minor) terms; `x_major` says which axis is which.
  const bool x_major = dy < dx;
  const int64_t major = x_major ? dx : dy;
  const int64_t minor = x_major ? dy : dx;
  const int64_t major_start = x_major ? x0 : y0;
  const int64_t minor_start = x_major ? y0 : x0;
  const int64_t major_step = x_major ? sx : sy;
  const int64_t minor_step = x_major ? sy : sx;
  const int64_t major_size = x_major ? surface.width : surface.height;

  // Steps 0..major whose major coordinate is in 0..major_size-1.
  int64_t first, last;
  if (major_step > 0) {
    first = std::max<int64_t>(0, -major_start);
    last = std::min(major, major_size - 1 - major_start);
  } else {
    first = std::max<int64_t>(0, major_start - (major_size - 1));
    last = std::min(major, major_start);
  }
  if (first > last) return;

  // The walk's state at step `first`: minor steps taken, and the error term,
  // which is e = 2·minor − major + 2·minor·i − 2·major·n.
  uint64_t taken, remainder;
  MulAddDivMod(2 * uint64_t(minor), uint64_t(first), uint64_t(major), 2 * uint64_t(major), taken, remainder);
  const int64_t n = static_cast<int64_t>(taken);
  int64_t e = 2 * minor - 2 * major + static_cast<int64_t>(remainder);
  int64_t a = major_start + major_step * first;
  int64_t b = minor_start + minor_step * n;
  for (int64_t i = first;; ++i) {
    if (x_major) {
      PlotChecked(surface, a, b, colour);
    } else {
      PlotChecked(surface, b, a, colour);
    }
    if (i == last) break;
    // One step of the walk, as in the usual form with the error tested first.
    a += major_step;
    if (e >= 0) {
      b += minor_step;
      e -= 2 * major;
    }
    e += 2 * minor;
  }
}

// Rounds half away from zero.
int64_t RoundAway(double v) { return static_cast<int64_t>(std::round(v)); }

// Ellipses with more segments than this (radii of some hundreds of
// thousands of pixels) are drawn with this many, so that a script's stray
// value cannot stall a frame for seconds.
constexpr double kMaxEllipseSegments = 1 << 21;

}  // namespace

void FillSurface(Surface& surface, uint32_t rgb) {
  if (!Drawable(surface)) return;
  const Rgb565 colour = RgbTo565(rgb);
  for (int32_t y = 0; y < surface.height; ++y) {
    Rgb565* row = surface.Row(y);
    std::fill(row, row + surface.width, colour);
  }
}

void Plot(Surface& surface, int32_t x, int32_t y, uint32_t rgb) {
  if (!Drawable(surface)) return;
  PlotChecked(surface, x, y, RgbTo565(rgb));
}

void DrawLine(Surface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
  if (!Drawable(surface)) return;
  Line(surface, x0, y0, x1, y1, RgbTo565(rgb));
}

void DrawHLine(Surface& surface, int32_t x0, int32_t y, int32_t x1) {
  if (!Drawable(surface) || y < 0 || y >= surface.height) return;
  int32_t from = std::max(std::min(x0, x1), 0);
  int32_t to = std::min(std::max(x0, x1), surface.width - 1);
  if (from > to) return;
  Rgb565* row = surface.Row(y);
  std::fill(row + from, row + to + 1, surface.colour);
}

void DrawVLine(Surface& surface, int32_t x, int32_t y0, int32_t y1) {
  if (!Drawable(surface) || x < 0 || x >= surface.width) return;
  int32_t from = std::max(std::min(y0, y1), 0);
  int32_t to = std::min(std::max(y0, y1), surface.height - 1);
  for (int32_t y = from; y <= to; ++y) surface.Row(y)[x] = surface.colour;
}

void DrawEllipse(Surface& surface, int32_t centre_x, int32_t centre_y, int32_t radius_x, int32_t radius_y,
                 uint32_t rgb) {
  if (!Drawable(surface)) return;
  const Rgb565 colour = RgbTo565(rgb);
  const int64_t cx = centre_x, cy = centre_y;
  if (radius_x == 0) {
    if (radius_y != 0) {
      Line(surface, cx, cy - radius_y, cx, cy + radius_y, colour);
    } else {
      PlotChecked(surface, cx, cy, colour);
    }
    return;
  }
  if (radius_y == 0) {
    PlotChecked(surface, cx, cy, colour);
    return;
  }
  // Every point lies within the radii of the centre: nothing to do when that
  // box misses the surface.
  const int64_t reach_x = std::abs(int64_t{radius_x}), reach_y = std::abs(int64_t{radius_y});
  if (cx + reach_x < 0 || cx - reach_x >= surface.width || cy + reach_y < 0 || cy - reach_y >= surface.height) {
    return;
  }

  const double rx = radius_x, ry = radius_y;
  const double ratio = std::min(rx, ry) / std::max(rx, ry);
  const double segments =
      std::trunc((std::numbers::pi * (1.5 * (rx + ry) - std::sqrt(rx * ry)) + 0.5) * ratio);
  // Negative radii of opposite signs give NaN here, which draws nothing too.
  if (!(segments >= 1)) return;
  const int64_t n = static_cast<int64_t>(std::min(segments, kMaxEllipseSegments));
  const double step = 2 * std::numbers::pi / static_cast<double>(n);

  double angle = 0;
  int64_t px = cx + RoundAway(rx), py = cy;  // P(0): cos 0 = 1, sin 0 = 0
  for (int64_t i = 0; i < n; ++i) {
    angle += step;
    const int64_t qx = cx + RoundAway(rx * std::cos(angle));
    const int64_t qy = cy + RoundAway(ry * std::sin(angle));
    Line(surface, px, py, qx, qy, colour);
    px = qx;
    py = qy;
  }
}

void SetDrawColour(Surface& surface, uint32_t rgb) {
  surface.colour_rgb = rgb;
  surface.colour = RgbTo565(rgb);
}

void CopySurface(Surface& destination, const Surface& source) {
  if (!Drawable(destination) || !Drawable(source) || &destination == &source) return;
  const int32_t width = std::min(destination.width, source.width);
  const int32_t height = std::min(destination.height, source.height);
  for (int32_t y = 0; y < height; ++y) {
    std::memmove(destination.Row(y), source.Row(y), size_t(width) * 2);
  }
}

}  // namespace vorlax
