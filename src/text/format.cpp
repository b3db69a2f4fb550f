/*
 * Builds std::string values from printf-style formats by measuring the output first and then
 * cutting it to a maximum length.
 */
#include "text/format.h"

#include <cstdio>
#include <vector>

namespace vorlax {

std::string FormatTextV(const char* format, va_list args, size_t max_chars) {
  if (!format) return {};
  va_list copy;
  // vsnprintf uses up a va_list, so the measuring pass works on a copy and args stays usable for
  // the second pass.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // An empty result and a formatting error both give an empty string.
  if (needed <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(needed) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  size_t length = static_cast<size_t>(needed) < max_chars ? static_cast<size_t>(needed) : max_chars;
  return std::string(buffer.data(), length);
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  return text;
}

std::string CutText(std::string text, size_t max_chars) {
  if (text.size() > max_chars) text.resize(max_chars);
  return text;
}

}  // namespace vorlax
