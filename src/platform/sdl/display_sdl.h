// The SDL backend's constructor for the backend choice: null when SDL video
// cannot start here.
#pragma once
#include <memory>

#include "platform/display.h"

namespace vorlax::platform {

std::unique_ptr<Display> TryCreateSdlDisplay();

}  // namespace vorlax::platform
