/*
 * Keeps the sprite table, the drawable list and the asset manager in step. Create lists each new
 * sprite, and Destroy releases the sprite's asset and unlists it before the table frees it.
 * SetSource counts an asset as in use before the sprite shows it. A decoded sprite source is
 * reused from the asset when the asset already holds one; otherwise it is decoded once and either
 * attached to the asset or, when the asset's decoded form is of another kind, kept in
 * private_sources_ with a count of its users. Release undoes both counts, and the rotation calls
 * change only a source that EditableSource hands back.
 */
#include "graphics/sprite_stage.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "graphics/sprite_rotation.h"
#include "graphics/truncate.h"

namespace vorlax {
namespace {

// right - left, 0 when empty, saturated for bounds a file chose.
int32_t Extent(int32_t low, int32_t high) {
  // Example: left -10 and right 20 give 30. INT32_MIN to INT32_MAX would be 4294967295 in 64 bits
  // and is capped at INT32_MAX. Equal or inverted bounds give 0.
  if (high <= low) return 0;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{high} - low, INT32_MAX));
}

std::span<const uint8_t> BytesOf(const LoadedAsset& asset) { return {asset.bytes(), asset.size}; }

}  // namespace

SpriteStage::SpriteStage(DrawableList& drawables, AssetManager& assets) : drawables_(drawables), assets_(assets) {}

// Destroying every sprite here releases their asset counts and takes each one out of the drawable
// list.
SpriteStage::~SpriteStage() { DestroyAll(); }

Sprite& SpriteStage::Create() {
  Sprite& sprite = table_.Create();
  // The sprite is listed as soon as it exists, and Destroy unlists it again.
  drawables_.Add(&sprite, 0);
  return sprite;
}

bool SpriteStage::Destroy(int32_t id) {
  Sprite* sprite = table_.Find(id);
  if (!sprite) return false;
  // Release runs first, while the sprite still names its asset; table_.Destroy then frees the
  // sprite itself.
  Release(sprite->asset);
  drawables_.Remove(sprite, true);
  return table_.Destroy(id);
}

void SpriteStage::DestroyAll() {
  std::vector<int32_t> ids;
  // The ids are gathered first because ForEach's visitor must not destroy sprites.
  table_.ForEach([&ids](Sprite& sprite) { ids.push_back(sprite.id); });
  for (int32_t id : ids) Destroy(id);
}

SpriteSource* SpriteStage::SourceFor(LoadedAsset& asset, std::string* reason) {
  if (asset.decoded) {
    // An asset already decoded as a sprite source is shared by every sprite that shows it.
    if (auto* source = dynamic_cast<SpriteSource*>(asset.decoded.get())) return source;
    // An asset decoded as something else may already have a private source from an earlier
    // SetSource.
    auto found = private_sources_.find(&asset);
    if (found != private_sources_.end()) return found->second.source.get();
  }
  std::unique_ptr<SpriteSource> decoded;
  std::span<const uint8_t> bytes = BytesOf(asset);
  if (asset.type == kLumpTin) {
    decoded = ParseSpriteSource(bytes, reason);
  } else if (asset.type == kLumpJpg) {
    decoded = SpriteSourceFromJpeg(bytes, reason);
  } else {
    // Any other type is decoded as PNG; SetSource lets only TIN, PNG and JPEG assets reach here.
    decoded = SpriteSourceFromPng(bytes, reason);
  }
  // On failure nothing is stored, so the next call tries to decode again.
  if (!decoded) return nullptr;
  SpriteSource* source = decoded.get();
  if (asset.decoded) {
    // The asset's decoded form belongs to another consumer: keep ours aside.
    private_sources_[&asset].source = std::move(decoded);
  } else {
    // packed_bytes is the cost the asset manager is given for the attached form.
    assets_.AttachDecodedForm(asset, std::move(decoded), source->packed_bytes);
  }
  return source;
}

