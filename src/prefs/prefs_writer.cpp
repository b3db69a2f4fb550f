#include "prefs/prefs_writer.h"

#include <vector>

namespace vorlax {

namespace {

struct OpenSection {
  const PrefsNode* section;
  size_t next_child;
  size_t entry_depth;  // nesting level of the section's entries
  bool closed_by_bracket;
};

void Indent(std::string& out, size_t depth) { out.append(depth * 2, ' '); }

// A top-level section keeps the "[Name]" form only while nothing but another
// section follows it at the top level: a top-level key or raw line written
// after it would be read back as one of its entries.
bool NextTopLevelEntryIsSection(const PrefsNode& root, size_t index) {
  for (size_t i = index + 1; i < root.children.size(); ++i) {
    PrefsNodeKind kind = root.children[i]->kind;
    if (kind == PrefsNodeKind::kDeletedSection) continue;
    return kind == PrefsNodeKind::kSection;
  }
  return true;
}

}  // namespace

std::string WritePrefsText(const PrefsNode& root) {
  std::string out;
  // An explicit stack rather than recursion: nesting depth is bounded, but
  // the stack stays flat whatever the tree looks like.
  std::vector<OpenSection> stack{{&root, 0, 0, false}};
  while (!stack.empty()) {
    OpenSection& top = stack.back();
    if (top.next_child >= top.section->children.size()) {
      if (top.closed_by_bracket) {
        Indent(out, top.entry_depth - 1);
        out += "]\n";
      }
      stack.pop_back();
      continue;
    }
    size_t index = top.next_child++;
    const PrefsNode& child = *top.section->children[index];
    size_t depth = top.entry_depth;
    switch (child.kind) {
      case PrefsNodeKind::kKey:
        Indent(out, depth);
        out += child.name;
        out += '=';
        out += child.value;
        out += '\n';
        break;
      case PrefsNodeKind::kRawLine:
        out += child.text;
        out += '\n';
        break;
      case PrefsNodeKind::kSection: {
        bool flat_form = top.section == &root && child.flat && !child.HasSubsections() &&
                         NextTopLevelEntryIsSection(root, index);
        Indent(out, depth);
        out += '[';
        out += child.name;
        if (flat_form) {
          out += "]\n";
          stack.push_back({&child, 0, 0, false});
        } else {
          out += '\n';
          stack.push_back({&child, 0, depth + 1, true});
        }
        break;
      }
      case PrefsNodeKind::kRoot:
      case PrefsNodeKind::kDeletedSection:
        break;
    }
  }
  return out;
}

}  // namespace vorlax
