#include "graphics/tile_layer.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// Line y of every picture of a run of tiles, side by side from `out`; the
// common tile widths get copies of a fixed size, which the compiler turns
// into plain vector moves.
template <size_t kRowBytes>
void CopyLine(const TileImage* const* images, int32_t count, int32_t y, uint8_t* out, size_t row_bytes) {
  if (kRowBytes) row_bytes = kRowBytes;
  for (int32_t i = 0; i < count; ++i, out += row_bytes) {
    const TileImage* image = images[i];
    if (image) std::memcpy(out, image->opaque_rows + size_t(y) * image->opaque_pitch, row_bytes);
  }
}

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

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

  const bool plain = target.IsPlain() && target.pixels != nullptr && !target.bad;
  // The columns wholly inside the target's width, between the cut ones.
  const int64_t inside_first = ox >= 0 ? 0 : (-ox + tile_width_ - 1) / tile_width_;
  const int64_t inside_last = FloorDivide(int64_t{target.width} - ox, tile_width_) - 1;
  const int64_t left_end = std::min(across.last, inside_first - 1);
  const int64_t right_start = std::max(left_end + 1, inside_last + 1);
  for (int64_t row = down.first; row <= down.last; ++row) {
    const auto top = static_cast<int32_t>(oy + row * tile_height_);
    DrawColumns(target, plain, row, across.first, left_end, ox, top);
    DrawColumns(target, plain, row, std::max(across.first, left_end + 1), std::min(across.last, right_start - 1), ox,
                top);
    DrawColumns(target, plain, row, std::max(across.first, right_start), across.last, ox, top);
  }
}

void TileLayer::DrawColumns(Surface& target, bool plain, int64_t row, int64_t first, int64_t last, int64_t ox,
                            int32_t top) {
  for (; first <= last; first += kChunk)
    DrawChunk(target, plain, row, first, std::min(first + kChunk - 1, last), ox, top);
}

// Columns first..last of one row. When every tile of the run is an opaque
// picture of exactly the tile size wholly inside the target, none overlaps
// another, so the run is copied line by line across the target, as a frame
// copy would; otherwise tile by tile, each with BlitNormal.
void TileLayer::DrawChunk(Surface& target, bool plain, int64_t row, int64_t first, int64_t last, int64_t ox,
                          int32_t top) {
  TileCell* cells = &cells_[static_cast<size_t>(row * columns_)];
  const int32_t count = static_cast<int32_t>(last - first + 1);
  const auto left = static_cast<int32_t>(ox + first * tile_width_);
  bool whole = plain && top >= 0 && top + tile_height_ <= target.height && left >= 0 &&
               left + int64_t{count} * tile_width_ <= target.width;
  // Resolving may add pictures, so images are looked up once all are resolved.
  std::array<const TileImage*, kChunk> images;
  for (int32_t i = 0; i < count; ++i) {
    TileCell& cell = cells[first + i];
    if (cell.asset != 0 && cell.picture == TileCell::kUnresolved) cell.picture = pictures_.Resolve(cell.asset);
  }
  for (int32_t i = 0; i < count; ++i) {
    const TileCell& cell = cells[first + i];
    images[i] = nullptr;
    if (cell.asset == 0 || cell.picture < 0) continue;
    const TileImage& image = pictures_.Image(cell.picture);
    if (!image.picture->IsPacked()) continue;
    images[i] = &image;
    if (!image.opaque_rows || image.width != tile_width_ || image.height != tile_height_) whole = false;
  }

  if (!whole) {
    const BlitParams normal{};
    for (int32_t i = 0; i < count; ++i) {
      if (images[i]) BlitPacked(target, left + i * tile_width_, top, nullptr, *images[i]->picture, normal);
    }
    return;
  }
  const size_t row_bytes = size_t(tile_width_) * 2;
  uint8_t* line = target.pixels + ptrdiff_t{top} * target.pitch + ptrdiff_t{left} * 2;
  for (int32_t y = 0; y < tile_height_; ++y, line += target.pitch) {
    if (tile_width_ == 16) {
      CopyLine<32>(images.data(), count, y, line, row_bytes);
    } else if (tile_width_ == 32) {
      CopyLine<64>(images.data(), count, y, line, row_bytes);
    } else {
      CopyLine<0>(images.data(), count, y, line, row_bytes);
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
