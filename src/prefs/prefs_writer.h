// Writing a PrefsDocument tree back as text.
#pragma once
#include <string>

#include "prefs/prefs_node.h"

namespace vorlax {

// The text of every child of `root`, each line ended by a single line feed.
// Lines are written whole, however long.
std::string WritePrefsText(const PrefsNode& root);

}  // namespace vorlax
