#include "prefs/prefs_parser.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "prefs/ini_text.h"

namespace vorlax {

PrefsLine ClassifyPrefsLine(std::string_view line) {
  std::string_view text = SkipBlanks(line);
  PrefsLine result;
  if (text.empty()) return result;
  bool has_equals = text.find('=') != std::string_view::npos;
  if (text[0] == '[' && !has_equals) {
    size_t close = text.find(']');
    if (close != std::string_view::npos) {
      result.kind = PrefsLineKind::kFlatHeader;
      result.name = text.substr(1, close - 1);
    } else {
      result.kind = PrefsLineKind::kNestedHeader;
      result.name = text.substr(1);
    }
    return result;
  }
  if (text[0] == ']' && (text.size() == 1 || IsBlank(text[1]))) {
    result.kind = PrefsLineKind::kClosing;
    return result;
  }
  if (text[0] != ';' && has_equals) {
    size_t equals = text.find('=');
    result.kind = PrefsLineKind::kKey;
    result.name = TrimBlanks(text.substr(0, equals));
    result.value = TrimBlanks(text.substr(equals + 1));
  }
  return result;
}

namespace {

// The three kinds of parse level: the top level, inside a flat section (its
// entries run to the next header), inside a nested section (to its "]").
enum class Level { kTop, kFlat, kNested };

struct OpenLevel {
  PrefsNode* section;
  Level level;
};

// Finds the sections met so far by parent and name without scanning the
// parent's children each time: a file with many sections would otherwise
// take time with the square of their number to read.
class SectionIndex {
 public:
  PrefsNode* Find(PrefsNode& parent, std::string_view name) {
    auto& names = NamesOf(parent);
    auto found = names.find(LowerCase(name));
    return found == names.end() ? nullptr : found->second;
  }

  PrefsNode* Add(PrefsNode& parent, std::string_view name, bool flat) {
    PrefsNode* section = parent.AddChild(MakeSectionNode(name, flat));
    NamesOf(parent).emplace(LowerCase(name), section);
    return section;
  }

 private:
  static std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
  }

  // A parent's names, taken from the sections it already holds on first use.
  std::unordered_map<std::string, PrefsNode*>& NamesOf(PrefsNode& parent) {
    auto [entry, created] = by_parent_.try_emplace(&parent);
    if (created) {
      for (const auto& child : parent.children) {
        if (child->kind == PrefsNodeKind::kSection) entry->second.emplace(LowerCase(child->name), child.get());
      }
    }
    return entry->second;
  }

  std::unordered_map<const PrefsNode*, std::unordered_map<std::string, PrefsNode*>> by_parent_;
};

}  // namespace

PrefsError ParsePrefsText(std::string_view text, PrefsNode& root) {
  // The levels of the recursive description live on an explicit stack, so
  // that deep nesting in a crafted file cannot exhaust the call stack. A
  // level that "hands a header line back" is popped and the line is then
  // handled by the level below it.
  std::vector<OpenLevel> levels{{&root, Level::kTop}};
  SectionIndex sections;
  size_t pos = 0;
  std::string_view line;
  while (TakeLine(text, pos, line)) {
    PrefsLine parsed = ClassifyPrefsLine(line);
    switch (parsed.kind) {
      case PrefsLineKind::kFlatHeader: {
        levels.resize(1);
        if (parsed.name.empty()) return PrefsError::kCannotOpen;
        PrefsNode* section = sections.Find(root, parsed.name);
        if (!section) section = sections.Add(root, parsed.name, true);
        levels.push_back({section, Level::kFlat});
        break;
      }
      case PrefsLineKind::kNestedHeader: {
        if (levels.back().level == Level::kFlat) levels.pop_back();
        if (parsed.name.empty()) {
          return levels.back().level == Level::kTop ? PrefsError::kCannotOpen : PrefsError::kSectionSyntax;
        }
        PrefsNode* parent = levels.back().section;
        PrefsNode* section = sections.Find(*parent, parsed.name);
        if (!section) {
          if (parent->Depth() >= kMaxSectionDepth) return PrefsError::kSectionSyntax;
          section = sections.Add(*parent, parsed.name, false);
        }
        levels.push_back({section, Level::kNested});
        break;
      }
      case PrefsLineKind::kClosing:
        switch (levels.back().level) {
          case Level::kNested:
            levels.pop_back();
            break;
          case Level::kTop:
            return PrefsError::kCannotOpen;
          case Level::kFlat:
            return PrefsError::kSectionSyntax;
        }
        break;
      case PrefsLineKind::kKey:
        levels.back().section->AddChild(MakeKeyNode(parsed.name, parsed.value));
        break;
      case PrefsLineKind::kRaw:
        levels.back().section->AddChild(MakeRawLineNode(line));
        break;
    }
  }
  return PrefsError::kOk;
}

}  // namespace vorlax
