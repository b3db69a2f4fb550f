// PrefsNode: one line of a PrefsDocument document, kept in its parent
// section's ordered list of children.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlax {

// The codes are the node kinds scripts and the debugger see.
enum class PrefsNodeKind : int {
  kKey = 1,
  kRawLine = 2,
  kSection = 3,
  kRoot = 4,
  // Removed by delete section: never found and never written, but kept in
  // place so that an iteration over its parent goes on undisturbed.
  kDeletedSection = 5,
};

// Sections nest at most this deep below the root. Each level indents every
// line below it by two more spaces, so unbounded nesting from a crafted file
// would make the written text grow with the square of its length.
inline constexpr int kMaxSectionDepth = 100;

struct PrefsNode {
  PrefsNodeKind kind = PrefsNodeKind::kRawLine;
  std::string name;   // a key's or a section's name
  std::string value;  // a key's value
  std::string text;   // a raw line exactly as it was read or added
  // A section opened by a "[Name]" header (or made at the top level through
  // a path): written in that form while it has no subsections.
  bool flat = false;
  PrefsNode* parent = nullptr;
  std::vector<std::unique_ptr<PrefsNode>> children;

  PrefsNode() = default;
  ~PrefsNode();
  PrefsNode(const PrefsNode&) = delete;
  PrefsNode& operator=(const PrefsNode&) = delete;

  bool IsSection() const { return kind == PrefsNodeKind::kSection || kind == PrefsNodeKind::kRoot; }
  // The number of sections between this one and the root (the root is 0).
  int Depth() const;
  // The first section (not deleted) or key among the children with that
  // name, letter case ignored.
  PrefsNode* FindSection(std::string_view wanted) const;
  PrefsNode* FindKey(std::string_view wanted) const;
  bool HasSubsections() const;
  // True when `ancestor` is this node or one of its parents.
  bool IsWithin(const PrefsNode* ancestor) const;

  PrefsNode* AddChild(std::unique_ptr<PrefsNode> child);
  // Frees every child without recursing (nesting can be deep).
  void ClearChildren();
};

std::unique_ptr<PrefsNode> MakeRootNode();
std::unique_ptr<PrefsNode> MakeSectionNode(std::string_view name, bool flat);
std::unique_ptr<PrefsNode> MakeKeyNode(std::string_view name, std::string_view value);
std::unique_ptr<PrefsNode> MakeRawLineNode(std::string_view text);

}  // namespace vorlax
