// Array insertion, deletion, search and copies.
#include <algorithm>
#include <cstring>
#include <utility>

#include "messages/messages.h"
#include "vm/array_store.h"

namespace vorlax {

namespace {

// Spare places made at each end when an end or middle insertion runs out.
constexpr int64_t kSlackStep = 100;

// The upper bound is applied first, so when lower exceeds upper the result is lower. Clamp(50, 1,
// 10) gives 10 and Clamp(-3, 1, 10) gives 1.
int32_t Clamp(int32_t i, int32_t lower, int32_t upper) {
  if (i > upper) i = upper;
  if (i < lower) i = lower;
  return i;
}

}  // namespace

// Reallocates to exactly count + front + back places and copies the live elements to start at
// place front, so any old slack is replaced by the requested amounts. For example, 5 elements with
// Grow(100, 100) end at places 100..104 of 205. On failure the old block is put back, so the array
// keeps its elements and slack.
bool ArrayStore::Grow(ArrayRecord& array, int64_t front, int64_t back) {
  int64_t count = array.count();
  std::vector<int32_t> old = std::move(array.data);
  int64_t old_front = array.front_slack;
  if (!AllocateData(array, count + front + back)) {
    array.data = std::move(old);
    FatalError("Can't dim array [%lld..%lld]", static_cast<long long>(array.lower),
               static_cast<long long>(array.upper) + back);
    return false;
  }
  size_t size = static_cast<size_t>(array.element_size);
  if (count > 0)
    std::memcpy(array.bytes() + static_cast<size_t>(front) * size,
              reinterpret_cast<const unsigned char*>(old.data()) + static_cast<size_t>(old_front) * size,
              static_cast<size_t>(count) * size);
  array.front_slack = static_cast<int32_t>(front);
  array.back_slack = static_cast<int32_t>(back);
  return true;
}

// Inserts one element at index (lower..upper + 1); the elements from index
// on move up one.
bool ArrayStore::InsertAt(ArrayRecord& array, int64_t index, std::span<const int32_t> words) {
  // Refused before any change, because upper + 1 would not fit in 32 bits.
  if (array.upper == INT32_MAX) {
    FatalError("Can't dim array [%lld..%lld]", static_cast<long long>(array.lower),
               static_cast<long long>(array.upper) + 1);
    return false;
  }
  // Insertion always spends back slack, even near the lower end, since the elements from index on
  // move toward the back.
  if (array.back_slack == 0 && !Grow(array, kSlackStep, kSlackStep)) return false;
  // Index to place: with lower 1, upper 3 and front_slack 100, index 2 is place 101 and end is
  // 103. Places 101..102 move to 102..103, and the new element lands at 101. Index upper + 1 moves
  // nothing.
  int64_t place = array.front_slack + (index - array.lower);
  int64_t end = array.front_slack + array.count();
  MovePlaces(array, place, place + 1, end - place);
  ++array.upper;
  --array.back_slack;
  WritePlace(array, place, words);
  return true;
}

bool ArrayStore::InsertUpper(ArrayRecord& array, int32_t value) {
  return InsertUpper(array, std::span<const int32_t>(&value, 1));
}

bool ArrayStore::InsertUpper(ArrayRecord& array, std::span<const int32_t> words) {
  if (RefuseConst(array)) return false;
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return false;
  }
  // A string's new character takes the place of its 0, which moves up.
  bool before_end = array.is_string() && array.count() > 0;
  // For the string "ab" stored as indices 1..3 with its 0 at 3, the insert goes to index 3, giving
  // "abc" with the 0 at 4. A string with no elements takes index upper + 1.
  return InsertAt(array, before_end ? array.upper : static_cast<int64_t>(array.upper) + 1, words);
}

bool ArrayStore::InsertLower(ArrayRecord& array, int32_t value) {
  return InsertLower(array, std::span<const int32_t>(&value, 1));
}

