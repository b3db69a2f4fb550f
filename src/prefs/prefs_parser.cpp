#include "prefs/prefs_parser.h"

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

PrefsNode* GetOrCreateSection(PrefsNode& parent, std::string_view name, bool flat) {
  if (PrefsNode* existing = parent.FindSection(name)) return existing;
  return parent.AddChild(MakeSectionNode(name, flat));
}

}  // namespace

PrefsError ParsePrefsText(std::string_view text, PrefsNode& root) {
  // The levels of the recursive description live on an explicit stack, so
  // that deep nesting in a crafted file cannot exhaust the call stack. A
  // level that "hands a header line back" is popped and the line is then
  // handled by the level below it.
  std::vector<OpenLevel> levels{{&root, Level::kTop}};
  size_t pos = 0;
  std::string_view line;
  while (TakeLine(text, pos, line)) {
    PrefsLine parsed = ClassifyPrefsLine(line);
    switch (parsed.kind) {
      case PrefsLineKind::kFlatHeader: {
        levels.resize(1);
        if (parsed.name.empty()) return PrefsError::kCannotOpen;
        PrefsNode* section = GetOrCreateSection(root, parsed.name, true);
        levels.push_back({section, Level::kFlat});
        break;
      }
      case PrefsLineKind::kNestedHeader: {
        if (levels.back().level == Level::kFlat) levels.pop_back();
        if (parsed.name.empty()) {
          return levels.back().level == Level::kTop ? PrefsError::kCannotOpen : PrefsError::kSectionSyntax;
        }
        PrefsNode* parent = levels.back().section;
        PrefsNode* section = parent->FindSection(parsed.name);
        if (!section) {
          if (parent->Depth() >= kMaxSectionDepth) return PrefsError::kSectionSyntax;
          section = parent->AddChild(MakeSectionNode(parsed.name, false));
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
