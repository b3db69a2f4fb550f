/*
 * Keeps the drawables in depth order. An ordered map gives each depth a group holding a doubly
 * linked list of nodes, and the nodes come from a private pool. A hash index points to each
 * drawable's newest node, and its other nodes are chained through same_drawable. Each placement
 * stamps the node with a rising sequence, so a pass can skip nodes placed after it began. Each
 * running pass is kept on a stack of Pass records, and Unplace moves their `next` off any node it
 * takes out.
 */
#include "graphics/drawable_list.h"

#include <iterator>

namespace vorlax {

// TakeDepth is called before the node is linked in. The new node becomes the head of the
// drawable's index chain, in front of any older entries.
void DrawableList::Add(Drawable* drawable, int32_t depth) {
  drawable->TakeDepth(depth);
  std::pmr::polymorphic_allocator<Node> allocate(&pool_);
  Node* node = allocate.new_object<Node>();
  node->drawable = drawable;
  Place(node, depth);
  Node*& latest = index_[drawable];
  node->same_drawable = latest;
  latest = node;
  ++size_;
}

void DrawableList::ChangeDepth(Drawable* drawable, int32_t depth) {
  Node* node = FirstEntry(drawable);
  if (!node) {
    Add(drawable, depth);
    return;
  }
  // Remove and add again, keeping the node and its place in the index:
  // games do this for every sprite every frame.
  Unplace(node);
  drawable->TakeDepth(depth);
  Place(node, depth);
}

void DrawableList::Remove(Drawable* drawable, bool clear_parents) {
  if (Node* node = FirstEntry(drawable)) {
    Unplace(node);
    auto indexed = index_.find(drawable);
    // Walks the same_drawable chain to the link that points at this node and splices it out. The
    // index entry is dropped once the chain is empty.
    Node** link = &indexed->second;
    while (*link != node) link = &(*link)->same_drawable;
    *link = node->same_drawable;
    if (!indexed->second) index_.erase(indexed);
    std::pmr::polymorphic_allocator<Node>(&pool_).delete_object(node);
    --size_;
  }
  // The parent scan runs even when the drawable had no entry.
  if (!clear_parents) return;
  for (auto& [depth, group] : groups_) {
    for (Node* other = group.first; other; other = other->next) {
      if (other->drawable->parent == drawable) other->drawable->parent = nullptr;
    }
  }
}

DrawableList::Node* DrawableList::FirstEntry(Drawable* drawable) const {
  const auto indexed = index_.find(drawable);
  if (indexed == index_.end()) return nullptr;
  Node* first = indexed->second;
  for (Node* other = first->same_drawable; other; other = other->same_drawable) {
    // List order is depth first, then placement order. For example, at equal depth 5, sequence 3
    // comes before sequence 9.
    const int32_t depth = other->group->first, first_depth = first->group->first;
    if (depth < first_depth || (depth == first_depth && other->sequence < first->sequence)) first = other;
  }
  return first;
}

void DrawableList::Place(Node* node, int32_t depth) {
  // A re-placed node takes a fresh sequence, so passes already running treat it as new and skip
  // it.
  node->sequence = next_sequence_++;
  node->group = groups_.try_emplace(depth).first;
  Group& group = node->group->second;
  node->previous = group.last;
  node->next = nullptr;
  if (group.last) {
    group.last->next = node;
  } else {
    group.first = node;
  }
  group.last = node;
}

void DrawableList::Unplace(Node* node) {
  // Every nested pass is advanced here, not only the innermost one.
  for (Pass* pass = passes_; pass; pass = pass->outer) {
    if (pass->next == node) pass->next = Successor(node);
  }
  Group& group = node->group->second;
  (node->previous ? node->previous->next : group.first) = node->next;
  (node->next ? node->next->previous : group.last) = node->previous;
  // The node's group iterator goes stale after this, so it must be re-placed or freed.
  if (!group.first) groups_.erase(node->group);
}

DrawableList::Node* DrawableList::Successor(const Node* node) const {
  if (node->next) return node->next;
  const auto following = std::next(node->group);
  return following == groups_.end() ? nullptr : following->second.first;
}

template <typename Visit>
void DrawableList::VisitAll(Visit visit) {
  // Entries placed from here on have this sequence or a later one.
  const uint64_t listed_before = next_sequence_;
  Pass pass{passes_, nullptr};
  passes_ = &pass;
  struct Finish {
    DrawableList& list;
    Pass& pass;
    // Pops this pass even when a visit throws.
    ~Finish() { list.passes_ = pass.outer; }
  } finish{*this, pass};

  Node* at = groups_.empty() ? nullptr : groups_.begin()->second.first;
  while (at) {
    // Read before the visit, which may free the node.
    pass.next = Successor(at);
    // Skips nodes placed or re-placed after the pass started.
    if (at->sequence < listed_before) visit(*at->drawable);
    at = pass.next;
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
  listed.reserve(size_);
  for (const auto& [depth, group] : groups_) {
    for (const Node* node = group.first; node; node = node->next) listed.push_back(Entry{node->drawable, depth});
  }
  return listed;
}

}  // namespace vorlax
