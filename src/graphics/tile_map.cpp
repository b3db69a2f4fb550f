/*
 * Builds the current tile map and keeps it running. Create checks every layer of a parsed file and
 * the size of the attribute grid before it makes anything, then AddLayer puts up to kLayerSlots
 * layers into the drawable list, the object records are copied, and BuildGrid turns the first
 * named attribute layer into the grid. SetCamera clamps the requested centre and writes the
 * resulting scroll offset into every layer, and the screen and map conversions reverse that
 * arithmetic. The engine reports what it spawned through MarkSpawned, and Destroy hands each of
 * those back before it tears down the records, the layers and the grid.
 */
#include "graphics/tile_map.h"

#include <algorithm>
#include <climits>

#include "text/format.h"

namespace vorlax {
namespace {

// Why a layer cannot be shown, or empty.
std::string CheckLayer(const PieLayer& layer, size_t number) {
  // Narrowed to int only so that it can be printed with %d.
  const int n = static_cast<int>(number);
  if (layer.tile_width <= 0 || layer.tile_height <= 0)
    return FormatText("layer %d: tile size %d x %d is not positive", n, layer.tile_width, layer.tile_height);
  if (layer.columns < 0 || layer.rows < 0)
    return FormatText("layer %d: %d columns x %d rows is negative", n, layer.columns, layer.rows);
  if (layer.cells.size() != static_cast<size_t>(layer.columns) * static_cast<size_t>(layer.rows))
    return FormatText("layer %d: %zu cells for %d columns x %d rows", n, layer.cells.size(), layer.columns,
                      layer.rows);
  // The products are formed in 64 bits, so once this check passes the 32-bit products in Create
  // and AddLayer cannot overflow.
  if (int64_t{layer.columns} * layer.tile_width > INT32_MAX || int64_t{layer.rows} * layer.tile_height > INT32_MAX)
    return FormatText("layer %d: %d x %d tiles of %d x %d pixels are too large a map", n, layer.columns, layer.rows,
                      layer.tile_width, layer.tile_height);
  return {};
}

}  // namespace

TileMap::TileMap(DrawableList& drawables, AssetManager& assets, int32_t view_width, int32_t view_height)
    : drawables_(drawables), pictures_(assets), view_{0, 0, view_width, view_height} {
  camera_x_ = (view_.right - view_.left) / 2;
  camera_y_ = (view_.bottom - view_.top) / 2;
}

TileMap::~TileMap() = default;

TileMap::Created TileMap::Create(const PieFile& file, DrawableList& drawables, AssetManager& assets,
                                 int32_t view_width, int32_t view_height) {
  for (size_t i = 0; i < file.layers.size(); ++i) {
    if (std::string error = CheckLayer(file.layers[i], i + 1); !error.empty()) return Created{nullptr, error};
  }
  // The grid's size depends on every slotted layer (they set the map's size),
  // so it is checked before anything enters the drawable list.
  int32_t width = 0, height = 0;
  const PieLayer* attribute = nullptr;
  // Only the first kLayerSlots layers get a slot and set the map size. For example, 20 columns of
  // 16-pixel tiles give a width of 320.
  for (size_t i = 0; i < file.layers.size() && i < kLayerSlots; ++i) {
    const PieLayer& layer = file.layers[i];
    width = std::max(width, layer.columns * layer.tile_width);
    height = std::max(height, layer.rows * layer.tile_height);
    // The test i < kNamedLayers picks the same layer that BuildGrid later scans slots
    // 1..kNamedLayers for.
    if (!attribute && i < kNamedLayers && layer.is_attribute_layer) attribute = &layer;
  }
  if (attribute) {
    // width and height are computed the same way AddLayer computes map_width_ and map_height_, so
    // the size checked here is the size of the grid that BuildGrid builds.
    int64_t cells = TileGrid::CellCount(attribute->tile_width, attribute->tile_height, width, height);
    if (cells > kMaxGridCells)
      return Created{nullptr, FormatText("the attribute grid of %lld cells is too large",
                                         static_cast<long long>(cells))};
  }

  std::unique_ptr<TileMap> map(new TileMap(drawables, assets, view_width, view_height));
  // Counts every layer in the file, including those beyond kLayerSlots, clamped to int32.
  map->layer_count_ = static_cast<int32_t>(std::min<size_t>(file.layers.size(), INT32_MAX));
  for (size_t i = 0; i < file.layers.size() && i < kLayerSlots; ++i) {
    const PieLayer& layer = file.layers[i];
    // Every slot is still empty here, so AddLayer never has to replace a layer during Create.
    map->AddLayer(static_cast<int32_t>(i + 1),
                  std::make_unique<TileLayer>(layer.columns, layer.rows, layer.tile_width, layer.tile_height,
                                              layer.is_attribute_layer, layer.cells, map->pictures_));
  }
  map->objects_.reserve(file.objects.size());
  for (const PieObject& object : file.objects) map->objects_.push_back(MapObject{object, false});
  map->BuildGrid();
  return Created{std::move(map), {}};
}

void TileMap::AddLayer(int32_t slot, std::unique_ptr<TileLayer> layer) {
  // Precondition: slot is 1..kLayerSlots.
  std::unique_ptr<TileLayer>& place = layers_[static_cast<size_t>(slot - 1)];
  if (place) {
    drawables_.Remove(place.get(), true);
    place->ReleasePictures();
  }
  place = std::move(layer);
  // An offset of 0 matches the camera that the constructor starts at the view centre: half_width −
  // camera_x is 0.
  place->x = 0.0f;
  place->y = 0.0f;
  map_width_ = std::max(map_width_, place->columns() * place->tile_width());
  map_height_ = std::max(map_height_, place->rows() * place->tile_height());
  // For example, slot 3 goes in at depth 200.
  drawables_.Add(place.get(), (slot - 1) * kLayerDepthStep);
}

// The first named layer marked as the attribute layer gives the grid its
// cells and values, and is never drawn.
void TileMap::BuildGrid() {
  for (int32_t slot = 1; slot <= kNamedLayers; ++slot) {
    TileLayer* layer = Layer(slot);
    if (!layer || !layer->is_attribute_layer()) continue;
    // The grid covers the whole map extent rather than only this layer's extent.
    grid_ = std::make_unique<TileGrid>(layer->tile_width(), layer->tile_height(), map_width_, map_height_);
    for (int32_t row = 0; row < layer->rows(); ++row) {
      for (int32_t column = 0; column < layer->columns(); ++column)
        grid_->Set(column * layer->tile_width(), row * layer->tile_height(), layer->cell(column, row).asset);
    }
    // The layer stays in the drawable list but is not drawn; returning here makes only the first
    // attribute layer count.
    layer->hidden = true;
    return;
  }
}

void TileMap::Destroy(const std::function<void(const SpawnedObject&)>& release) {
  // This guard stops a re-entrant call from inside `release` as well as a call after the end.
  if (destroying_ || destroyed_) return;
  destroying_ = true;
  // By index: what `release` does may not invalidate the walk.
  if (release) {
    // MarkSpawned does nothing while destroying_ is set, so spawned_ cannot grow during this walk.
    for (size_t i = 0; i < spawned_.size(); ++i) release(spawned_[i]);
  }
  spawned_.clear();
  objects_.clear();
  for (std::unique_ptr<TileLayer>& layer : layers_) {
    if (!layer) continue;
    drawables_.Remove(layer.get(), true);
    layer->ReleasePictures();
    layer.reset();
  }
  grid_.reset();
  // destroyed_ is set only after all the state is cleared, and from then on Destroy and
  // MarkSpawned return at once.
  destroying_ = false;
  destroyed_ = true;
}

TileLayer* TileMap::Layer(int32_t slot) const {
  if (slot < 1 || slot > kLayerSlots) return nullptr;
  return layers_[static_cast<size_t>(slot - 1)].get();
}

// Layer rejects values below 1, so this only needs to cap the upper end.
TileLayer* TileMap::NamedLayer(int32_t layer) const { return layer <= kNamedLayers ? Layer(layer) : nullptr; }

bool TileMap::SetLayerDepth(int32_t layer, int32_t z) {
  TileLayer* found = NamedLayer(layer);
  if (!found) return false;
  drawables_.ChangeDepth(found, z);
  return true;
}

bool TileMap::AttachToLayer(int32_t layer, Drawable& drawable) {
  TileLayer* found = NamedLayer(layer);
  if (!found) return false;
  drawable.parent = found;
  return true;
}

void TileMap::SetCamera(int32_t x, int32_t y) {
  // In 64 bits: the requested point is any script integer.
  const int64_t half_width = (int64_t{view_.right} - view_.left) / 2;
  const int64_t half_height = (int64_t{view_.bottom} - view_.top) / 2;
  int64_t camera_x = x, camera_y = y;
  // This is the offset that puts map x at the screen centre. For example, with a view 320 wide
  // (half 160) and x = 100, the offset is 60.
  int64_t ox = half_width - x;
  int64_t oy = half_height - y;
  // A positive offset would show space left of the map, so the camera snaps to half_width and the
  // offset to 0. In the example, x = 100 gives camera 160 and offset 0. Because this branch is
  // tested first, a map narrower than the view keeps to its left edge.
  if (view_.left < ox) {
    camera_x = half_width;
    ox = view_.left;
  } else if (ox < int64_t{view_.right} - map_width_) {
    camera_x = map_width_ - half_width;
    ox = int64_t{view_.right} - map_width_;
  }
  if (view_.top < oy) {
    camera_y = half_height;
    oy = view_.top;
  } else if (oy < int64_t{view_.bottom} - map_height_) {
    camera_y = map_height_ - half_height;
    oy = int64_t{view_.bottom} - map_height_;
  }
  camera_x_ = static_cast<int32_t>(camera_x);
  camera_y_ = static_cast<int32_t>(camera_y);
  // Every layer gets the same offset, so all the layers scroll together.
  for (std::unique_ptr<TileLayer>& layer : layers_) {
    if (!layer) continue;
    layer->x = static_cast<float>(ox);
    layer->y = static_cast<float>(oy);
  }
}

// Wrapping like the 32-bit arithmetic scripts use, without overflow.
int32_t TileMap::ScreenToMapX(int32_t x) const {
  // Screen to map adds the camera and subtracts the half view. With camera 840 and half view 160,
  // screen x 10 becomes map x 690.
  return static_cast<int32_t>(int64_t{camera_x_} + x - (int64_t{view_.right} - view_.left) / 2);
}
int32_t TileMap::ScreenToMapY(int32_t y) const {
  return static_cast<int32_t>(int64_t{camera_y_} + y - (int64_t{view_.bottom} - view_.top) / 2);
}
int32_t TileMap::MapToScreenX(int32_t x) const {
  return static_cast<int32_t>((int64_t{view_.right} - view_.left) / 2 + x - camera_x_);
}
int32_t TileMap::MapToScreenY(int32_t y) const {
  return static_cast<int32_t>((int64_t{view_.bottom} - view_.top) / 2 + y - camera_y_);
}

void TileMap::MarkSpawned(size_t record, int32_t sprite_id, int32_t object) {
  // The spawned flag makes a second report for the same record a no-op.
  if (destroying_ || destroyed_ || record >= objects_.size() || objects_[record].spawned) return;
  const PieObject& placed = objects_[record].record;
  objects_[record].spawned = true;
  // The position is copied from the record at spawn time.
  spawned_.push_back(SpawnedObject{record, sprite_id, object, placed.x, placed.y});
}

bool TileMap::HasPendingObjects() const {
  // Returns false for a map with no records.
  return std::any_of(objects_.begin(), objects_.end(), [](const MapObject& object) { return !object.spawned; });
}

}  // namespace vorlax
