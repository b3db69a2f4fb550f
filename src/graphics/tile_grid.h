// The attribute grid of a tile map: one 32-bit value per cell of the
// attribute layer, read and written by map pixel. Scripts keep game state in
// it and the path finder takes every non-zero cell as an obstacle.
#pragma once
#include <cstdint>
#include <vector>

namespace vorlax {

class TileGrid {
 public:
  // Cells of cell_width × cell_height pixels covering a map of map_width ×
  // map_height pixels, all zero. The column and row counts are rounded up,
  // so that every pixel of the map has a cell even when the map is not a
  // whole number of cells. Sizes must be positive (the map checks them).
  TileGrid(int32_t cell_width, int32_t cell_height, int32_t map_width, int32_t map_height);

  // Outside the map, 1 (blocked).
  int32_t Get(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return 1;
    return values_[Index(x, y)];
  }
  // Outside the map, nothing.
  void Set(int32_t x, int32_t y, int32_t value) {
    if (Inside(x, y)) values_[Index(x, y)] = value;
  }

  int32_t cell_width() const { return cell_width_; }
  int32_t cell_height() const { return cell_height_; }
  int32_t map_width() const { return map_width_; }
  int32_t map_height() const { return map_height_; }
  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }

  // Cells needed for a map of this size, for refusing maps too big to hold.
  static int64_t CellCount(int32_t cell_width, int32_t cell_height, int32_t map_width, int32_t map_height);

 private:
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < map_width_ && y < map_height_; }
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y / cell_height_) * static_cast<size_t>(columns_) + static_cast<size_t>(x / cell_width_);
  }

  int32_t cell_width_;
  int32_t cell_height_;
  int32_t map_width_;
  int32_t map_height_;
  int32_t columns_;
  int32_t rows_;
  std::vector<int32_t> values_;
};

}  // namespace vorlax
