// Group 180000: tile maps. Each handler pops its arguments and hands the
// work to the engine's tile map stage or the current map.
//
// Every call but load does nothing while no map is loaded, pushing 0 where
// it has a result (findPath pushes an empty array).
#include <cstdint>
#include <span>

#include "graphics/sprite_stage.h"
#include "graphics/tile_map_stage.h"
#include "messages/messages.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Returns null when the call has no services or no tile map stage; every handler below treats that
// the same as having no map loaded.
TileMapStage* Stage(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->tile_maps : nullptr;
}

// Null either when there is no stage or when the stage holds no map.
TileMap* CurrentMap(NativeCall& call) {
  TileMapStage* stage = Stage(call);
  return stage ? stage->map() : nullptr;
}

// Pops and discards `count` integer arguments, so that handlers which ignore their arguments still
// take them off the stack.
void PopIgnored(NativeCall& call, int count) {
  for (int i = 0; i < count; ++i) call.PopInt();
}

// Reserved ids that take arguments and do nothing with them.
void PopThree(NativeCall& call) { PopIgnored(call, 3); }
void PopFour(NativeCall& call) { PopIgnored(call, 4); }
void PopTwo(NativeCall& call) { PopIgnored(call, 2); }

// Arguments are popped in reverse order, so a script passes (layer, z). An error is raised only
// when a map exists and rejects the layer.
void SetLayerDepth(NativeCall& call) {
  const int32_t z = call.PopInt();
  const int32_t layer = call.PopInt();
  TileMap* map = CurrentMap(call);
  if (map && !map->SetLayerDepth(layer, z)) call.Error("TileMap Layer %d does not exist.", layer);
}

// Pops the asset id and pushes the map's layer count on success. It pushes 0 when there is no
// stage or when the load fails.
void Load(NativeCall& call) {
  const int32_t asset = call.PopInt();
  TileMapStage* stage = Stage(call);
  if (!stage) {
    call.PushInt(0);
    return;
  }
  // The map's view is the back buffer; without a window it is empty.
  int32_t view_width = 0, view_height = 0;
  // `services()` is not null here, because `Stage` returned a stage only through it.
  if (EngineCalls* engine = call.services()->engine) {
    if (Surface* back_buffer = engine->back_buffer()) {
      view_width = back_buffer->width;
      view_height = back_buffer->height;
    }
  }
  // Without a back buffer, the view passed to the map is 0 × 0.
  const TileMapLoad loaded = stage->Load(asset, view_width, view_height);
  // A refused or busy load first logs the detail as plain text, then raises the same generic
  // error.
  switch (loaded.outcome) {
    case TileMapLoadOutcome::kLoaded:
      call.PushInt(loaded.layer_count);
      return;
    case TileMapLoadOutcome::kMissingAsset:
      call.Error("Asset %d does not exist.", asset);
      break;
    case TileMapLoadOutcome::kRefused:
      LogPlain("TileMap %d: %s\n", asset, loaded.reason.c_str());
      call.Error("TileMap %d filed to load", asset);
      break;
    case TileMapLoadOutcome::kBusy:
      LogPlain("TileMap %d: a map cannot load while the current map is being destroyed\n", asset);
      call.Error("TileMap %d filed to load", asset);
      break;
  }
  // Every outcome but `kLoaded` breaks to here, so the script still gets a result of 0.
  call.PushInt(0);
}

// Pops the sprite id, then the layer. With no map it returns before looking the sprite up. Whether
// the layer is valid is left to `AttachToLayer`.
void AttachSprite(NativeCall& call) {
  const int32_t sprite_id = call.PopInt();
  const int32_t layer = call.PopInt();
  TileMap* map = CurrentMap(call);
  if (!map) return;
  SpriteStage* sprites = call.services()->sprites;
  // A missing sprite stage is reported the same way as a missing sprite.
  Sprite* sprite = sprites ? sprites->Find(sprite_id) : nullptr;
  if (!sprite) {
    call.Error("Sprite uid %d does not exist.", sprite_id);
    return;
  }
  map->AttachToLayer(layer, *sprite);
}

