#include "graphics/tile_layer.h"

#include <algorithm>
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

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// What copying a run of whole opaque tiles of one row needs.
struct OpaqueRun {
  const TileCell* cells;  // the row's
  int32_t tile_width;
  int32_t tile_height;
  ptrdiff_t pitch;  // the target's
};

// One row of a tile: a copy of a fixed size, which the compiler turns into
// plain vector moves, or of `bytes` when kBytes is 0.
template <size_t kBytes>
struct CopyRow {
  static void Copy(uint8_t* out, const uint8_t* in, size_t bytes) { std::memcpy(out, in, kBytes ? kBytes : bytes); }
};

#if defined(__x86_64__) || defined(__i386__)
// 32 bytes as one vector, so that a function built for AVX2 moves a row of
// 16 pixels with one load and one store (a fixed-size memcpy is split in two).
using Bytes32 = uint8_t __attribute__((vector_size(32), aligned(1), may_alias));
template <size_t kVectors>
struct CopyRowVectors {
  static void Copy(uint8_t* out, const uint8_t* in, size_t) {
    for (size_t i = 0; i < kVectors; ++i) {
      reinterpret_cast<Bytes32*>(out)[i] = reinterpret_cast<const Bytes32*>(in)[i];
    }
  }
};
#endif

// Copies the tiles of columns `column`..`last`, the first one's top-left
// pixel at `out`, for as long as each cell has whole opaque rows to copy
// from, and returns the first column it left alone. Such tiles never
// overlap, so each is copied row by row, which is what the general blit
// would do for it. Two neighbours are copied together, so that each target
// line gets one longer stretch of stores. kRows fixes the tile height (0:
// taken from the run), so that square tiles loop a known number of times.
template <class Row, int32_t kRows>
[[gnu::always_inline]] inline int64_t CopyOpaqueTiles(const OpaqueRun& run, int64_t column, int64_t last,
                                                      uint8_t* out) {
  const TileCell* cells = run.cells;
  const int32_t height = kRows ? kRows : run.tile_height;
  const ptrdiff_t pitch = run.pitch;
  const size_t row_bytes = size_t(run.tile_width) * 2;
  while (column <= last) {
    const uint8_t* in = cells[column].rows;
    if (!in) break;
    const uint8_t* next = column < last ? cells[column + 1].rows : nullptr;
    uint8_t* line = out;
    if (next) {
      for (int32_t y = 0; y < height; ++y, line += pitch, in += row_bytes, next += row_bytes) {
        Row::Copy(line, in, row_bytes);
        Row::Copy(line + row_bytes, next, row_bytes);
      }
      column += 2;
      out += 2 * row_bytes;
    } else {
      for (int32_t y = 0; y < height; ++y, line += pitch, in += row_bytes) Row::Copy(line, in, row_bytes);
      column += 1;
      out += row_bytes;
    }
  }
  return column;
}

using CopyRun = int64_t (*)(const OpaqueRun&, int64_t, int64_t, uint8_t*);

template <class Row, int32_t kRows>
int64_t CopyPlain(const OpaqueRun& run, int64_t column, int64_t last, uint8_t* out) {
  return CopyOpaqueTiles<Row, kRows>(run, column, last, out);
}

#if defined(__x86_64__) || defined(__i386__)
template <class Row, int32_t kRows>
__attribute__((target("avx2"))) int64_t CopyAvx2(const OpaqueRun& run, int64_t column, int64_t last, uint8_t* out) {
  return CopyOpaqueTiles<Row, kRows>(run, column, last, out);
}
#endif

// The copy for tiles of this size on this processor: 16 × 16 and 32 × 32
// tiles get fixed rows and a fixed height.
CopyRun CopyFor(int32_t tile_width, int32_t tile_height) {
  const bool square = tile_width == tile_height;
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && tile_width == 16) return square ? CopyAvx2<CopyRowVectors<1>, 16> : CopyAvx2<CopyRowVectors<1>, 0>;
  if (avx2 && tile_width == 32) return square ? CopyAvx2<CopyRowVectors<2>, 32> : CopyAvx2<CopyRowVectors<2>, 0>;
