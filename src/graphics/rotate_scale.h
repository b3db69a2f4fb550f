// The rotation and scaling filter, applied to 32-bit pictures before packing.
#pragma once
#include <optional>

#include "graphics/picture.h"

namespace vorlax {

// rotateScale: angle in degrees (positive turns clockwise on screen), scale
// > 0. nullopt for a scale that is zero, negative or not a number, or a
// result too large to allocate.
std::optional<Picture32> RotateScale(const Picture32& source, float angle, float scale);

}  // namespace vorlax
