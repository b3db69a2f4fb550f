// The sprites of a running game: the table that owns them, their places in
// the engine's drawable list, and the assets they show. Creating, destroying
// and giving a sprite a source go through here, so that a sprite is always
// listed while it exists and every asset it shows is counted as in use.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "graphics/drawable_list.h"
#include "graphics/sprite.h"
#include "graphics/sprite_table.h"

namespace vorlax {

enum class SpriteSourceResult {
  kShown,         // shown now, or already shown
  kMissingAsset,  // no asset with that id can be had
  kNotAPicture,   // the asset is not a TIN, PNG or JPEG
  kUnreadable,    // the asset's bytes do not decode
};

// One line of the sprites debug page.
struct SpritePageRow {
  int32_t id = 0;
  bool has_asset = false;
  AssetId asset_id = 0;
  std::optional<std::string> asset_symbol;
  int32_t x = 0, y = 0;
  // Of the current frame's bounds over all parts (0 without bounds).
  int32_t width = 0, height = 0;
  int32_t z = 0;
  bool hidden = false;
  int32_t animation_id = 0;
  int32_t frame = 0;
  int32_t play_state = 0;
};

class SpriteStage {
 public:
  SpriteStage(DrawableList& drawables, AssetManager& assets);
  ~SpriteStage();
  SpriteStage(const SpriteStage&) = delete;
  SpriteStage& operator=(const SpriteStage&) = delete;

  // A new sprite with the next id, listed at depth 0 (on top of its equals).
  Sprite& Create();
  // Releases its asset, unlists it (detaching what was attached to it) and
  // frees it; false when no sprite has this id.
  bool Destroy(int32_t id);
  Sprite* Find(int32_t id) const { return table_.Find(id); }
  // Moves the sprite to this depth, on top of the sprites already there.
  void SetDepth(Sprite& sprite, int32_t depth) { drawables_.ChangeDepth(&sprite, depth); }
  // Every sprite, as at shutdown.
  void DestroyAll();

  // Shows the asset's sprite source, decoding it on first use and attaching
  // it to the asset with its packed size as cache cost. PNG and JPEG assets
  // also start their one animation once. On failure the sprite keeps what
  // it showed; `reason` says why the bytes did not decode.
  SpriteSourceResult SetSource(Sprite& sprite, AssetId asset_id, std::string* reason = nullptr);

  // Re-decode frames of the sprite's current animation turned and scaled
  // (see sprite_rotation.h); nothing without an animation. The source is
  // shared, so every sprite showing it sees the change.
  void RotateScaleFrames(Sprite& sprite, int32_t frame_number, int32_t part, float angle, float scale);
  // Frame k turned by (k - 1) * 360 / frames; returns the step (0 without an animation).
  float RotateEvenly(Sprite& sprite);

  // In table order.
  std::vector<SpritePageRow> PageRows() const;
  const SpriteTable& table() const { return table_; }

 private:
  struct PrivateSource {
    std::unique_ptr<SpriteSource> source;
    int32_t users = 0;
  };

  // The asset's sprite source, decoded now when it has none; null on failure.
  SpriteSource* SourceFor(LoadedAsset& asset, std::string* reason);
  // The source a sprite shows, for changing it.
  SpriteSource* EditableSource(const Sprite& sprite);
  void Release(LoadedAsset* asset);
  void AfterSourceGrew(const Sprite& sprite);

  DrawableList& drawables_;
  AssetManager& assets_;
  SpriteTable table_;
  // Sources of assets whose decoded form is of another kind (a PNG that a
  // tile map decoded as a tile): kept here while sprites show them.
  std::map<const LoadedAsset*, PrivateSource> private_sources_;
};

}  // namespace vorlax
