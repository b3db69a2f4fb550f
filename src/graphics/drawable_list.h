// The engine's drawables in ascending depth; among equal depths the newest
// comes last, so it is drawn on top.
//
// Games move hundreds of sprites a frame and re-sort them by y through
// ChangeDepth, so the list is not a plain array: each depth in use has a
// group, a linked list of its entries oldest first, and the groups are kept
// in a balanced tree by depth; a hash index finds a drawable's entries.
// Adding, changing a depth and removing each cost O(log d) for d depths in
// use (at most the number of entries), plus an expected O(1) lookup.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <unordered_map>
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
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

 private:
  struct Node;
  // The entries of one depth, oldest first.
  struct Group {
    Node* first = nullptr;
    Node* last = nullptr;
  };
  using Groups = std::pmr::map<int32_t, Group>;

  struct Node {
    Drawable* drawable;
    // When the entry was placed: a pass skips entries placed after it began.
    uint64_t sequence;
    Groups::iterator group;  // its depth is group->first
    Node* previous;
    Node* next;
    // The drawable's other entries (rarely any), in no order.
    Node* same_drawable;
  };

  // One pass in progress (passes may nest: a drawable's work may run one).
  // `next` is the entry after the one being visited, kept current as
  // entries are taken out.
  struct Pass {
    Pass* outer;
    Node* next;
  };

  template <typename Visit>
  void VisitAll(Visit visit);
  // The drawable's first entry in list order, or null.
  Node* FirstEntry(Drawable* drawable) const;
  // Links the node last among the entries of `depth`, as the newest.
  void Place(Node* node, int32_t depth);
  // Unlinks the node from its group, dropping the group once empty.
  void Unplace(Node* node);
  Node* Successor(const Node* node) const;

  // Nodes, groups and the index come from a pool of their own rather than
  // from among the drawables (a sprite is kilobytes), so that the list's
  // work touches few memory pages even with thousands of entries.
  std::pmr::unsynchronized_pool_resource pool_;
  Groups groups_{&pool_};
  // Each listed drawable's most recently added entry; the others follow
  // through same_drawable.
  std::pmr::unordered_map<Drawable*, Node*> index_{&pool_};
  size_t size_ = 0;
  uint64_t next_sequence_ = 0;
  Pass* passes_ = nullptr;
};

}  // namespace vorlax
