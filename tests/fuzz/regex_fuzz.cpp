// fuzz-links: vorlax_text
// Patterns and subjects come from scripts: any bytes must compile or fail
// cleanly, match without reading outside either text, and finish.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/regex.h"
#include "text/regex_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The pattern runs up to the first NUL or line feed, the subject is the
  // rest.
  size_t split = bytes.find_first_of(std::string_view("\0\n", 2));
  std::string_view pattern = bytes.substr(0, split);
  std::string_view subject = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

  std::string error;
  std::unique_ptr<vorlax::CompiledPattern> compiled = vorlax::CompilePattern(pattern, &error);
  if (!compiled && error.empty()) std::abort();

  vorlax::RegexCache cache;
  {
    // The subject is gone before the groups are read.
    std::string copy(subject);
    int first = cache.MatchPattern(copy, pattern);
    if (first != 0 && first != 1) std::abort();
    if ((compiled == nullptr) && first != 0) std::abort();
  }
  int groups = compiled ? compiled->group_count() : 0;
  for (int k = -1; k <= groups; ++k) {
    std::optional<std::string> text = cache.GroupText(k);
    bool expected = k >= 0 && k < groups;
    if (text.has_value() != expected) std::abort();
    if (text && text->size() > vorlax::kRegexMaxGroupText) std::abort();
  }
  // A second match reuses the cached pattern and must agree with the first.
  if (compiled) {
    bool again = compiled->Match(subject);
    if (again != (cache.MatchPattern(subject, pattern) == 1)) std::abort();
  }
  cache.FreePatternCache();
  return 0;
}
