// The pictures a tile map's cells show. Each tile asset is decoded once, as a
// PNG, and the packed picture is attached to the asset as its decoded form,
// so that every cell (and every later map) showing that tile shares it.
// Every cell that resolves a tile counts once in the asset's use count, which
// keeps the asset and its picture cached while the map shows it.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "assets/asset_manager.h"
#include "assets/loaded_asset.h"
#include "graphics/surface.h"

namespace vorlax {

// A tile asset's decoded form: its packed picture, or an empty surface when
// the bytes did not decode (it then draws nothing). A type of its own, so
// that a sprite never takes it for a sprite source, nor a tile a sprite
// source for a picture.
class TilePicture : public DecodedForm {
 public:
  Surface picture;
};

// A resolved tile picture, with the rows of an opaque-encoded picture laid
// bare so that a tile wholly inside the target can be copied row by row
// without the general blit's per-call work (the pixels are the same).
struct TileImage {
  const Surface* picture = nullptr;
  const uint8_t* opaque_rows = nullptr;  // null: draw through BlitPacked
  size_t opaque_pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class TilePictures {
 public:
  // Resolve's answer for an asset that cannot be had.
  static constexpr int32_t kMissing = -1;

  explicit TilePictures(AssetManager& assets) : assets_(assets) {}
  TilePictures(const TilePictures&) = delete;
  TilePictures& operator=(const TilePictures&) = delete;

  // One more cell shows tile asset `id`: counts the use and returns the
  // entry of its picture, decoding the picture when the asset has none yet.
  // A missing asset is reported ("Can't find Tile Asset %d") and gives
  // kMissing, counting nothing; bytes that do not decode are reported ("Error
  // opening Tile Asset %d") once per asset and give an empty picture.
  int32_t Resolve(AssetId id);
  // The picture of an entry Resolve returned.
  const Surface& Picture(int32_t entry) const { return *entries_[static_cast<size_t>(entry)].image.picture; }
  const TileImage& Image(int32_t entry) const { return entries_[static_cast<size_t>(entry)].image; }
  // One cell that resolved `entry` lets it go.
  void Release(int32_t entry) { --entries_[static_cast<size_t>(entry)].asset->use_count; }

  // Assets resolved so far.
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    LoadedAsset* asset;
    TileImage image;
  };

  // The asset's picture, decoded and attached now when it has none.
  const Surface* PictureOf(LoadedAsset& asset);

  AssetManager& assets_;
  std::vector<Entry> entries_;
  std::unordered_map<AssetId, int32_t> entry_of_;
  // Pictures of assets whose decoded form belongs to another consumer (a PNG
  // that a sprite shows): kept here for as long as the map.
  std::vector<std::unique_ptr<TilePicture>> private_pictures_;
};

}  // namespace vorlax