SpriteSourceResult SpriteStage::SetSource(Sprite& sprite, AssetId asset_id, std::string* reason) {
  LoadedAsset* asset = assets_.Get(asset_id);
  if (!asset) return SpriteSourceResult::kMissingAsset;
  // A sprite that already shows this asset returns before counting, so use_count is not raised
  // twice for it.
  if (asset == sprite.asset) return SpriteSourceResult::kShown;
  if (asset->type != kLumpTin && asset->type != kLumpPng && asset->type != kLumpJpg)
    return SpriteSourceResult::kNotAPicture;

  // Counted before decoding so that nothing can evict it meanwhile.
  ++asset->use_count;
  SpriteSource* source = SourceFor(*asset, reason);
  if (!source) {
    // This undoes the count taken above; the sprite keeps its old source and asset.
    --asset->use_count;
    return SpriteSourceResult::kUnreadable;
  }
  auto found = private_sources_.find(asset);
  // A private entry that SourceFor has just created starts at 0 users, so the first sprite brings
  // it to 1. Attached sources are counted only through use_count.
  if (found != private_sources_.end()) ++found->second.users;

  // The old asset is let go only once the sprite no longer shows it.
  LoadedAsset* old = sprite.asset;
  sprite.SetSource(source);
  sprite.asset = asset;
  // The old asset is released after the switch; Release does nothing for a sprite that showed no
  // asset before.
  Release(old);
  // Only PNG and JPEG sources start their one animation here.
  if (asset->type != kLumpTin) sprite.PlayAnimation(1, 1);
  return SpriteSourceResult::kShown;
}

void SpriteStage::Release(LoadedAsset* asset) {
  if (!asset) return;
  --asset->use_count;
  auto found = private_sources_.find(asset);
  // A private source is freed when its last sprite lets go. Sources attached to the asset stay
  // with the asset manager.
  if (found != private_sources_.end() && --found->second.users <= 0) private_sources_.erase(found);
}

SpriteSource* SpriteStage::EditableSource(const Sprite& sprite) {
  if (!sprite.asset || !sprite.source) return nullptr;
  // The sprite's source must be the very one held by the asset or the private map. Any other
  // source gives null, and the rotation calls then do nothing.
  if (auto* source = dynamic_cast<SpriteSource*>(sprite.asset->decoded.get()); source == sprite.source)
    return source;
  auto found = private_sources_.find(sprite.asset);
  if (found != private_sources_.end() && found->second.source.get() == sprite.source)
    return found->second.source.get();
  return nullptr;
}

// Only a source attached to the asset updates extra_size, so the asset's cost follows its rotated
// frames; private sources are not charged.
void SpriteStage::AfterSourceGrew(const Sprite& sprite) {
  // Rotated copies cost memory like the pictures the source came with.
  if (sprite.asset && sprite.asset->decoded.get() == sprite.source) sprite.asset->extra_size = sprite.source->packed_bytes;
}

void SpriteStage::RotateScaleFrames(Sprite& sprite, int32_t frame_number, int32_t part, float angle, float scale) {
  SpriteSource* source = EditableSource(sprite);
  if (!source || !sprite.animation) return;
  SpriteAnimation* animation = source->Animation(sprite.animation_number);
  if (!animation) return;
  // Rotation works from the asset's own bytes, so the sprite must still name the asset its source
  // came from.
  vorlax::RotateScaleFrames(*source, *animation, part, frame_number, BytesOf(*sprite.asset), angle, scale);
  AfterSourceGrew(sprite);
}

float SpriteStage::RotateEvenly(Sprite& sprite) {
  SpriteSource* source = EditableSource(sprite);
  if (!source || !sprite.animation) return 0.0f;
  SpriteAnimation* animation = source->Animation(sprite.animation_number);
  if (!animation) return 0.0f;
  // For example, an animation of 8 frames gives a step of 45, and frame 3 is turned by 90.
  float step = RotateAnimationEvenly(*source, *animation, BytesOf(*sprite.asset));
  AfterSourceGrew(sprite);
  return step;
}

std::vector<SpritePageRow> SpriteStage::PageRows() const {
  std::vector<SpritePageRow> rows;
  table_.ForEach([&rows](Sprite& sprite) {
    SpritePageRow row;
    row.id = sprite.id;
    if (sprite.asset) {
      row.has_asset = true;
      row.asset_id = sprite.asset->id;
      row.asset_symbol = sprite.asset->symbol;
    }
    row.x = TruncateToInt(sprite.x);
    row.y = TruncateToInt(sprite.y);
    // Part 0 asks for the current frame's bounds over all parts; Extent turns them into width and
    // height.
    SpriteRect bounds = sprite.FrameBounds(0, TruncateToInt(sprite.frame));
    row.width = Extent(bounds.left, bounds.right);
    row.height = Extent(bounds.top, bounds.bottom);
    row.z = sprite.z;
    row.hidden = sprite.hidden != 0;
    row.animation_id = sprite.animation_id;
    row.frame = TruncateToInt(sprite.frame);
    row.play_state = sprite.play_state;
    rows.push_back(std::move(row));
  });
  return rows;
}

}  // namespace vorlax
