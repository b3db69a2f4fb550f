// Name comparisons of the file layer: names compare without regard to ASCII
// letter case, as on the file systems the games were written on.
#pragma once
#include <cstddef>
#include <string_view>

namespace vorlax {

// ASCII letters only: game names, file names, INI keys and class names are
// compared this way, whatever the locale.
inline char LowerAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
  }
  return true;
}

}  // namespace vorlax

namespace vorlax {

bool EqualNoCase(std::string_view a, std::string_view b);
// Orders names without regard to case; names that differ only in case are
// then ordered bytewise, so sorting is stable across runs.
bool LessNoCase(std::string_view a, std::string_view b);
// '*' matches any run of characters, '?' any one character; letters compare
// without regard to case. "*.*" matches every name, dotted or not, as the
// folder listing of the original platform does.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace vorlax