bool ArrayStore::InsertLower(ArrayRecord& array, std::span<const int32_t> words) {
  if (RefuseConst(array)) return false;
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return false;
  }
  if (array.lower == INT32_MIN) {
    FatalError("Can't dim array [%lld..%lld]", static_cast<long long>(array.lower) - 1,
               static_cast<long long>(array.upper));
    return false;
  }
  // Unlike InsertAt, nothing moves here. The new element takes the place just before the first,
  // and lowering the lower bound keeps every existing index, so with lower 1 the new element is
  // index 0.
  if (array.front_slack == 0 && !Grow(array, kSlackStep, kSlackStep)) return false;
  --array.lower;
  --array.front_slack;
  WritePlace(array, array.front_slack, words);
  return true;
}

bool ArrayStore::InsertBefore(ArrayRecord& array, int32_t i, int32_t value) {
  return InsertBefore(array, i, std::span<const int32_t>(&value, 1));
}

bool ArrayStore::InsertBefore(ArrayRecord& array, int32_t i, std::span<const int32_t> words) {
  return InsertNear(array, i, 0, words);
}

bool ArrayStore::InsertAfter(ArrayRecord& array, int32_t i, int32_t value) {
  return InsertAfter(array, i, std::span<const int32_t>(&value, 1));
}

bool ArrayStore::InsertAfter(ArrayRecord& array, int32_t i, std::span<const int32_t> words) {
  return InsertNear(array, i, 1, words);
}

bool ArrayStore::InsertNear(ArrayRecord& array, int32_t i, int64_t offset, std::span<const int32_t> words) {
  if (RefuseConst(array)) return false;
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return false;
  }
  // An empty array has no element to stand next to: the value becomes its first.
  if (array.count() == 0) return InsertAt(array, array.lower, words);
  // InsertBefore passes offset 0 and InsertAfter passes 1 after clamping. On 1..5, InsertAfter(9)
  // appends at 6 and InsertBefore(-2) inserts at 1.
  return InsertAt(array, static_cast<int64_t>(Clamp(i, array.lower, array.upper)) + offset, words);
}

// Saves the raw words of the place in removed_words_ for removed_words() and returns its value
// through ReadPlace. It must run before the place is overwritten or moved over.
int32_t ArrayStore::TakeRemoved(ArrayRecord& array, int64_t place, bool signed_bytes) {
  std::span<const int32_t> words = PlaceWords(std::as_const(array), place);
  std::copy(words.begin(), words.end(), removed_words_.begin());
  removed_word_count_ = static_cast<int32_t>(words.size());
  return ReadPlace(array, place, signed_bytes);
}

std::span<const int32_t> ArrayStore::removed_words() const {
  return std::span<const int32_t>(removed_words_.data(), static_cast<size_t>(removed_word_count_));
}

int32_t ArrayStore::DeleteLower(ArrayRecord& array) {
  // Cleared first so that a refused or empty delete leaves removed_words() empty rather than
  // holding an earlier element.
  removed_word_count_ = 0;
  if (RefuseConst(array)) return array.default_value;
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return array.default_value;
  }
  // A string holding only its 0 counts as empty, so its 0 is not removed here.
  if (array.count() == 0 || (array.is_string() && array.count() == 1)) return array.default_value;
  int32_t value = TakeRemoved(array, array.front_slack, false);
  // The lower bound stays: the later elements move down one index.
  ++array.front_slack;
  // For example, [a, b, c] at 1..3 becomes [b, c] at 1..2, with one more place of front slack.
  --array.upper;
  return value;
}

int32_t ArrayStore::DeleteUpper(ArrayRecord& array) {
  removed_word_count_ = 0;
  if (RefuseConst(array)) return array.default_value;
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return array.default_value;
  }
  if (array.count() == 0 || (array.is_string() && array.count() == 1)) return array.default_value;
  int64_t last = array.front_slack + array.count() - 1;
  if (array.is_string()) {
    // The last character before the 0 goes, and the 0 moves down.
    int32_t value = TakeRemoved(array, last - 1, false);
    // Writing 0 over the removed character makes it the new terminator, and the old 0's place
    // joins the back slack. For example, "ab" at 1..3 becomes "a" at 1..2.
    array.bytes()[last - 1] = 0;
    --array.upper;
    ++array.back_slack;
    return value;
  }
  int32_t value = TakeRemoved(array, last, false);
  --array.upper;
  ++array.back_slack;
  return value;
}

