// What the string instructions share: the operand check of a string Value,
// the checked look-up of a string's record and a view of its characters.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "messages/messages.h"
#include "vm/array_store.h"
#include "vm/value.h"

namespace vorlax {

// A string operand must be CHAR[]. Any other type is refused when it carries
// a non-zero payload, unless its base code is ANY or STRUCT (which may hold
// anything). False after "Can't convert from %s to %s".
inline bool CheckStringOperand(const Value& value) {
  if (value.type == STRING_TYPE || value.payload == 0) return true;
  ValueType base = BaseCode(value.type);
  if (base == ANY || base == STRUCT) return true;
  FatalError("Can't convert from %s to %s", TypeName(value.type), "CHAR[]");
  return false;
}

// The record of a string handle through the array-handle look-up (handle 0
// included, which is out of range), or null after the message.
inline ArrayRecord* LookupString(ArrayStore& arrays, int32_t handle) {
  ArrayRecord* array = arrays.LookupArray(handle);
  if (!array) return nullptr;
  if (!array->is_string() || array->dimensions != 1) {
    FatalError("Array %d is not a string", handle);
    return nullptr;
  }
  return array;
}

// The characters of a string record up to its first 0, never past its upper
// bound or its data block. Valid until the array changes.
inline std::string_view StringChars(const ArrayRecord& array) {
  if (!array.one_byte()) return {};
  int64_t count = std::min(array.count(), array.capacity() - array.front_slack);
  if (count <= 0) return {};
  const char* first = reinterpret_cast<const char*>(array.bytes()) + array.front_slack;
  const void* end = std::memchr(first, 0, static_cast<size_t>(count));
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - first) : static_cast<size_t>(count);
  return std::string_view(first, length);
}

// The text of a string handle read without a type test on the Value: the
// handle goes through the look-up; empty after a failed one.
inline std::string_view StringHandleChars(ArrayStore& arrays, int32_t handle) {
  ArrayRecord* array = LookupString(arrays, handle);
  return array ? StringChars(*array) : std::string_view();
}

}  // namespace vorlax
