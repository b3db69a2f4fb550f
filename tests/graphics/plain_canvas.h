// A plain RGB565 surface over memory the test owns, with a pitch that may
// be wider than the rows and rows that may run bottom-up, read back through
// its own indexing rather than through Surface::Row.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/surface.h"

namespace vorlax::testing {

class PlainCanvas {
 public:
  // `pitch_pixels` 0 means `width`; padding pixels hold `fill` too.
  PlainCanvas(int width, int height, Rgb565 fill, int pitch_pixels = 0, bool bottom_up = false)
      : width_(width), height_(height), pitch_pixels_(pitch_pixels ? pitch_pixels : width), bottom_up_(bottom_up),
        memory_(static_cast<size_t>(pitch_pixels_ * height), fill) {
    surface.width = width;
    surface.height = height;
    surface.storage = SurfaceStorage::kBorrowed;
    uint8_t* first = reinterpret_cast<uint8_t*>(memory_.data());
    if (bottom_up) {
      surface.pixels = first + static_cast<size_t>((height - 1) * pitch_pixels_) * 2;
      surface.pitch = -pitch_pixels_ * 2;
    } else {
      surface.pixels = first;
      surface.pitch = pitch_pixels_ * 2;
    }
  }
  PlainCanvas(const PlainCanvas&) = delete;
  PlainCanvas& operator=(const PlainCanvas&) = delete;

  Rgb565 At(int x, int y) const { return memory_[Index(x, y)]; }
  void Set(int x, int y, Rgb565 colour) { memory_[Index(x, y)] = colour; }
  // Every pixel, row 0 first, padding excluded.
  std::vector<Rgb565> Pixels() const {
    std::vector<Rgb565> pixels;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  }
  // The padding pixels to the right of every row.
  std::vector<Rgb565> Padding() const {
    std::vector<Rgb565> pixels;
    for (int y = 0; y < height_; ++y) {
      for (int x = width_; x < pitch_pixels_; ++x) pixels.push_back(memory_[Index(x, y)]);
    }
    return pixels;
  }

  Surface surface;

 private:
  size_t Index(int x, int y) const {
    int row = bottom_up_ ? height_ - 1 - y : y;
    return static_cast<size_t>(row * pitch_pixels_ + x);
  }

  int width_, height_, pitch_pixels_;
  bool bottom_up_;
  std::vector<Rgb565> memory_;
};

}  // namespace vorlax::testing