int32_t ArrayStore::DeleteRange(ArrayRecord& array, int32_t a, int32_t b) {
  removed_word_count_ = 0;
  if (RefuseConst(array)) return array.default_value;
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return array.default_value;
  }
  if (b < a) std::swap(a, b);
  // In a keyed array only the smaller bound a is used, as a key; b plays no part.
  if (array.int_keys) {
    // A key's element place stays; it only loses its key.
    auto found = array.int_keys->find(a);
    if (found == array.int_keys->end()) return array.default_value;
    Location at = KeyedPlace(array, found->second);
    int32_t value = array.default_value;
    if (at.found == Found::kPlace) {
      // The returned value is read with signed bytes here, unlike the unkeyed branch. The place is
      // then reset to the array's default value rather than removed.
      value = TakeRemoved(array, at.place, true);
      WritePlace(array, at.place, std::span<const int32_t>(&array.default_value, 1));
    }
    array.int_keys->erase(found);
    return value;
  }
  if (b < array.lower || a > array.upper) return array.default_value;
  // The string's 0 lies outside the range, so it survives. With lower 1 and upper 10 unkeyed,
  // DeleteRange(20, 8) swaps to 8..20, clips to 8..10, removes 3 and leaves upper 7 with 3 more
  // places of back slack.
  int64_t last = array.is_string() ? static_cast<int64_t>(array.upper) - 1 : array.upper;
  int64_t first = std::max<int64_t>(a, array.lower);
  int64_t end = std::min<int64_t>(b, last);
  if (end < first) return array.default_value;
  int64_t removed = end - first + 1;
  int64_t place = array.front_slack + (first - array.lower);
  // Only the first removed element is returned and kept in removed_words().
  int32_t value = TakeRemoved(array, place, false);
  int64_t after = array.front_slack + array.count();
  MovePlaces(array, place + removed, place, after - (place + removed));
  array.upper = static_cast<int32_t>(array.upper - removed);
  array.back_slack = static_cast<int32_t>(array.back_slack + removed);
  return value;
}

// Copies a one-dimensional source's elements, by place and not by key, into a flat word list.
// One-byte arrays give one word per element, read unsigned; other arrays give element_size / 4
// words each.
std::vector<int32_t> ArrayStore::ReadAllWords(ArrayRecord& source, int32_t& words_per_element) {
  words_per_element = source.one_byte() ? 1 : source.element_size / 4;
  int64_t count = source.count();
  if (source.is_string() && count > 0) --count;  // without the string's 0
  std::vector<int32_t> words;
  words.reserve(static_cast<size_t>(count * words_per_element));
  for (int64_t k = 0; k < count; ++k) {
    int64_t place = source.front_slack + k;
    if (source.one_byte()) {
      words.push_back(ReadPlace(source, place, false));
    } else {
      std::span<const int32_t> element = PlaceWords(std::as_const(source), place);
      words.insert(words.end(), element.begin(), element.end());
    }
  }
  return words;
}

