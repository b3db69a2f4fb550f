#include "graphics/drawable_list.h"

#include <limits>

namespace vorlax {

void DrawableList::Add(Drawable* drawable, int32_t depth) {
  drawable->TakeDepth(depth);
  // A new sequence is greater than every other: last among its equals.
  const Key key{depth, next_sequence_++};
  const Order::iterator entry = order_.emplace(key, drawable).first;
  places_.insert(Place{drawable, key, entry});
}

void DrawableList::ChangeDepth(Drawable* drawable, int32_t depth) {
  const auto place = FirstPlace(drawable);
  if (place == places_.end()) {
    Add(drawable, depth);
    return;
  }
  // Remove and add again, moving the two tree nodes rather than freeing
  // and allocating them: games do this for every sprite every frame.
  LeavingPasses(place->entry);
  Order::node_type entry_node = order_.extract(place->entry);
  const auto next_place = std::next(place);
  auto place_node = places_.extract(place);

  drawable->TakeDepth(depth);
  const Key key{depth, next_sequence_++};
  entry_node.key() = key;
  const Order::iterator entry = order_.insert(std::move(entry_node)).position;
  place_node.value().key = key;
  place_node.value().entry = entry;
  // The drawable's only entry, the usual case, goes back where it was.
  places_.insert(next_place, std::move(place_node));
}

void DrawableList::Remove(Drawable* drawable, bool clear_parents) {
  const auto place = FirstPlace(drawable);
  if (place != places_.end()) {
    LeavingPasses(place->entry);
    order_.erase(place->entry);
    places_.erase(place);
  }
  if (!clear_parents) return;
  for (auto& [key, other] : order_) {
    if (other->parent == drawable) other->parent = nullptr;
  }
}

std::set<DrawableList::Place>::const_iterator DrawableList::FirstPlace(Drawable* drawable) const {
  const Key lowest{std::numeric_limits<int32_t>::min(), 0};
  const auto found = places_.lower_bound(Place{drawable, lowest, {}});
  if (found == places_.end() || found->drawable != drawable) return places_.end();
  return found;
}

void DrawableList::LeavingPasses(Order::iterator entry) {
  for (Pass* pass = passes_; pass; pass = pass->outer) {
    if (!pass->current_removed && pass->current == entry) pass->current_removed = true;
  }
}

template <typename Visit>
void DrawableList::VisitAll(Visit visit) {
  // Entries added from here on have this sequence or a later one.
  const uint64_t listed_before = next_sequence_;
  Pass pass{passes_, order_.end(), false};
  passes_ = &pass;
  struct Finish {
    DrawableList& list;
    Pass& pass;
    ~Finish() { list.passes_ = pass.outer; }
  } finish{*this, pass};

  Order::iterator at = order_.begin();
  while (at != order_.end()) {
    if (at->first.sequence >= listed_before) {
      ++at;
      continue;
    }
    const Key key = at->first;
    pass.current = at;
    pass.current_removed = false;
    visit(*at->second);
    // Taken out during its own turn: go on from where it stood.
    at = pass.current_removed ? order_.upper_bound(key) : std::next(at);
  }
}

void DrawableList::PrepareAll() {
  VisitAll([](Drawable& drawable) { drawable.Prepare(); });
}

void DrawableList::UpdateAll() {
  VisitAll([](Drawable& drawable) { drawable.Update(); });
}

void DrawableList::DrawAll(Surface& target) {
  VisitAll([&target](Drawable& drawable) { drawable.Draw(target); });
}

std::vector<DrawableList::Entry> DrawableList::entries() const {
  std::vector<Entry> listed;
  listed.reserve(order_.size());
  for (const auto& [key, drawable] : order_) listed.push_back(Entry{drawable, key.depth});
  return listed;
}

}  // namespace vorlax
