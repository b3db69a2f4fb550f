#include "assets/loaded_asset.h"

namespace vorlax {

LoadedAsset::~LoadedAsset() {
  // What is not owned is only let go of, never freed.
  if (data_not_owned) static_cast<void>(data.release());
  if (decoded_not_owned) static_cast<void>(decoded.release());
}

}  // namespace vorlax