void ArrayStore::InsertArray(ArrayRecord& array, int32_t i, ArrayRecord& source) {
  if (array.dimensions != 1 || source.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return;
  }
  if (RefuseConst(array)) return;
  if (source.is_string() && !array.is_string()) {
    FatalError("Inserting string into a non-string array");
    return;
  }
  if (!source.is_string() && array.is_string()) {
    FatalError("Inserting non-string array into a string");
    return;
  }
  // Read first: the source may be the array itself, whose block growing frees.
  int32_t per = 0;
  std::vector<int32_t> words = ReadAllWords(source, per);
  // An empty source, or a string holding only its 0, inserts nothing.
  int64_t n = static_cast<int64_t>(words.size()) / per;
  if (n == 0) return;
  if (static_cast<int64_t>(array.upper) + n > INT32_MAX) {
    FatalError("Can't dim array [%lld..%lld]", static_cast<long long>(array.lower),
               static_cast<long long>(array.upper) + n);
    return;
  }
  // The block goes before index i, clamped into lower..upper. For a string the upper index is its
  // 0, so text is never put after the terminator.
  int64_t index = array.count() == 0 ? array.lower : Clamp(i, array.lower, array.upper);
  // Growing here asks for no front slack, so any existing front slack is dropped. For example,
  // back_slack 2 with n 5 becomes front 0 and back 105 before the move.
  if (array.back_slack < n && !Grow(array, 0, n + kSlackStep)) return;
  int64_t place = array.front_slack + (index - array.lower);
  int64_t end = array.front_slack + array.count();
  MovePlaces(array, place, place + n, end - place);
  for (int64_t k = 0; k < n; ++k)
    WritePlace(array, place + k, std::span<const int32_t>(words.data() + k * per, static_cast<size_t>(per)));
  array.upper = static_cast<int32_t>(array.upper + n);
  array.back_slack = static_cast<int32_t>(array.back_slack - n);
}

// --- Search and choice ------------------------------------------------------

int32_t ArrayStore::FindValue(const ArrayRecord& array, int32_t value) const {
  // One-byte elements are read unsigned, so the value is first cut to its low byte: -1 finds an
  // element holding 255.
  if (array.one_byte()) value &= 0xFF;
  for (int64_t k = 0; k < array.count(); ++k)
    if (ReadPlace(array, array.front_slack + k, false) == value) return static_cast<int32_t>(array.lower + k);
  // 0 means nothing matched; otherwise the result is the index of the first match from the lower
  // end.
  return 0;
}

int32_t ArrayStore::FindStruct(const ArrayRecord& array, std::span<const int32_t> words) const {
  if (array.one_byte()) return words.empty() ? 0 : FindValue(array, words[0]);
  for (int64_t k = 0; k < array.count(); ++k) {
    std::span<const int32_t> element = PlaceWords(array, array.front_slack + k);
    // The element must equal the first element.size() given words. Elements longer than the given
    // words are skipped, and extra given words are ignored.
    if (element.empty() || element.size() > words.size()) continue;
    if (std::memcmp(element.data(), words.data(), element.size_bytes()) == 0)
      return static_cast<int32_t>(array.lower + k);
  }
  return 0;
}

int64_t ArrayStore::RandomIndex(ArrayRecord& array, RandomGenerator& random) {
  int64_t last = array.is_string() ? static_cast<int64_t>(array.upper) - 1 : array.upper;
  // An empty array has nothing to choose from (and no range to divide by).
  if (last < array.lower) return kMissingKey;
  int32_t r = random.Range(array.lower, static_cast<int32_t>(last));
  // A draw equal to the previous result moves to the next index, wrapping to lower past last, so
  // on 1..3 with previous 3 a draw of 3 gives 1. With a single element the same index comes back.
  // The int64_t addition keeps r + 1 from overflowing at INT32_MAX.
  if (r == array.last_random_index) r = r + int64_t{1} > last ? array.lower : r + 1;
  array.last_random_index = r;
  return r;
}

int32_t ArrayStore::RandomElement(ArrayRecord& array, RandomGenerator& random) {
  int64_t r = RandomIndex(array, random);
  if (r == kMissingKey) return array.default_value;
  return RawElement(array, static_cast<int32_t>(r));
}

// --- Copies -----------------------------------------------------------------

