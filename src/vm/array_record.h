// The record of one script array: its element layout, bounds, slack and the
// optional key maps.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vm/value.h"

namespace vorlax {

// Stands for a missing key in the key maps.
inline constexpr int32_t kMissingKey = -123456789;

// Orders text keys without regard to (ASCII) letter case.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct ArrayRecord {
  int32_t handle = 0;
  // A base code, or ARRAY_FLAG | T for elements that are array handles;
  // STRUCT_WORDS is kept for structures.
  ValueType element_type = NONE;
  // Bytes per element: 1, 4 or 4 x structure words.
  int32_t element_size = 0;
  int32_t struct_words = 0;
  // The elements with their slack, in 32-bit words so that structure words
  // and 4-byte elements are real int32 objects; 1-byte elements are addressed
  // through a byte view of the same block.
  std::vector<int32_t> data;
  int32_t dimensions = 1;
  // One dimension: the index bounds. Two: the second (column) index bounds.
  int32_t lower = -1;
  int32_t upper = -1;
  // Two dimensions: the first (row) index bounds.
  int32_t row_lower = 0;
  int32_t row_upper = -1;
  // Spare element places before the first and after the last element.
  int32_t front_slack = 0;
  int32_t back_slack = 0;
  bool mark = false;
  bool out_of_bounds_default = false;
  int32_t default_value = 0;
  int32_t lock_count = 0;
  bool is_const = false;
  // Outside every int32 index until the first pick.
  int64_t last_random_index = INT64_MIN;
  // Strings: the place of the first 0 in the data block when known, else
  // -1, so that appending to a long string does not scan it every time.
  // Any write to the bytes forgets it (see bytes()); moving the bounds
  // cannot put a 0 before it, so while it lies inside them it is still the
  // first.
  mutable int64_t text_end = -1;
  std::unique_ptr<std::map<std::string, int32_t, CaseInsensitiveLess>> text_keys;
  std::unique_ptr<std::map<int32_t, int32_t>> int_keys;

  // upper - lower + 1 in 64 bits (0 for an empty array).
  int64_t count() const {
    int64_t n = static_cast<int64_t>(upper) - lower + 1;
    return n < 0 ? 0 : n;
  }
  int64_t rows() const {
    int64_t n = static_cast<int64_t>(row_upper) - row_lower + 1;
    return n < 0 ? 0 : n;
  }
  // Element places the data block holds (elements and slack).
  int64_t capacity() const {
    return element_size == 0 ? 0 : static_cast<int64_t>(data.size()) * 4 / element_size;
  }
  bool is_string() const { return BaseCode(element_type) == CHAR && !(element_type & ARRAY_FLAG); }
  bool one_byte() const { return element_size == 1; }
  // Writes to the elements go through this view (or WritePlace), which
  // forgets the cached end of a string's text.
  unsigned char* bytes() {
    text_end = -1;
    return reinterpret_cast<unsigned char*>(data.data());
  }
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(data.data()); }
};

// What native calls need to work on an array's storage directly.
struct ArrayDescriptor {
  int32_t handle = 0;
  ValueType element_type = NONE;
  void* data = nullptr;  // the element at the lower bound
  int32_t lower = 0;
  int32_t upper = -1;
  int32_t element_size = 0;
  int32_t struct_words = 0;
};

}  // namespace vorlax
