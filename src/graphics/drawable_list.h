// The engine's drawables in ascending depth; among equal depths the newest
// comes last, so it is drawn on top.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/drawable.h"

namespace vorlax {

class DrawableList {
 public:
  struct Entry {
    Drawable* drawable;
    int32_t depth;
  };

  // Hands the drawable its depth, then places it before the first entry
  // whose depth is greater.
  void Add(Drawable* drawable, int32_t depth);
  // Remove, then add with the new depth.
  void ChangeDepth(Drawable* drawable, int32_t depth);
  // Takes out the first entry for the drawable; with clear_parents, every
  // other drawable attached to it is detached.
  void Remove(Drawable* drawable, bool clear_parents);

  void PrepareAll();
  void UpdateAll();
  void DrawAll(Surface& target);

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace vorlax
