/*
 * Finds and compares bytes in script strings. TextFrom cuts a zero-terminated view out of an
 * element span, and the Find functions turn a found position into an offset or kNotFound. The two
 * comparisons order texts bytewise or without regard to ASCII case. Set searches build a ByteSet
 * from the set's characters once and test each byte against it.
 */
#include "scriptlib/string_search.h"

#include <algorithm>
#include <cstring>

#include "scriptlib/byte_set.h"

namespace vorlax::scriptlib {

std::string_view TextFrom(std::span<const uint8_t> elements, int64_t offset) {
  // A negative offset, or one at or past the end, gives an empty view instead of reading outside
  // the span.
  if (offset < 0 || offset >= static_cast<int64_t>(elements.size())) return {};
  const char* first = reinterpret_cast<const char*>(elements.data()) + offset;
  const size_t count = elements.size() - static_cast<size_t>(offset);
  // The view stops at the first 0 byte, or runs to the end if there is none. For example, elements
  // 'a','b',0,'c' from offset 0 give "ab".
  const void* zero = std::memchr(first, 0, count);
  return std::string_view(first, zero ? static_cast<size_t>(static_cast<const char*>(zero) - first) : count);
}

int64_t FindByte(std::span<const uint8_t> elements, int64_t from, uint8_t ch) {
  if (from < 0 || from >= static_cast<int64_t>(elements.size())) return kNotFound;
  const uint8_t* first = elements.data() + from;
  const void* found = std::memchr(first, ch, elements.size() - static_cast<size_t>(from));
  return found ? from + (static_cast<const uint8_t*>(found) - first) : kNotFound;
}

int64_t FindByteReverse(std::span<const uint8_t> elements, int64_t from, uint8_t ch) {
  if (from < 0 || from >= static_cast<int64_t>(elements.size())) return kNotFound;
  // The walk starts at `from` itself and goes down, so from 4 checks 4, 3, 2, 1, 0 and returns the
  // highest match.
  for (int64_t k = from; k >= 0; --k)
    if (elements[static_cast<size_t>(k)] == ch) return k;
  return kNotFound;
}

int64_t FindText(std::string_view text, std::string_view needle) {
  size_t found = text.find(needle);
  return found == std::string_view::npos ? kNotFound : static_cast<int64_t>(found);
}

int64_t FindLastText(std::string_view text, std::string_view needle) {
  size_t found = text.rfind(needle);
  return found == std::string_view::npos ? kNotFound : static_cast<int64_t>(found);
}

int64_t FindAnyOf(std::string_view text, std::string_view set) {
  const ByteSet members(set);
  for (size_t k = 0; k < text.size(); ++k)
    if (members.Has(static_cast<uint8_t>(text[k]))) return static_cast<int64_t>(k);
  return kNotFound;
}

int32_t CompareBytes(std::string_view a, std::string_view b) {
  // memcmp compares as unsigned char, which is what scripts expect.
  int n = a.empty() || b.empty() ? 0 : std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  // When the common prefix is equal, the shorter text sorts first: "ab" against "abc" gives -1.
  if (n == 0) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  return n < 0 ? -1 : 1;
}

namespace {

int32_t LowerAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

int32_t CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::max(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    // Past its end a text reads as 0, so "ab" against "ABc" gives 0 - 'c', a negative result.
    int32_t ca = k < a.size() ? LowerAscii(static_cast<uint8_t>(a[k])) : 0;
    int32_t cb = k < b.size() ? LowerAscii(static_cast<uint8_t>(b[k])) : 0;
    if (ca != cb) return ca - cb;
  }
  return 0;
}

}  // namespace vorlax::scriptlib
