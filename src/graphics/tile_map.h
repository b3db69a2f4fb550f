// The current tile map: up to ten layers in the engine's drawable list, the
// objects the level author placed on it, the camera that scrolls the layers,
// and the attribute grid built from its attribute layer.
//
// The map holds what the engine needs to spawn its objects (the records and
// what was made for each) but makes nothing itself: plain sprites and script
// objects are made by the engine, which reports each with MarkSpawned and is
// handed each back by Destroy to remove it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "graphics/drawable_list.h"
#include "graphics/pie_file.h"
#include "graphics/tile_grid.h"
#include "graphics/tile_layer.h"
#include "graphics/tile_pictures.h"

namespace vorlax {

// The screen area the map is shown in; right and bottom exclusive.
struct TileMapView {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct MapObject {
  PieObject record;
  bool spawned = false;
};

// What the engine made for one object record.
struct SpawnedObject {
  size_t record = 0;       // index into objects()
  int32_t sprite_id = 0;   // the plain sprite, 0 for none
  int32_t object = 0;      // the script object's handle, 0 for none
  int32_t x = 0;
  int32_t y = 0;
};

class TileMap {
 public:
  // Layer slots 1..kLayerSlots hold the file's layers in order; scripts and
  // object records name layers 1..kNamedLayers only, so a tenth layer is
  // drawn but cannot be moved or attached to.
  static constexpr int32_t kLayerSlots = 10;
  static constexpr int32_t kNamedLayers = 9;
  static constexpr int32_t kLayerDepthStep = 100;
  // Maps whose attribute grid would need more cells are refused.
  static constexpr int64_t kMaxGridCells = int64_t{1} << 26;

  struct Created {
    std::unique_ptr<TileMap> map;  // null when refused
    std::string error;             // why
  };

  // Adds the file's layers to `drawables` (slot n at depth (n - 1) × 100),
  // builds the attribute grid and hides the attribute layer. The view is the
  // back buffer (0, 0, view_width, view_height) and the camera starts at its
  // centre. Refuses tile sizes of 0 or below, negative column or row counts,
  // a cell count that differs from columns × rows, a map wider or taller
  // than 32 bits hold, and a grid beyond kMaxGridCells. `drawables` and
  // `assets` must outlive the map.
  static Created Create(const PieFile& file, DrawableList& drawables, AssetManager& assets, int32_t view_width,
                        int32_t view_height);

  // The release at engine teardown: frees the map's memory and nothing
  // else (no drawable list changes, no use counts). Before that, a map is
  // ended with Destroy.
  ~TileMap();
  TileMap(const TileMap&) = delete;
  TileMap& operator=(const TileMap&) = delete;

  // The orderly end. `release` is handed every spawned object in spawn order
  // (to remove its sprite or send onDelete); then the records go, every
  // layer leaves the drawable list (detaching whatever was attached to it)
  // and lets go of its tiles' use counts, and the grid goes. A second call,
  // also one made from inside `release`, does nothing; while it runs,
  // destroying() is true, and the engine must not load or end a map then.
  void Destroy(const std::function<void(const SpawnedObject&)>& release);
  bool destroying() const { return destroying_; }
  bool destroyed() const { return destroyed_; }

  // Layers as in the file, whether or not they have a slot.
  int32_t layer_count() const { return layer_count_; }
  // Slot 1..kLayerSlots, null when empty or out of range.
  TileLayer* Layer(int32_t slot) const;
  // Slot 1..kNamedLayers, null otherwise: the layers scripts and objects name.
  TileLayer* NamedLayer(int32_t layer) const;
  // Moves a named layer to depth z; false (nothing done) when there is none.
  bool SetLayerDepth(int32_t layer, int32_t z);
  // Makes a named layer the drawable's parent so it scrolls with the map;
  // false (nothing done) when there is no such layer.
  bool AttachToLayer(int32_t layer, Drawable& drawable);

  // The largest layer extent in pixels.
  int32_t map_width() const { return map_width_; }
  int32_t map_height() const { return map_height_; }

  // Centres the view on map point (x, y), kept within the map (a map
  // smaller than the view keeps to one edge), and scrolls every layer.
  void SetCamera(int32_t x, int32_t y);
  int32_t camera_x() const { return camera_x_; }
  int32_t camera_y() const { return camera_y_; }
  const TileMapView& view() const { return view_; }
  int32_t ScreenToMapX(int32_t x) const;
  int32_t ScreenToMapY(int32_t y) const;
  int32_t MapToScreenX(int32_t x) const;
  int32_t MapToScreenY(int32_t y) const;

  // Null without an attribute layer.
  const TileGrid* grid() const { return grid_.get(); }
  // By map pixel: 1 outside the map or without a grid.
  int32_t GetAttribute(int32_t x, int32_t y) const { return grid_ ? grid_->Get(x, y) : 1; }
  // By map pixel: nothing outside the map or without a grid.
  void SetAttribute(int32_t x, int32_t y, int32_t value) {
    if (grid_) grid_->Set(x, y, value);
  }

  // The object records in file order, with their spawned flags.
  const std::vector<MapObject>& objects() const { return objects_; }
  // Marks a record spawned and keeps what was made for it (0 for none).
  // Nothing for a record already spawned or out of range, or while the map
  // is being destroyed.
  void MarkSpawned(size_t record, int32_t sprite_id, int32_t object);
  bool HasPendingObjects() const;
  const std::vector<SpawnedObject>& spawned() const { return spawned_; }

  TilePictures& pictures() { return pictures_; }

 private:
  TileMap(DrawableList& drawables, AssetManager& assets, int32_t view_width, int32_t view_height);
  void AddLayer(int32_t slot, std::unique_ptr<TileLayer> layer);
  void BuildGrid();

  DrawableList& drawables_;
  TilePictures pictures_;
  std::array<std::unique_ptr<TileLayer>, kLayerSlots> layers_;
  int32_t layer_count_ = 0;
  std::vector<MapObject> objects_;
  std::vector<SpawnedObject> spawned_;
  int32_t map_width_ = 0;
  int32_t map_height_ = 0;
  TileMapView view_;
  int32_t camera_x_ = 0;
  int32_t camera_y_ = 0;
  std::unique_ptr<TileGrid> grid_;
  bool destroying_ = false;
  bool destroyed_ = false;
};

}  // namespace vorlax