#endif
  if (tile_width == 16) return square ? CopyPlain<CopyRow<32>, 16> : CopyPlain<CopyRow<32>, 0>;
  if (tile_width == 32) return square ? CopyPlain<CopyRow<64>, 32> : CopyPlain<CopyRow<64>, 0>;
  return CopyPlain<CopyRow<0>, 0>;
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

  const bool plain = target.IsPlain() && target.pixels != nullptr && !target.bad;
  // The visible columns wholly inside the target's width, between the cut ones.
  const int64_t inside_first = std::max(across.first, ox >= 0 ? 0 : (-ox + tile_width_ - 1) / tile_width_);
  const int64_t inside_last = std::min(across.last, FloorDivide(int64_t{target.width} - ox, tile_width_) - 1);
  for (int64_t row = down.first; row <= down.last; ++row) {
    TileCell* cells = &cells_[static_cast<size_t>(row * columns_)];
    const auto top = static_cast<int32_t>(oy + row * tile_height_);
    if (!plain || top < 0 || top + int64_t{tile_height_} > target.height || inside_first > inside_last) {
      BlitTiles(target, cells, across.first, across.last, ox, top);
      continue;
    }
    BlitTiles(target, cells, across.first, inside_first - 1, ox, top);
    CopyTiles(target, cells, inside_first, inside_last, ox, top);
    BlitTiles(target, cells, inside_last + 1, across.last, ox, top);
  }
}

void TileLayer::BlitTiles(Surface& target, TileCell* cells, int64_t first, int64_t last, int64_t ox, int32_t top) {
  for (int64_t column = first; column <= last; ++column) {
    BlitTile(target, cells[column], static_cast<int32_t>(ox + column * tile_width_), top);
  }
}

// Runs of opaque tiles of the layer's size are copied without a call per
// tile; the cell that ends a run (empty, not yet resolved, or another kind
// of picture) goes through the general blit.
void TileLayer::CopyTiles(Surface& target, TileCell* cells, int64_t first, int64_t last, int64_t ox, int32_t top) {
  const CopyRun copy = CopyFor(tile_width_, tile_height_);
  const OpaqueRun run{cells, tile_width_, tile_height_, target.pitch};
  uint8_t* line = target.pixels + ptrdiff_t{top} * target.pitch;
  for (int64_t column = first;; ++column) {
    column = copy(run, column, last, line + (ox + column * tile_width_) * 2);
    if (column > last) return;
    BlitTile(target, cells[column], static_cast<int32_t>(ox + column * tile_width_), top);
  }
}

void TileLayer::BlitTile(Surface& target, TileCell& cell, int32_t left, int32_t top) {
  if (cell.asset == 0) return;
  if (cell.picture == TileCell::kUnresolved) {
    cell.picture = pictures_.Resolve(cell.asset);
    if (cell.picture < 0) return;
    const TileImage& image = pictures_.Image(cell.picture);
    if (image.opaque_rows && image.width == tile_width_ && image.height == tile_height_ &&
        image.opaque_pitch == size_t(tile_width_) * 2) {
      cell.rows = image.opaque_rows;
    }
  }
  if (cell.picture < 0) return;
  const Surface& picture = *pictures_.Image(cell.picture).picture;
  if (picture.IsPacked()) BlitPacked(target, left, top, nullptr, picture, BlitParams{});
}

void TileLayer::ReleasePictures() {
  for (TileCell& cell : cells_) {
    if (cell.picture >= 0) pictures_.Release(cell.picture);
    if (cell.picture != TileCell::kUnresolved) cell.picture = TileCell::kUnresolved;
    cell.rows = nullptr;
  }
}

}  // namespace vorlax
