// One layer of a tile map: a grid of equally sized tiles drawn as a drawable
// of the engine's list, scrolled by its x, y offset (set by the map's camera).
// Only the columns and rows that reach the target are visited; a cell finds
// its picture the first time it is drawn and keeps it.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/drawable.h"
#include "graphics/tile_pictures.h"

namespace vorlax {

struct TileCell {
  // What `picture` holds before the cell was first drawn.
  static constexpr int32_t kUnresolved = -2;

  int32_t asset = 0;  // tile asset id; 0 is an empty cell
  // The TilePictures entry, kUnresolved, or TilePictures::kMissing for a
  // tile asset that could not be had (not looked up again).
  int32_t picture = kUnresolved;
  // Set on resolving when the picture is opaque, exactly the layer's tile
  // size and stored with unpadded rows: the rows a whole tile is copied from
  // without looking the picture up again. Null otherwise.
  const uint8_t* rows = nullptr;
};

class TileLayer : public Drawable {
 public:
  // `ids` holds rows × columns tile asset ids, row by row from the top; the
  // sizes are checked by the map. `pictures` must outlive the layer.
  TileLayer(int32_t columns, int32_t rows, int32_t tile_width, int32_t tile_height, bool is_attribute_layer,
            const std::vector<int32_t>& ids, TilePictures& pictures);

  void Draw(Surface& target) override;
  void Update() override {}
  void Prepare() override {}
  void TakeDepth(int32_t taken) override { depth = taken; }

  // Lets go of every picture its cells resolved (one use each) and forgets
  // them, so that a second call releases nothing.
  void ReleasePictures();

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  int32_t tile_width() const { return tile_width_; }
  int32_t tile_height() const { return tile_height_; }
  bool is_attribute_layer() const { return is_attribute_layer_; }
  const TileCell& cell(int32_t column, int32_t row) const {
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
  }

  // The depth the drawable list gave it.
  int32_t depth = 0;
  // Not drawn (the attribute layer).
  bool hidden = false;

 private:
  // Columns first..last (none when first > last) of one row, each through
  // the general blit.
  void BlitTiles(Surface& target, TileCell* cells, int64_t first, int64_t last, int64_t ox, int32_t top);
  // The same for columns wholly inside a plain target, copying the opaque
  // tiles of the layer's size directly.
  void CopyTiles(Surface& target, TileCell* cells, int64_t first, int64_t last, int64_t ox, int32_t top);
  // Resolves the cell's picture if it was never looked up, then blits it.
  void BlitTile(Surface& target, TileCell& cell, int32_t left, int32_t top);

  int32_t columns_;
  int32_t rows_;
  int32_t tile_width_;
  int32_t tile_height_;
  bool is_attribute_layer_;
  std::vector<TileCell> cells_;
  TilePictures& pictures_;
};

}  // namespace vorlax
