/*
 * Sizes the zero-filled value vector from column and row counts that round partial cells up.
 */
#include "graphics/tile_grid.h"

namespace vorlax {
namespace {

// This is ceiling division: a 100-pixel map with 16-pixel cells gives 6 + 1 = 7 cells.
int32_t CellsAcross(int32_t pixels, int32_t cell) { return pixels / cell + (pixels % cell != 0 ? 1 : 0); }

}  // namespace

TileGrid::TileGrid(int32_t cell_width, int32_t cell_height, int32_t map_width, int32_t map_height)
    : cell_width_(cell_width),
      cell_height_(cell_height),
      map_width_(map_width),
      map_height_(map_height),
      columns_(CellsAcross(map_width, cell_width)),
      rows_(CellsAcross(map_height, cell_height)),
      values_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0) {}

int64_t TileGrid::CellCount(int32_t cell_width, int32_t cell_height, int32_t map_width, int32_t map_height) {
  // The product is taken in 64 bits, so a huge map's count does not wrap before the caller
  // compares it.
  return int64_t{CellsAcross(map_width, cell_width)} * CellsAcross(map_height, cell_height);
}

}  // namespace vorlax
