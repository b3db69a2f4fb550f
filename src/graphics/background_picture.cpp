/*
 * Fetches an asset, decodes it as PNG or JPEG according to its lump type, and copies the picture
 * onto the background at the origin, returning which step failed when nothing is drawn.
 */
#include "graphics/background_picture.h"

#include <span>

#include "assets/asset_manager.h"
#include "graphics/blit.h"
#include "graphics/image_pack.h"

namespace vorlax {

BackgroundResult DrawBackgroundPicture(AssetManager& assets, AssetId asset, int32_t flags,
                                       Surface& background) {
  LoadedAsset* loaded = assets.Get(asset);
  if (!loaded) return BackgroundResult::kMissing;
  std::span<const uint8_t> bytes(loaded->bytes(), loaded->size);
  Surface picture;
  bool decoded = false;
  if (loaded->type == kLumpPng) {
    decoded = SurfaceFromPng(picture, bytes, 0.0f, 1.0f);
  } else if (loaded->type == kLumpJpg) {
    decoded = SurfaceFromJpeg(picture, bytes, (flags & kBackgroundDither) ? kPackDither : 0);
  } else {
    return BackgroundResult::kBadType;
  }
  if (!decoded) return BackgroundResult::kBadImage;
  // With no clip rectangle, BlitPacked still limits drawing to the background's own size, so a
  // larger picture is cut at the right and bottom edges.
  BlitPacked(background, 0, 0, nullptr, picture, BlitParams{});
  return BackgroundResult::kDrawn;
}

}  // namespace vorlax
