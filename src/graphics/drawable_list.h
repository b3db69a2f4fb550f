// The engine's drawables in ascending depth; among equal depths the newest
// comes last, so it is drawn on top.
//
// Games move hundreds of sprites a frame and re-sort them by y through
// ChangeDepth, so the list is a balanced tree keyed by (depth, order of
// adding) with an index from drawable to its entries: adding, changing a
// depth and removing each cost O(log n).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "graphics/drawable.h"

namespace vorlax {

class DrawableList {
 public:
  struct Entry {
    Drawable* drawable;
    int32_t depth;
    bool operator==(const Entry&) const = default;
  };

  DrawableList() = default;
  // Passes in progress point into the list: it stays where it is.
  DrawableList(const DrawableList&) = delete;
  DrawableList& operator=(const DrawableList&) = delete;

  // Hands the drawable its depth, then places it after every entry whose
  // depth is not greater. A drawable may be listed more than once.
  void Add(Drawable* drawable, int32_t depth);
  // Remove, then add with the new depth: the drawable goes on top of its
  // equals even when the depth does not change.
  void ChangeDepth(Drawable* drawable, int32_t depth);
  // Takes out the first entry (in list order) for the drawable, if any;
  // with clear_parents, every other listed drawable attached to it is
  // detached (a scan of the whole list, as `parent` is a plain field).
  void Remove(Drawable* drawable, bool clear_parents);

  // The passes visit in list order the entries that were listed when the
  // pass began. What a drawable's work does to the list meanwhile is safe:
  // an entry removed before its turn is not visited (so a drawable may
  // remove and free another, or itself); an entry added during the pass,
  // including one re-added by ChangeDepth, waits for the next pass. So
  // every drawable is visited at most once per listing and a pass always
  // ends, whatever its drawables spawn.
  void PrepareAll();
  void UpdateAll();
  void DrawAll(Surface& target);

  // The list in order, as a copy (tests, the debug page).
  std::vector<Entry> entries() const;
  bool empty() const { return order_.empty(); }
  size_t size() const { return order_.size(); }

 private:
  // Place in the list: by depth, then by when the entry was added.
  struct Key {
    int32_t depth;
    uint64_t sequence;
    auto operator<=>(const Key&) const = default;
  };
  using Order = std::map<Key, Drawable*>;

  // The index: every entry by drawable, its first in list order first.
  struct Place {
    Drawable* drawable;
    Key key;
    // The entry in order_; not part of the ordering.
    mutable Order::iterator entry;
    bool operator<(const Place& other) const {
      if (drawable != other.drawable) return std::less<Drawable*>()(drawable, other.drawable);
      return key < other.key;
    }
  };

  // One pass in progress (passes may nest: a drawable's work may run one).
  struct Pass {
    Pass* outer;
    Order::iterator current;
    bool current_removed;
  };

  template <typename Visit>
  void VisitAll(Visit visit);
  // The first entry of the drawable in the index, or end.
  std::set<Place>::const_iterator FirstPlace(Drawable* drawable) const;
  // Tells the passes visiting this entry that it is being taken out.
  void LeavingPasses(Order::iterator entry);

  Order order_;
  std::set<Place> places_;
  uint64_t next_sequence_ = 0;
  Pass* passes_ = nullptr;
};

}  // namespace vorlax
