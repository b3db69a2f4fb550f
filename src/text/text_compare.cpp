/*
 * Implements the case-blind name comparisons, all of them lowering through the ASCII-only
 * LowerAsciiChar, so the locale never changes a result.
 */
#include "text/text_compare.h"

#include <cstddef>

namespace vorlax {
namespace {

char Lower(char c) { return LowerAsciiChar(c); }

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); }

// Lowered bytes compare as unsigned, and then the shorter name wins. Only names that are equal
// apart from case reach the bytewise tie-break, where "A" sorts before "a".
bool LessNoCase(std::string_view a, std::string_view b) {
  size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    unsigned char la = static_cast<unsigned char>(Lower(a[i]));
    unsigned char lb = static_cast<unsigned char>(Lower(b[i]));
    if (la != lb) return la < lb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  // Iterative matcher with one backtrack point: linear in practice and no
  // recursion depth to exhaust on long patterns.
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and the name position where it began by matching nothing. Each later
      // mismatch lets that star swallow one more character, and the rest is retried.
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace vorlax
