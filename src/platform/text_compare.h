// Name comparisons of the file layer: names compare without regard to ASCII
// letter case, as on the file systems the games were written on.
#pragma once
#include <string_view>

namespace vorlax::platform {

bool EqualNoCase(std::string_view a, std::string_view b);
// Orders names without regard to case; names that differ only in case are
// then ordered bytewise, so sorting is stable across runs.
bool LessNoCase(std::string_view a, std::string_view b);
// '*' matches any run of characters, '?' any one character; letters compare
// without regard to case. "*.*" matches every name, dotted or not, as the
// folder listing of the original platform does.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace vorlax::platform
