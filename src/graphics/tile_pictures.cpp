/*
 * Turns tile asset ids into numbered entries, each holding the asset and a TileImage of its
 * decoded picture. The first Resolve of an id decodes the PNG once, or reuses a decoded form
 * already attached to the asset, and every Resolve takes one use count on the asset. ImageOf lays
 * bare the rows of an opaque packed picture only after checking that they fit within its blob.
 */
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
  // On failure the empty picture is still returned, so the entry exists but holds nothing.
  if (!SurfaceFromPng(decoded->picture, bytes, 0.0f, 1.0f)) {
    FatalReport(FormatText("Error opening Tile Asset %d", static_cast<int>(asset.id)));
    decoded->picture.Free();
  }
  return decoded;
}

// Little-endian reads.
uint32_t Read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Read32(const uint8_t* p) { return Read16(p) | Read16(p + 2) << 16; }

// The opaque encoding: magic, header length, width, height and row pitch,
// then the rows. Only a blob whose every row lies within it is laid bare.
TileImage ImageOf(const Surface* picture) {
  TileImage image;
  image.picture = picture;
  // 16 bytes is enough to hold every header field read below.
  if (!picture->IsPacked() || picture->bad || picture->pixels == nullptr || picture->packed_size < 16) return image;
  const uint8_t* blob = picture->pixels;
  const auto size = static_cast<size_t>(picture->packed_size);
  if (Read32(blob) != kOpaquePackedMagic) return image;
  const size_t data = 8 + size_t{Read32(blob + 4)};
  const auto width = static_cast<int32_t>(Read16(blob + 8));
  const auto height = static_cast<int32_t>(Read16(blob + 10));
  const size_t pitch = Read16(blob + 12);
  // Two bytes per pixel: a width of 16 needs 32 bytes per row.
  const size_t row_bytes = size_t(width) * 2;
  if (width == 0 || height == 0 || pitch < row_bytes || data > size) return image;
  // The earlier check that data ≤ size keeps this subtraction from wrapping. As an example, height
  // 16 with pitch 32 needs 15 × 32 + 32 = 512 bytes.
  if (size - data < (size_t(height) - 1) * pitch + row_bytes) return image;
  image.opaque_rows = blob + data;
  image.opaque_pitch = pitch;
  image.width = width;
  image.height = height;
  return image;
}

}  // namespace

int32_t TilePictures::Resolve(AssetId id) {
  auto known = entry_of_.find(id);
  if (known != entry_of_.end()) {
    // Each call adds one use, even for an id that is already known.
    ++entries_[static_cast<size_t>(known->second)].asset->use_count;
    return known->second;
  }
  LoadedAsset* asset = assets_.Get(id);
  if (!asset) {
    FatalReport(FormatText("Can't find Tile Asset %d", static_cast<int>(id)));
    // Nothing is stored in entry_of_, so a later Resolve of this id looks the asset up again.
    return kMissing;
  }
  // Counted before decoding so that nothing can evict it meanwhile.
  ++asset->use_count;
  const Surface* picture = PictureOf(*asset);
  // Entries are only ever appended, so an index stays valid for the lifetime of this object.
  int32_t entry = static_cast<int32_t>(entries_.size());
  entries_.push_back(Entry{asset, ImageOf(picture)});
  entry_of_.emplace(id, entry);
  return entry;
}

const Surface* TilePictures::PictureOf(LoadedAsset& asset) {
  if (auto* attached = dynamic_cast<TilePicture*>(asset.decoded.get())) return &attached->picture;
  std::unique_ptr<TilePicture> decoded = DecodeTile(asset);
  const Surface* picture = &decoded->picture;
  // The asset already carries some other decoded form, so the tile is kept privately for as long
  // as this object lives.
  if (asset.decoded) {
    private_pictures_.push_back(std::move(decoded));
  } else {
    int64_t size = decoded->picture.packed_size;
    assets_.AttachDecodedForm(asset, std::move(decoded), size);
  }
  return picture;
}

}  // namespace vorlax
