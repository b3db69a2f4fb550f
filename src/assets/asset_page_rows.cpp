/*
 * Builds the asset page's rows by walking the manager's loaded-list cursor from the first asset,
 * copying each asset's identity, type and hold counts.
 */
#include "assets/asset_page_rows.h"

namespace vorlax {

std::vector<AssetPageRow> AssetPageRows(AssetManager& assets) {
  std::vector<AssetPageRow> rows;
  for (LoadedAsset* asset = assets.NextLoadedAsset(true); asset; asset = assets.NextLoadedAsset(false)) {
    AssetPageRow row;
    row.symbol = asset->symbol;
    row.id = asset->id;
    // A preload thread still owns the bytes and their size.
    if (!asset->IsPreloading()) {
      row.size = asset->size;
      row.has_decoded_form = asset->decoded != nullptr;
      row.extra_size = asset->extra_size;
    }
    row.type = asset->type;
    row.use_count = asset->use_count;
    row.lock_count = asset->lock_count;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vorlax
