#include "graphics/tile_layer.h"

#include <algorithm>

#include "graphics/blit.h"
#include "graphics/truncate.h"

namespace vorlax {
namespace {

// The cells of one axis that reach a target of `extent` pixels when the
// layer's first cell starts at `offset`: [first, last], empty when first > last.
struct Span {
  int64_t first;
  int64_t last;
};

Span VisibleCells(int64_t offset, int64_t extent, int32_t tile, int32_t count) {
  // Integer division truncates toward zero, so a tile cut by the target's
  // left (top) edge is still visited.
  int64_t first = std::max<int64_t>(0, -(offset / tile));
  int64_t reach = (extent - offset) / tile;
  if (first >= count || reach < 0) return Span{0, -1};
  return Span{first, std::min<int64_t>(reach, count - 1)};
}

}  // namespace

TileLayer::TileLayer(int32_t columns, int32_t rows, int32_t tile_width, int32_t tile_height,
                     bool is_attribute_layer, const std::vector<int32_t>& ids, TilePictures& pictures)
    : columns_(columns),
      rows_(rows),
      tile_width_(tile_width),
      tile_height_(tile_height),
      is_attribute_layer_(is_attribute_layer),
      pictures_(pictures) {
  cells_.reserve(ids.size());
  for (int32_t id : ids) cells_.push_back(TileCell{id, TileCell::kUnresolved});
}

void TileLayer::Draw(Surface& target) {
  if (hidden || columns_ <= 0 || rows_ <= 0 || tile_width_ <= 0 || tile_height_ <= 0) return;
  int64_t ox = TruncateToInt(x);
  int64_t oy = TruncateToInt(y);
  if (parent) {
    ox += TruncateToInt(parent->x);
    oy += TruncateToInt(parent->y);
  }
  const Span across = VisibleCells(ox, target.width, tile_width_, columns_);
  const Span down = VisibleCells(oy, target.height, tile_height_, rows_);
  if (across.first > across.last || down.first > down.last) return;

  const BlitParams normal{};
  for (int64_t row = down.first; row <= down.last; ++row) {
    TileCell* cells = &cells_[static_cast<size_t>(row * columns_)];
    const auto top = static_cast<int32_t>(oy + row * tile_height_);
    for (int64_t column = across.first; column <= across.last; ++column) {
      TileCell& cell = cells[column];
      if (cell.asset == 0) continue;
      if (cell.picture == TileCell::kUnresolved) cell.picture = pictures_.Resolve(cell.asset);
      if (cell.picture < 0) continue;
      const Surface& picture = pictures_.Picture(cell.picture);
      if (!picture.IsPacked()) continue;
      BlitPacked(target, static_cast<int32_t>(ox + column * tile_width_), top, nullptr, picture, normal);
    }
  }
}

void TileLayer::ReleasePictures() {
  for (TileCell& cell : cells_) {
    if (cell.picture >= 0) pictures_.Release(cell.picture);
    if (cell.picture != TileCell::kUnresolved) cell.picture = TileCell::kUnresolved;
  }
}

}  // namespace vorlax
