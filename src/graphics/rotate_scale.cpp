// The rotation and scaling filter: an inverse mapping in 13-bit fixed point
// with a four-tap filter weighted towards the sample's top-left pixel.
#include "graphics/rotate_scale.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "graphics/picture_limits.h"

namespace vorlax {
namespace {

constexpr double kOne = 8192.0;  // 1.0 in 13-bit fixed point
constexpr int kFixedBits = 13;
// Scales below this are taken as this, so that 8192 / scale stays within 2^18.
constexpr double kSmallestScale = 1.0 / 32.0;
constexpr double kRadiansPerDegree = 0.017453292;

// p00's colour with alpha 0 stands in for a transparent neighbour, so that
// no foreign colour bleeds into the picture's edges.
Argb8888 Neighbour(Argb8888 pixel, Argb8888 p00) { return (pixel >> 24) == 0 ? (p00 & 0x00FFFFFF) : pixel; }

Argb8888 Filter(Argb8888 p00, Argb8888 p10, Argb8888 p01, Argb8888 p11, uint32_t fx, uint32_t fy) {
  p10 = Neighbour(p10, p00);
  p01 = Neighbour(p01, p00);
  p11 = Neighbour(p11, p00);
  // The weights sum to 128; at whole-pixel positions p00 still takes only
  // half, p10 and p01 a quarter each.
  uint32_t w00 = 64 - fx - fy;
  uint32_t w10 = 32 + fx - fy;
  uint32_t w01 = 32 - fx + fy;
  uint32_t w11 = fx + fy;
  Argb8888 result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t sum = w00 * ((p00 >> shift) & 0xFF) + w10 * ((p10 >> shift) & 0xFF) + w01 * ((p01 >> shift) & 0xFF) +
                   w11 * ((p11 >> shift) & 0xFF);
    result |= (sum >> 7) << shift;
  }
  return result;
}

}  // namespace

std::optional<Picture32> RotateScale(const Picture32& source, float angle, float scale) {
  if (!std::isfinite(scale) || !(scale > 0.0f) || !std::isfinite(angle)) return std::nullopt;
  const int64_t w = source.width;
  const int64_t h = source.height;
  if (w < 0 || h < 0 || source.pixels.size() < static_cast<size_t>(w * h)) return std::nullopt;

  double s = scale;
  double out_width = 0;
  double out_height = 0;
  if (angle == 0.0f) {
    out_width = std::trunc(s * static_cast<double>(w)) + 1;
    out_height = std::trunc(s * static_cast<double>(h)) + 1;
  } else {
    // A square that holds the picture at any angle.
    out_width = out_height = std::trunc(s * std::sqrt(static_cast<double>(w * w + h * h)) + 1);
  }
  if (out_width > 65535 || out_height > 65535 || out_width * out_height > static_cast<double>(kMaxPicturePixels)) {
    return std::nullopt;
  }
  Picture32 out;
  out.width = static_cast<int32_t>(out_width);
  out.height = static_cast<int32_t>(out_height);
  try {
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }

  const int64_t src_cx = w / 2;
  const int64_t src_cy = h / 2;
  const int64_t dst_cx = out.width / 2;
  const int64_t dst_cy = out.height / 2;
  s = std::max(s, kSmallestScale);
  double radians = static_cast<double>(angle) * kRadiansPerDegree;
  double cosine = std::cos(radians);
  double sine = std::sin(radians);
  // Inverse steps: one destination pixel moves the sample by these.
  const int64_t cx = static_cast<int64_t>(cosine / s * kOne);
  const int64_t sx = static_cast<int64_t>(sine / s * kOne);

  // The rectangle worth filling: the forward-transformed source corners,
  // one pixel wider on each side.
  const int64_t forward_cos = static_cast<int64_t>(s * cosine * 8192.2);
  const int64_t forward_sin = static_cast<int64_t>(s * sine * kOne);
  int64_t min_x = INT64_MAX;
  int64_t max_x = INT64_MIN;
  int64_t min_y = INT64_MAX;
  int64_t max_y = INT64_MIN;
  for (int64_t ox : {-src_cx, w - src_cx}) {
    for (int64_t oy : {-src_cy, h - src_cy}) {
      int64_t x = (forward_cos * ox - forward_sin * oy) >> kFixedBits;
      int64_t y = (forward_sin * ox + forward_cos * oy) >> kFixedBits;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  const int64_t left = std::clamp<int64_t>(dst_cx + min_x - 1, 0, out.width);
  const int64_t right = std::clamp<int64_t>(dst_cx + max_x + 1, 0, out.width);
  const int64_t top = std::clamp<int64_t>(dst_cy + min_y - 1, 0, out.height);
  const int64_t bottom = std::clamp<int64_t>(dst_cy + max_y + 1, 0, out.height);

  const Argb8888* in = source.pixels.data();
  for (int64_t y = top; y < bottom; ++y) {
    const int64_t dy = y - dst_cy;
    int64_t u = src_cx * 8192 + (left - dst_cx) * cx + dy * sx;
    int64_t v = src_cy * 8192 - (left - dst_cx) * sx + dy * cx;
    Argb8888* row = out.pixels.data() + y * out.width;
    for (int64_t x = left; x < right; ++x, u += cx, v -= sx) {
      const int64_t i = u >> kFixedBits;
      const int64_t j = v >> kFixedBits;
      // The filter reads one pixel right and one below: both must exist.
      if (i < 0 || i + 1 > w - 1 || j < 0 || j + 1 > h - 1) continue;
      const Argb8888* p = in + j * w + i;
      row[x] = Filter(p[0], p[1], p[w], p[w + 1], static_cast<uint32_t>((u >> 8) & 31),
                      static_cast<uint32_t>((v >> 8) & 31));
    }
  }
  return out;
}

}  // namespace vorlax
