/*
 * Holds the ownership tree of an INI document: each node owns its children through unique_ptr and
 * keeps a plain pointer to its parent, which AddChild sets. Lookups scan one level's children in
 * order and ignore letter case, while depth and ancestry walk the parent pointers upward. The Make
 * functions build detached nodes of each kind for AddChild to attach.
 */
#include "prefs/prefs_node.h"

#include "prefs/ini_text.h"

namespace vorlax {

PrefsNode::~PrefsNode() { ClearChildren(); }

void PrefsNode::ClearChildren() {
  // Move the whole subtree into one list first, so that each node dies with
  // no children of its own and destruction never recurses.
  std::vector<std::unique_ptr<PrefsNode>> pending = std::move(children);
  // A moved-from vector is valid but unspecified, so it is emptied explicitly.
  children.clear();
  while (!pending.empty()) {
    std::unique_ptr<PrefsNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    // The popped node has no children left, so when it is destroyed at the end of this pass it
    // frees only its own strings.
    node->children.clear();
  }
}

int PrefsNode::Depth() const {
  int depth = 0;
  for (const PrefsNode* node = parent; node; node = node->parent) ++depth;
  return depth;
}

PrefsNode* PrefsNode::FindSection(std::string_view wanted) const {
  for (const auto& child : children) {
    // Only kSection matches, so the root and deleted sections are never found.
    if (child->kind == PrefsNodeKind::kSection && EqualsIgnoringCase(child->name, wanted)) return child.get();
  }
  return nullptr;
}

PrefsNode* PrefsNode::FindKey(std::string_view wanted) const {
  for (const auto& child : children) {
    if (child->kind == PrefsNodeKind::kKey && EqualsIgnoringCase(child->name, wanted)) return child.get();
  }
  return nullptr;
}

bool PrefsNode::HasSubsections() const {
  for (const auto& child : children) {
    if (child->kind == PrefsNodeKind::kSection) return true;
  }
  return false;
}

bool PrefsNode::IsWithin(const PrefsNode* ancestor) const {
  for (const PrefsNode* node = this; node; node = node->parent) {
    if (node == ancestor) return true;
  }
  return false;
}

PrefsNode* PrefsNode::AddChild(std::unique_ptr<PrefsNode> child) {
  child->parent = this;
  children.push_back(std::move(child));
  // The returned pointer stays valid while the node is in the tree, because the vector holds
  // unique_ptrs and reallocation moves only those.
  return children.back().get();
}

std::unique_ptr<PrefsNode> MakeRootNode() {
  auto node = std::make_unique<PrefsNode>();
  node->kind = PrefsNodeKind::kRoot;
  node->name = "Root";
  return node;
}

std::unique_ptr<PrefsNode> MakeSectionNode(std::string_view name, bool flat) {
  auto node = std::make_unique<PrefsNode>();
  node->kind = PrefsNodeKind::kSection;
  node->name = name;
  node->flat = flat;
  return node;
}

std::unique_ptr<PrefsNode> MakeKeyNode(std::string_view name, std::string_view value) {
  auto node = std::make_unique<PrefsNode>();
  node->kind = PrefsNodeKind::kKey;
  node->name = name;
  node->value = value;
  return node;
}

std::unique_ptr<PrefsNode> MakeRawLineNode(std::string_view text) {
  auto node = std::make_unique<PrefsNode>();
  node->kind = PrefsNodeKind::kRawLine;
  node->text = text;
  return node;
}

}  // namespace vorlax
