#include "graphics/tile_map_stage.h"

#include <algorithm>
#include <climits>

#include "messages/messages.h"

namespace vorlax {

TileMapStage::TileMapStage(DrawableList& drawables, AssetManager& assets, SpriteStage& sprites)
    : drawables_(drawables), assets_(assets), sprites_(sprites), path_finder_(std::make_unique<PathFinder>()) {}

TileMapStage::~TileMapStage() { Release(); }

TileMapLoad TileMapStage::Load(AssetId asset_id, int32_t view_width, int32_t view_height) {
  if (map_ && map_->destroying()) return TileMapLoad{TileMapLoadOutcome::kBusy, 0, {}};
  LoadedAsset* asset = assets_.Get(asset_id);
  if (!asset) return TileMapLoad{TileMapLoadOutcome::kMissingAsset, 0, {}};
  // The bytes are parsed before the old map goes: its onDelete handlers may
  // run scripts that let the asset be evicted.
  PieParse parsed = ParsePieFile(std::span<const uint8_t>(asset->bytes(), asset->size));
  Unload();
  // A handler of the old map may have loaded another one meanwhile.
  if (map_) Unload();
  if (!parsed.file) return TileMapLoad{TileMapLoadOutcome::kRefused, 0, parsed.error};
  TileMap::Created created = TileMap::Create(*parsed.file, drawables_, assets_, view_width, view_height);
  if (!created.map) return TileMapLoad{TileMapLoadOutcome::kRefused, 0, created.error};
  map_ = std::move(created.map);
  ++generation_;
  return TileMapLoad{TileMapLoadOutcome::kLoaded, map_->layer_count(), {}};
}

bool TileMapStage::Unload() {
  if (!map_) return true;
  if (map_->destroying()) return false;
  TileMap* map = map_.get();
  map->Destroy([this](const SpawnedObject& spawned) {
    if (spawned.sprite_id != 0) sprites_.Destroy(spawned.sprite_id);
    if (spawned.object != 0 && script_objects_) script_objects_->Remove(spawned.object);
  });
  // Loads and unloads are refused while Destroy runs, so the map is still ours.
  map_.reset();
  ++generation_;
  return true;
}

void TileMapStage::SpawnPendingObjects() {
  if (!map_ || map_->destroying()) return;
  TileMap* map = map_.get();
  const uint64_t generation = generation_;
  // By index: onCreate handlers may spawn (180020) and so append records'
  // results while this pass runs; the records themselves never change.
  for (size_t index = 0; index < map->objects().size(); ++index) {
    if (map->objects()[index].spawned) continue;
    const PieObject record = map->objects()[index].record;
    if (!record.class_name.empty()) {
      const int32_t object = script_objects_ ? script_objects_->Make(record.class_name) : 0;
      if (script_objects_ && object == 0) {
        map->MarkSpawned(index, 0, 0);
        FatalError("TileMapObject class \"%s\" does not exist.", record.class_name.c_str());
        return;
      }
      // Recorded before onCreate runs, so that a map ended by the handler
      // removes the object with the rest.
      map->MarkSpawned(index, 0, object);
      if (object != 0) script_objects_->SendCreate(object, record);
      if (generation_ != generation || map->destroying()) return;
    } else if (record.asset != 0) {
      SpawnSprite(index, record);
    } else {
      map->MarkSpawned(index, 0, 0);
    }
  }
}

void TileMapStage::SpawnSprite(size_t index, const PieObject& record) {
  TileLayer* layer = map_->NamedLayer(record.layer);
  if (!layer) {
    map_->MarkSpawned(index, 0, 0);
    return;
  }
  Sprite& sprite = sprites_.Create();
  std::string reason;
  if (sprites_.SetSource(sprite, record.asset, &reason) != SpriteSourceResult::kShown)
    LogPlain("TileMap object at %d,%d: sprite asset %d cannot be shown %s\n", record.x, record.y, record.asset,
             reason.c_str());
  sprite.x = static_cast<float>(record.x);
  sprite.y = static_cast<float>(record.y);
  // A missing animation is not reported: the sprite then shows no frame.
  sprite.PlayAnimation(record.animation, -1);
  sprite.parent = layer;
  const int64_t depth = int64_t{layer->depth} + record.y;
  sprites_.SetDepth(sprite, static_cast<int32_t>(std::clamp<int64_t>(depth, INT32_MIN, INT32_MAX)));
  map_->MarkSpawned(index, sprite.id, 0);
}

void TileMapStage::Release() {
  if (!map_) return;
  for (int32_t slot = 1; slot <= TileMap::kLayerSlots; ++slot) {
    if (TileLayer* layer = map_->Layer(slot)) drawables_.Remove(layer, true);
  }
  map_.reset();
  ++generation_;
}

}  // namespace vorlax