int32_t ArrayStore::CopyArray(ArrayRecord& array) {
  if (array.dimensions == 2) {
    int32_t handle = CreateArray2D(array.element_type, array.row_lower, array.row_upper, array.lower,
                                   array.upper);
    if (!handle) return 0;
    ArrayRecord& copy = *table_.Find(handle);
    // A two-dimensional array is copied whole, by assigning its data vector.
    copy.data = array.data;
    return handle;
  }
  int32_t handle = CreateArray(array.element_type, array.lower, array.upper);
  if (!handle) return 0;
  ArrayRecord& copy = *table_.Find(handle);
  if (!array.int_keys) {
    size_t size = static_cast<size_t>(array.element_size);
    // The new array is written from place 0. Only the live places of the source are copied, not
    // its slack.
    if (array.count() > 0)
      std::memcpy(copy.bytes(), array.bytes() + static_cast<size_t>(array.front_slack) * size,
                static_cast<size_t>(array.count()) * size);
    return handle;
  }
  // A keyed source is read by key, as its own read does.
  for (int64_t k = 0; k < array.count(); ++k) {
    // Index lower + k goes to place k, so the copy keeps the source's bounds and holds the values
    // that its keyed reads resolve to.
    int32_t i = static_cast<int32_t>(array.lower + k);
    if (array.struct_words > 0)
      WritePlace(copy, k, ReadWords(array, i));
    else {
      int32_t value = GetElement(array, i);
      WritePlace(copy, k, std::span<const int32_t>(&value, 1));
    }
  }
  return handle;
}

int32_t ArrayStore::SubArray(ArrayRecord& array, int32_t a, int32_t b) {
  if (array.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return 0;
  }
  if (b < a) std::swap(a, b);
  int64_t first = std::max<int64_t>(a, array.lower);
  int64_t last = std::min<int64_t>(b, array.upper);
  if (array.is_string())
    last = std::min<int64_t>(last, array.lower + static_cast<int64_t>(StringText(array).size()) - 1);
  int64_t count = std::max<int64_t>(0, last - first + 1);
  int64_t extra = array.is_string() ? 1 : 0;
  // The part is always indexed from 1: SubArray(4, 2) on 1..10 swaps to 2..4 and gives 1..3. A
  // string gets one extra place for its 0, which the loop does not write.
  int32_t handle = CreateArray(array.element_type, 1, static_cast<int32_t>(count + extra));
  if (!handle) return 0;
  ArrayRecord& part = *table_.Find(handle);
  for (int64_t k = 0; k < count; ++k) {
    int32_t i = static_cast<int32_t>(first + k);
    if (array.struct_words > 0) {
      WritePlace(part, k, ReadWords(array, i));
    } else {
      int32_t value = GetElement(array, i);
      WritePlace(part, k, std::span<const int32_t>(&value, 1));
    }
  }
  return handle;
}

int32_t ArrayStore::SubBlock(ArrayRecord& array, int32_t r1, int32_t r2, int32_t c1, int32_t c2) {
  if (array.dimensions != 2) {
    FatalError("Accessing [n] as [n,n]");
    return 0;
  }
  if (r2 < r1) std::swap(r1, r2);
  if (c2 < c1) std::swap(c1, c2);
  int64_t row_first = std::max<int64_t>(r1, array.row_lower);
  int64_t row_last = std::min<int64_t>(r2, array.row_upper);
  int64_t column_first = std::max<int64_t>(c1, array.lower);
  int64_t column_last = std::min<int64_t>(c2, array.upper);
  int64_t rows = std::max<int64_t>(0, row_last - row_first + 1);
  int64_t columns = std::max<int64_t>(0, column_last - column_first + 1);
  int32_t handle = CreateArray2D(array.element_type, 1, static_cast<int32_t>(rows), 1,
                                 static_cast<int32_t>(columns));
  if (!handle) return 0;
  ArrayRecord& block = *table_.Find(handle);
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < columns; ++c) {
      // Two-dimensional places are row-major with count() columns per row and no slack. On rows
      // 1..3 and columns 1..4, element (2, 3) is place 1 * 4 + 2 = 6.
      int64_t from = (row_first + r - array.row_lower) * array.count() + (column_first + c - array.lower);
      int64_t to = r * columns + c;
      if (array.one_byte()) {
        block.bytes()[to] = array.bytes()[from];
      } else {
        WritePlace(block, to, PlaceWords(std::as_const(array), from));
      }
    }
  }
  return handle;
}

