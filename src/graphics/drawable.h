// Everything the engine draws each frame (sprites, tile-map layers) is a
// Drawable in the engine's depth-ordered list.
#pragma once
#include <cstdint>

#include "graphics/surface.h"

namespace vorlax {

class Drawable {
 public:
  virtual ~Drawable() = default;
  // Into the back buffer (or another plain surface).
  virtual void Draw(Surface& target) = 0;
  // Once a frame after the scripts ran.
  virtual void Update() = 0;
  // Once a frame before the scripts run, while a back buffer exists.
  virtual void Prepare() = 0;
  // The depth the list gives it when it is added.
  virtual void TakeDepth(int32_t depth) = 0;

  // The attachment reference: the drawable this one moves with, if any.
  Drawable* parent = nullptr;
  // Position (sprites) or scroll offset (tile layers); kept here so that an
  // attached drawable can read its parent's position whatever its kind.
  float x = 0.0f;
  float y = 0.0f;
};

}  // namespace vorlax
