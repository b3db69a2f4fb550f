// String operations: strings are one-dimensional CHAR arrays ending in 0.
#include <algorithm>
#include <cstring>

#include "messages/messages.h"
#include "vm/array_store.h"

namespace vorlax {

int64_t ArrayStore::StringEnd(const ArrayRecord& array) const {
  const int64_t count = std::min(array.count(), array.capacity() - array.front_slack);
  if (count <= 0) return -1;
  const int64_t first = array.front_slack;
  const unsigned char* bytes = array.bytes();
  if (array.text_end >= first && array.text_end < first + count && bytes[array.text_end] == 0)
    return array.text_end - first;
  const void* zero = std::memchr(bytes + first, 0, static_cast<size_t>(count));
  if (!zero) return -1;
  array.text_end = static_cast<const unsigned char*>(zero) - bytes;
  return array.text_end - first;
}

bool ArrayStore::CheckString(const ArrayRecord& array) {
  if (!array.is_string()) {
    FatalError("Array %d is not a string", array.handle);
    return false;
  }
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return false;
  }
  return true;
}

bool ArrayStore::CheckedLength(const ArrayRecord& array, int32_t& length) {
  length = 0;
  if (!array.is_string()) {
    FatalError("Array %d is not a string", array.handle);
    FatalError("Can't do string operations on non-string array %d", array.handle);
    return false;
  }
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return false;
  }
  int64_t end = StringEnd(array);
  if (end < 0) {
    FatalError("No EOS on string %d", array.handle);
    return false;
  }
  length = static_cast<int32_t>(end);
  return true;
}

int32_t ArrayStore::StringLength(const ArrayRecord& array) {
  int32_t length = 0;
  CheckedLength(array, length);
  return length;
}

int32_t ArrayStore::CompareStrings(const ArrayRecord& a, const ArrayRecord& b) {
  int32_t la = 0;
  int32_t lb = 0;
  if (!CheckedLength(a, la) || !CheckedLength(b, lb)) return 0;
  const unsigned char* ca = a.bytes() + a.front_slack;
  const unsigned char* cb = b.bytes() + b.front_slack;
  int n = std::memcmp(ca, cb, static_cast<size_t>(std::min(la, lb)));
  if (n == 0) n = la < lb ? -1 : (la > lb ? 1 : 0);
  return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int32_t ArrayStore::ConcatStrings(const ArrayRecord& a, const ArrayRecord& b) {
  if (!CheckString(a) || !CheckString(b)) return 0;
  return CreateString(StringText(a) + StringText(b));
}

int32_t ArrayStore::AppendChar(const ArrayRecord& a, int32_t ch) {
  if (!CheckString(a)) return 0;
  // Built by hand: the character may itself be 0, which a text would end at.
  std::string text = StringText(a);
  int64_t length = static_cast<int64_t>(text.size());
  int32_t handle = CreateArray(CHAR, 1, static_cast<int32_t>(length + 2));
  if (!handle) return 0;
  ArrayRecord& result = *table_.Find(handle);
  if (length > 0) std::memcpy(result.bytes(), text.data(), text.size());
  result.bytes()[length] = static_cast<unsigned char>(ch & 0xFF);
  return handle;
}

void ArrayStore::AppendString(ArrayRecord& target, ArrayRecord& source) {
  if (!CheckString(target) || !CheckString(source)) return;
  if (RefuseConst(target)) return;
  // Read first: appending a string to itself grows (and frees) the block.
  std::string text = StringText(source);
  int64_t end = StringEnd(target);
  int64_t kept = end < 0 ? target.count() : end;
  int64_t length = static_cast<int64_t>(text.size());
  int64_t new_count = kept + length + 1;
  if (static_cast<int64_t>(target.lower) + new_count - 1 > INT32_MAX) {
    FatalError("Can't dim array [%lld..%lld]", static_cast<long long>(target.lower),
               static_cast<long long>(target.lower) + new_count - 1);
    return;
  }
  int64_t needed = new_count - target.count();
  // Grow by at least the string's own size, so that building a string
  // piece by piece copies it a logarithmic number of times, not once per
  // piece.
  if (needed > target.back_slack && !Grow(target, 0, std::max({length, needed, target.count()}))) return;
  unsigned char* first = target.bytes() + target.front_slack;
  if (length > 0) std::memcpy(first + kept, text.data(), text.size());
  first[kept + length] = 0;
  int64_t capacity = target.capacity();
  target.upper = static_cast<int32_t>(target.lower + new_count - 1);
  target.back_slack = static_cast<int32_t>(capacity - target.front_slack - new_count);
  target.text_end = target.front_slack + kept + length;
}

}  // namespace vorlax