void ArrayStore::PasteArray(ArrayRecord& target, int32_t i, ArrayRecord& source) {
  if (target.dimensions != 1) {
    FatalError("Accessing [n,n] as [n]");
    return;
  }
  if (RefuseConst(target)) return;
  // Every element of the source, read before writing: it may be the target.
  int32_t per = source.one_byte() ? 1 : source.element_size / 4;
  std::vector<int32_t> words;
  if (source.dimensions == 2) {
    // A two-dimensional source is taken as its raw data in row-major order. One-byte data is then
    // re-read one byte per word, so each element becomes one word.
    words.assign(source.data.begin(), source.data.end());
    if (source.one_byte()) {
      words.clear();
      for (int64_t k = 0; k < source.rows() * source.count(); ++k) words.push_back(source.bytes()[k]);
    }
  } else {
    for (int64_t k = 0; k < source.count(); ++k) {
      int32_t index = static_cast<int32_t>(source.lower + k);
      if (source.struct_words > 0) {
        std::span<const int32_t> element = ReadWords(source, index);
        words.insert(words.end(), element.begin(), element.end());
        // Pads or cuts each element to exactly per words, so later elements stay aligned at k *
        // per.
        words.resize(static_cast<size_t>((k + 1) * per), 0);
      } else {
        words.push_back(GetElement(source, index));
      }
    }
  }
  int64_t n = static_cast<int64_t>(words.size()) / per;
  int64_t last = target.is_string() ? static_cast<int64_t>(target.upper) - 1 : target.upper;
  for (int64_t k = 0; k < n; ++k) {
    int64_t index = static_cast<int64_t>(i) + k;
    // Writing stops with an error at the first index outside the target, and a string's 0 counts
    // as outside. The elements written before it stay written.
    if (index < target.lower || index > last) {
      FatalError("Set %d[%lld] out of bounds dimmed[%d..%d]", target.handle, static_cast<long long>(index),
                 target.lower, target.upper);
      return;
    }
    WritePlace(target, target.front_slack + (index - target.lower),
               std::span<const int32_t>(words.data() + k * per, static_cast<size_t>(per)));
  }
}

void ArrayStore::PasteBlock(ArrayRecord& target, int32_t r, int32_t c, ArrayRecord& source) {
  if (target.dimensions != 2) {
    FatalError("Accessing [n] as [n,n]");
    return;
  }
  if (RefuseConst(target)) return;
  // A one-dimensional source is one row.
  int64_t rows = source.dimensions == 2 ? source.rows() : 1;
  int64_t columns = source.count();
  // A one-dimensional source is read from its first live place and a two-dimensional one from
  // place 0, both by place with no key lookup.
  int64_t source_front = source.dimensions == 2 ? 0 : source.front_slack;
  int32_t per = source.one_byte() ? 1 : source.element_size / 4;
  std::vector<int32_t> words;
  for (int64_t k = 0; k < rows * columns; ++k) {
    if (source.one_byte()) {
      words.push_back(ReadPlace(source, source_front + k, false));
    } else {
      std::span<const int32_t> element = PlaceWords(std::as_const(source), source_front + k);
      words.insert(words.end(), element.begin(), element.end());
    }
  }
  for (int64_t dr = 0; dr < rows; ++dr) {
    int64_t row = static_cast<int64_t>(r) + dr;
    // Bounds are checked per element as writing goes. An out-of-range row or column therefore ends
    // the paste with the earlier cells already written.
    if (row < target.row_lower || row > target.row_upper) {
      FatalError("Set %d[%lld] out of bounds dimmed[%d..%d]", target.handle, static_cast<long long>(row),
                 target.row_lower, target.row_upper);
      return;
    }
    for (int64_t dc = 0; dc < columns; ++dc) {
      int64_t column = static_cast<int64_t>(c) + dc;
      if (column < target.lower || column > target.upper) {
        FatalError("Set %d[%lld] out of bounds dimmed[%d..%d]", target.handle,
                   static_cast<long long>(column), target.lower, target.upper);
        return;
      }
      int64_t place = (row - target.row_lower) * target.count() + (column - target.lower);
      size_t offset = static_cast<size_t>((dr * columns + dc) * per);
      WritePlace(target, place, std::span<const int32_t>(words.data() + offset, static_cast<size_t>(per)));
    }
  }
}

}  // namespace vorlax
