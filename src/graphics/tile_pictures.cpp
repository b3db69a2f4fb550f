#include "graphics/tile_pictures.h"

#include <span>
#include <string>

#include "graphics/image_pack.h"
#include "messages/messages.h"
#include "text/format.h"

namespace vorlax {
namespace {

std::unique_ptr<TilePicture> DecodeTile(const LoadedAsset& asset) {
  auto decoded = std::make_unique<TilePicture>();
  std::span<const uint8_t> bytes(asset.bytes(), asset.size);
  if (!SurfaceFromPng(decoded->picture, bytes, 0.0f, 1.0f)) {
    FatalReport(FormatText("Error opening Tile Asset %d", static_cast<int>(asset.id)));
    decoded->picture.Free();
  }
  return decoded;
}

}  // namespace

int32_t TilePictures::Resolve(AssetId id) {
  auto known = entry_of_.find(id);
  if (known != entry_of_.end()) {
    ++entries_[static_cast<size_t>(known->second)].asset->use_count;
    return known->second;
  }
  LoadedAsset* asset = assets_.Get(id);
  if (!asset) {
    FatalReport(FormatText("Can't find Tile Asset %d", static_cast<int>(id)));
    return kMissing;
  }
  // Counted before decoding so that nothing can evict it meanwhile.
  ++asset->use_count;
  const Surface* picture = PictureOf(*asset);
  int32_t entry = static_cast<int32_t>(entries_.size());
  entries_.push_back(Entry{asset, picture});
  entry_of_.emplace(id, entry);
  return entry;
}

const Surface* TilePictures::PictureOf(LoadedAsset& asset) {
  if (auto* attached = dynamic_cast<TilePicture*>(asset.decoded.get())) return &attached->picture;
  std::unique_ptr<TilePicture> decoded = DecodeTile(asset);
  const Surface* picture = &decoded->picture;
  if (asset.decoded) {
    private_pictures_.push_back(std::move(decoded));
  } else {
    int64_t size = decoded->picture.packed_size;
    assets_.AttachDecodedForm(asset, std::move(decoded), size);
  }
  return picture;
}

}  // namespace vorlax
