// Reading PrefsDocument text into a tree of PrefsNodes.
#pragma once
#include <string_view>

#include "prefs/prefs_error.h"
#include "prefs/prefs_node.h"

namespace vorlax {

enum class PrefsLineKind {
  kFlatHeader,    // [Name]
  kNestedHeader,  // [Name
  kClosing,       // ] alone, or followed by a space or a tab
  kKey,           // name = value
  kRaw,           // comments, blank lines, anything else
};

struct PrefsLine {
  PrefsLineKind kind = PrefsLineKind::kRaw;
  std::string_view name;   // a header's or key's name
  std::string_view value;  // a key's value
};

// Classifies one line (without its line end). Names and values point into it.
PrefsLine ClassifyPrefsLine(std::string_view line);

// Adds the entries of `text` to `root`. Returns kOk, or the error that ended
// the parse; the entries read before it stay.
PrefsError ParsePrefsText(std::string_view text, PrefsNode& root);

}  // namespace vorlax
