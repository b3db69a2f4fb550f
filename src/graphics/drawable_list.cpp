#include "graphics/drawable_list.h"

#include <algorithm>

namespace vorlax {

void DrawableList::Add(Drawable* drawable, int32_t depth) {
  drawable->TakeDepth(depth);
  auto place = std::find_if(entries_.begin(), entries_.end(),
                            [depth](const Entry& entry) { return entry.depth > depth; });
  entries_.insert(place, Entry{drawable, depth});
}

void DrawableList::ChangeDepth(Drawable* drawable, int32_t depth) {
  Remove(drawable, false);
  Add(drawable, depth);
}

void DrawableList::Remove(Drawable* drawable, bool clear_parents) {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [drawable](const Entry& entry) { return entry.drawable == drawable; });
  if (found != entries_.end()) entries_.erase(found);
  if (!clear_parents) return;
  for (Entry& entry : entries_) {
    if (entry.drawable->parent == drawable) entry.drawable->parent = nullptr;
  }
}

// Indexes rather than iterators: a drawable's work may add to the list.
void DrawableList::PrepareAll() {
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i].drawable->Prepare();
}

void DrawableList::UpdateAll() {
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i].drawable->Update();
}

void DrawableList::DrawAll(Surface& target) {
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i].drawable->Draw(target);
}

}  // namespace vorlax