void SetCamera(NativeCall& call) {
  const int32_t y = call.PopInt();
  const int32_t x = call.PopInt();
  if (TileMap* map = CurrentMap(call)) map->SetCamera(x, y);
}

// One handler per `TileMap` conversion, chosen at compile time by member pointer. The table below
// uses it for `ScreenToMapX`/`Y` and `MapToScreenX`/`Y`. With no map it pushes 0, which cannot be
// told apart from a real result of 0.
template <int32_t (TileMap::*convert)(int32_t) const>
void Convert(NativeCall& call) {
  const int32_t value = call.PopInt();
  TileMap* map = CurrentMap(call);
  call.PushInt(map ? (map->*convert)(value) : 0);
}

void MapWidth(NativeCall& call) {
  TileMap* map = CurrentMap(call);
  call.PushInt(map ? map->map_width() : 0);
}

void MapHeight(NativeCall& call) {
  TileMap* map = CurrentMap(call);
  call.PushInt(map ? map->map_height() : 0);
}

// A script call (first, 3, 4) reads x = 3, y = 4, and its first argument is discarded. `PushAny`
// pushes whatever type of value the map holds.
void GetAttribute(NativeCall& call) {
  const int32_t y = call.PopInt();
  const int32_t x = call.PopInt();
  call.PopInt();
  TileMap* map = CurrentMap(call);
  call.PushAny(map ? map->GetAttribute(x, y) : 0);
}

void SetAttribute(NativeCall& call) {
  // The value is popped with `PopPayload`, so it may be of any type, ahead of y, x and the
  // discarded first argument.
  const int32_t value = call.PopPayload();
  const int32_t y = call.PopInt();
  const int32_t x = call.PopInt();
  call.PopInt();
  if (TileMap* map = CurrentMap(call)) map->SetAttribute(x, y, value);
}

void SpawnObjects(NativeCall& call) {
  // This checks only for the stage, not for a loaded map.
  if (TileMapStage* stage = Stage(call)) stage->SpawnPendingObjects();
}

// Pops goal y, goal x, start y and start x, then discards the two leading arguments. The result is
// an `INT32` array whose length is the span's size.
void FindPath(NativeCall& call) {
  const int32_t goal_y = call.PopInt();
  const int32_t goal_x = call.PopInt();
  const int32_t start_y = call.PopInt();
  const int32_t start_x = call.PopInt();
  PopIgnored(call, 2);
  TileMapStage* stage = Stage(call);
  TileMap* map = stage ? stage->map() : nullptr;
  // Without a map (or its grid) the way is empty.
  std::span<const int32_t> points;
  // The span's storage belongs to the path finder and is read at once by `PushNewArray`. An empty
  // span gives a zero-length array.
  if (map) points = stage->path_finder().Find(map->grid(), start_x, start_y, goal_x, goal_y);
  call.PushNewArray(INT32, points.data(), static_cast<int32_t>(points.size()));
}

void Unload(NativeCall& call) {
  // Asked from an onDelete handler while the map is going, it has nothing to add.
  if (TileMapStage* stage = Stage(call)) stage->Unload();
}

// Maps each call id to its handler. `PopThree` is bound to both 180001 and 180018.
constexpr NativeCallEntry kTileMapCalls[] = {
    {180001, PopThree},
    {180007, SetLayerDepth},
    {180008, Load},
    {180009, AttachSprite},
    {180010, SetCamera},
    {180011, PopFour},
    {180012, Convert<&TileMap::ScreenToMapX>},
    {180013, Convert<&TileMap::ScreenToMapY>},
    {180014, MapWidth},
    {180015, MapHeight},
    {180016, GetAttribute},
    {180017, SetAttribute},
    {180018, PopThree},
    {180019, PopTwo},
    {180020, SpawnObjects},
    {180021, Convert<&TileMap::MapToScreenX>},
    {180022, Convert<&TileMap::MapToScreenY>},
    {180023, FindPath},
    {180024, Unload},
};

}  // namespace

NativeCallTable TileMapCalls() { return kTileMapCalls; }

}  // namespace vorlax
