// The engine's one tile map: loading it from a PIE asset, spawning the
// objects placed on it, and ending it. Plain sprites are made here through
// the sprite stage; script objects through MapScriptObjects, which the host
// implements with the script machine.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "assets/asset_manager.h"
#include "graphics/drawable_list.h"
#include "graphics/path_finder.h"
#include "graphics/pie_file.h"
#include "graphics/sprite_stage.h"
#include "graphics/tile_map.h"

namespace vorlax {

// The script side of a map's objects.
class MapScriptObjects {
 public:
  virtual ~MapScriptObjects() = default;
  // A new object of the class named, locked so that the collector keeps it;
  // 0 when no class has that name.
  virtual int32_t Make(const std::string& class_name) = 0;
  // Sends "onCreate(SAssetID;IIIC[)V" with the record's values.
  virtual void SendCreate(int32_t object, const PieObject& record) = 0;
  // Sends "onDelete()V", unlocks and deletes the object; after a script
  // error leaves it untouched.
  virtual void Remove(int32_t object) = 0;
};

enum class TileMapLoadOutcome {
  kLoaded,
  kMissingAsset,  // no asset with that id can be had
  kRefused,       // the bytes are not a map the engine can show
  kBusy,          // asked while the current map is being destroyed
};

struct TileMapLoad {
  TileMapLoadOutcome outcome = TileMapLoadOutcome::kRefused;
  int32_t layer_count = 0;
  std::string reason;  // for kRefused
};

class TileMapStage {
 public:
  TileMapStage(DrawableList& drawables, AssetManager& assets, SpriteStage& sprites);
  // Frees a map still held without any of the orderly end (see Release).
  ~TileMapStage();
  TileMapStage(const TileMapStage&) = delete;
  TileMapStage& operator=(const TileMapStage&) = delete;

  // Null: script objects are not spawned (their records are only marked).
  void set_script_objects(MapScriptObjects* objects) { script_objects_ = objects; }

  // Ends the current map, then loads the PIE asset for a view of this size.
  // The asset is checked first, so a missing one leaves the current map.
  // Refused while a map is being destroyed (an onDelete handler asking).
  TileMapLoad Load(AssetId asset, int32_t view_width, int32_t view_height);
  // Ends the current map: spawned sprites are destroyed, script objects
  // removed, then the layers and the grid go. False (nothing done) while the
  // map is already being destroyed; true otherwise, also without a map.
  bool Unload();
  // Spawns the records not spawned yet, in file order. A class that does
  // not exist is a fatal error and ends the pass (its record counts as
  // spawned, so it is reported once). The pass also ends when a handler it
  // calls loads or ends a map.
  void SpawnPendingObjects();

  // The current map, or null; also during its destruction.
  TileMap* map() const { return map_.get(); }
  // One finder for the engine: its fixed arrays are large.
  PathFinder& path_finder() { return *path_finder_; }

  // Engine teardown: the map goes without onDelete calls, sprite removals or
  // use-count changes. Its layers leave the drawable list (and whatever was
  // attached to them is detached) so that nothing points at freed memory.
  void Release();

 private:
  void SpawnSprite(size_t index, const PieObject& record);

  DrawableList& drawables_;
  AssetManager& assets_;
  SpriteStage& sprites_;
  MapScriptObjects* script_objects_ = nullptr;
  std::unique_ptr<TileMap> map_;
  // Changes whenever a map comes or goes, so that a pass can tell that a
  // handler replaced the map under it (a new map may reuse the address).
  uint64_t generation_ = 0;
  std::unique_ptr<PathFinder> path_finder_;
};

}  // namespace vorlax
