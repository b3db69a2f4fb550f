// Array handles, creation, deletion and element access.
#include "vm/array_store.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "messages/messages.h"

namespace vorlax {

namespace {

constexpr int kRingSize = 255;

// An element type with NESTED_FLAG asks for elements that are arrays.
ValueType NormaliseElementType(ValueType type) {
  // The nested request becomes the stored form: NESTED_FLAG is cleared and ARRAY_FLAG set, so the
  // size rules and is_string see an array-of-arrays element.
  if (type & NESTED_FLAG) return (type & ~NESTED_FLAG) | ARRAY_FLAG;
  return type;
}

// Bytes per element, 0 for types no array may hold.
int32_t ElementSizeOf(ValueType type) {
  // This comes before the switch because an element that is an array handle takes one 32-bit word
  // whatever base code it carries.
  if (type & ARRAY_FLAG) return 4;
  switch (BaseCode(type)) {
    case BYTE:
    case CHAR:
      return 1;
    case INT32:
    case FLOAT:
    case OBJECT:
    case ANY:
      return 4;
    // Example: a structure of 3 words gives 12 bytes per element, and capacity() then counts
    // 12-byte places.
    case STRUCT:
      // A structure of no words has no place to live in.
      return 4 * StructWords(type);
    default:
      return 0;
  }
}

}  // namespace

// The counter is held by reference, so the caller's variable must outlive the store.
ArrayStore::ArrayStore(uint32_t& allocation_counter, int32_t highest_handle)
    : table_("Arrays", kRingSize, kArrayHandleBase, highest_handle),
      allocation_counter_(allocation_counter) {}

ArrayStore::~ArrayStore() {
  for (int32_t slot = 0; slot < table_.slot_count(); ++slot) pool_.Give(table_.AtSlot(slot));
}

// --- Records and handles ----------------------------------------------------

ArrayRecord* ArrayStore::NewRecord(ValueType type) {
  ValueType element_type = NormaliseElementType(type);
  int32_t size = ElementSizeOf(element_type);
  if (size == 0) {
    // The nullptr is the fallback for when FatalError returns; the creating callers then return
    // handle 0.
    FatalError("Illegal array type 0x%08x", type);
    return nullptr;
  }
  ArrayRecord* record = pool_.Take();
  // The counter rises for each record taken, even one freed moments later because its data could
  // not be allocated.
  ++allocation_counter_;
  record->mark = mark_new_records;
  record->element_type = element_type;
  record->element_size = size;
  // struct_words stays 0 except for plain structure elements, so a nonzero value is what
  // ReadLocationWords tests to tell structure arrays apart.
  if (!(element_type & ARRAY_FLAG) && BaseCode(element_type) == STRUCT)
    record->struct_words = StructWords(element_type);
  return record;
}

int32_t ArrayStore::EnterRecord(ArrayRecord* record) {
  int32_t handle = table_.Allocate(record);
  // Only a second 0 counts as running out of handles.
  if (handle == 0) handle = table_.Allocate(record);
  if (handle == 0) {
    FatalError("Out of Array handles (%d..%d)\n", table_.base(), table_.highest_handle());
    // The record goes back to the pool, so a refused entry keeps nothing.
    FreeRecord(record);
    return 0;
  }
  // The record keeps its own handle, which RefuseConst and the bounds messages print.
  record->handle = handle;
  return handle;
}

void ArrayStore::FreeRecord(ArrayRecord* record) { pool_.Give(record); }

bool ArrayStore::AllocateData(ArrayRecord& array, int64_t places) {
  // The limit is checked in places before multiplying, so the byte count cannot overflow: 12-byte
  // structure elements allow at most 89478485 places.
  if (places < 0 || places > kMaxArrayBytes / array.element_size) return false;
  int64_t bytes = places * array.element_size;
  try {
    // Bytes round up to whole words and are zero-filled: 5 one-byte places take 2 words, so
    // capacity() reports 8, and a new string's last element is already 0.
    array.data.assign(static_cast<size_t>((bytes + 3) / 4), 0);
    array.text_end = -1;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int32_t ArrayStore::CreateArray(ValueType type, int32_t lower, int32_t upper) {
  // Computed in 64 bits so INT32_MIN..INT32_MAX cannot overflow; bounds 1..0 give 0, an empty
  // array, while 5..3 give -2 and are refused.
  int64_t count = static_cast<int64_t>(upper) - lower + 1;
  ArrayRecord* record = NewRecord(type);
  if (!record) return 0;
  if (count < 0 || !AllocateData(*record, count)) {
    FatalError("Can't dim array [%d..%d]", lower, upper);
    FreeRecord(record);
    return 0;
  }
  record->lower = lower;
  record->upper = upper;
  record->dimensions = 1;
  return EnterRecord(record);
}

int32_t ArrayStore::CreateArray2D(ValueType type, int32_t row_lower, int32_t row_upper,
                                  int32_t lower, int32_t upper) {
  int64_t rows = static_cast<int64_t>(row_upper) - row_lower + 1;
  int64_t columns = static_cast<int64_t>(upper) - lower + 1;
  ArrayRecord* record = NewRecord(type);
  if (!record) return 0;
  // Each side is below 2^33, so the product is formed only once it is known
  // to stay under the size limit.
  bool fits = rows >= 0 && columns >= 0 && (rows == 0 || columns <= kMaxArrayBytes / rows);
  // Example: rows 0..2 and columns 1..4 give 3 x 4 = 12 places, laid out row after row as Locate2D
  // reads them.
  if (!fits || !AllocateData(*record, rows * columns)) {
    FatalError("Can't dim array [%d..%d, %d..%d]", row_lower, row_upper, lower, upper);
    FreeRecord(record);
    return 0;
  }
  record->row_lower = row_lower;
  record->row_upper = row_upper;
  record->lower = lower;
  record->upper = upper;
  record->dimensions = 2;
  return EnterRecord(record);
}

int32_t ArrayStore::CreateIntKeyArray(ValueType type) {
  // Bounds 1..0 make it empty; elements are added one per new key by LocateIntKey.
  int32_t handle = CreateArray(type, 1, 0);
  if (handle) table_.Find(handle)->int_keys = std::make_unique<std::map<int32_t, int32_t>>();
  return handle;
}

int32_t ArrayStore::CreateString(std::string_view text) {
  // find gives npos when there is no NUL and the min turns that into the full size: "ab\0c" gives
  // 2, "abc" gives 3.
  size_t length = std::min(text.find('\0'), text.size());
  // Checked before the length is narrowed to int32 for the bounds.
  if (length >= static_cast<size_t>(kMaxArrayBytes)) {
    FatalError("Can't dim array [%d..%lld]", 1, static_cast<long long>(length) + 1);
    return 0;
  }
  // Example: "abc" gives bounds 1..4 holding 'a', 'b', 'c' and the 0 left by the zero fill; the
  // empty string gives 1..1 with only the 0 and no copy.
  int32_t handle = CreateArray(CHAR, 1, static_cast<int32_t>(length) + 1);
  if (handle && length > 0) std::memcpy(table_.Find(handle)->bytes(), text.data(), length);
  return handle;
}

int32_t ArrayStore::CreateConstString(std::string_view text) {
  int32_t handle = CreateString(text);
  // Set only after the text is written, since the setters ask RefuseConst before writing.
  if (handle) table_.Find(handle)->is_const = true;
  return handle;
}

ArrayRecord* ArrayStore::LookupArray(int32_t handle) {
  if (ArrayRecord* record = table_.Find(handle)) return record;
  // The table tells a handle outside its range from an in-range one whose slot is empty, so the
  // message says which.
  if (!table_.InRange(handle))
    FatalError("Array handle %d out of range (%d..%d)", handle, table_.base(), table_.highest_handle());
  else
    FatalError("Array handle %d was deleted", handle);
  return nullptr;
}

void ArrayStore::DeleteArray(int32_t handle) {
  // 0 is what every refused creation returns, so deleting it is quietly ignored.
  if (handle == 0) return;
  ArrayRecord* record = LookupArray(handle);
  if (!record || RefuseConst(*record)) return;
  // The handle is freed before the record goes to the pool, so the table is not left pointing at a
  // pooled record.
  table_.Free(handle);
  FreeRecord(record);
}

void ArrayStore::ReplaceArray(int32_t target, int32_t source) {
  ArrayRecord* old_record = LookupArray(target);
  ArrayRecord* source_record = LookupArray(source);
  if (!old_record || !source_record || RefuseConst(*old_record)) return;
  // The copy is made before the target's storage goes, so that an array can
  // take a copy of itself.
  int32_t copy_handle = CopyArray(*source_record);
  if (!copy_handle) return;
  // CopyArray entered the copy under a fresh handle; freeing that handle leaves the record held
  // only here, ready to take the target's slot.
  ArrayRecord* copy = table_.Find(copy_handle);
  table_.Free(copy_handle);
  // Locks belong to the handle: a native call that locked it still holds it.
  copy->handle = target;
  copy->lock_count = old_record->lock_count;
  // The mark moves too, so a sweep under way sees the target as it did before.
  copy->mark = old_record->mark;
  table_.Replace(target, copy);
  // The old record is given up only once the table points at the copy.
  FreeRecord(old_record);
}

int32_t ArrayStore::LockArray(int32_t handle, bool lock) {
  // Find, not LookupArray: a handle that names no array gets 0 with no message.
  ArrayRecord* record = table_.Find(handle);
  if (!record) return 0;
  if (lock) {
    ++record->lock_count;
  } else if (record->lock_count == 0) {
    // The count stays at 0 and the call still returns 1.
    FatalError("Array %d unlocked too many times", handle);
  } else {
    --record->lock_count;
  }
  return 1;
}

void ArrayStore::SetOutOfBoundsDefault(ArrayRecord& array, int32_t value) {
  array.out_of_bounds_default = true;
  array.default_value = value;
}

std::string ArrayStore::StringText(const ArrayRecord& array) const {
  if (!array.one_byte()) return {};
  // Bounded by the data block even when the terminating 0 was overwritten.
  int64_t count = std::min(array.count(), array.capacity() - array.front_slack);
  const char* first = reinterpret_cast<const char*>(array.bytes()) + array.front_slack;
  int64_t length = 0;
  while (length < count && first[length] != 0) ++length;
  return std::string(first, static_cast<size_t>(length));
}

std::string ArrayStore::StringData(int32_t handle) {
  ArrayRecord* record = LookupArray(handle);
  if (!record) return {};
  // Only CHAR elements that are not handles count; a BYTE array is refused though it is one byte
  // wide.
  if (!record->is_string()) {
    FatalError("Array %d is not a string", handle);
    return {};
  }
  return StringText(*record);
}

ArrayDescriptor ArrayStore::Describe(int32_t handle) {
  ArrayDescriptor descriptor;
  ArrayRecord* record = LookupArray(handle);
  if (!record) return descriptor;
  descriptor.handle = handle;
  descriptor.element_type = record->element_type;
  // The writable bytes() drops the cached end of text, since native code can write through this
  // pointer; front_slack 2 with 4-byte elements puts data 8 bytes in.
  descriptor.data = record->bytes() + static_cast<size_t>(record->front_slack) * record->element_size;
  descriptor.lower = record->lower;
  descriptor.upper = record->upper;
  descriptor.element_size = record->element_size;
  descriptor.struct_words = record->struct_words;
  return descriptor;
}

bool ArrayStore::RefuseConst(const ArrayRecord& array) const {
  if (!array.is_const) return false;
  // Returns true even when FatalError returns, so the caller still stops.
  FatalError("Can't modify const array or string %d", array.handle);
  return true;
}

// --- Places in the data block -----------------------------------------------

int32_t ArrayStore::ReadPlace(const ArrayRecord& array, int64_t place, bool signed_bytes) const {
  if (place < 0 || place >= array.capacity()) return 0;
  if (array.one_byte()) {
    unsigned char byte = array.bytes()[place];
    // The byte 0xFF reads 255 unsigned and -1 signed; keyed reads ask for signed.
    return signed_bytes ? static_cast<int32_t>(static_cast<signed char>(byte)) : byte;
  }
  // Only the element's first word: for a 3-word structure, place 2 reads data[6].
  return array.data[static_cast<size_t>(place * (array.element_size / 4))];
}

void ArrayStore::WritePlace(ArrayRecord& array, int64_t place, std::span<const int32_t> words) {
  if (place < 0 || place >= array.capacity()) return;
  int32_t first = words.empty() ? 0 : words[0];
  if (array.one_byte()) {
    // Only the low 8 bits are kept, so 300 is stored as 44; bytes() also drops the cached end of
    // text.
    array.bytes()[place] = static_cast<unsigned char>(first & 0xFF);
    return;
  }
  std::span<int32_t> target = PlaceWords(array, place);
  size_t n = std::min(target.size(), words.size());
  std::copy_n(words.begin(), n, target.begin());
  // Missing words are zeroed: one word written into a 3-word structure leaves [w, 0, 0].
  std::fill(target.begin() + static_cast<std::ptrdiff_t>(n), target.end(), 0);
}

std::span<int32_t> ArrayStore::PlaceWords(ArrayRecord& array, int64_t place) {
  // An empty span marks a one-byte array or a place outside the block.
  if (array.one_byte() || place < 0 || place >= array.capacity()) return {};
  size_t per = static_cast<size_t>(array.element_size / 4);
  return std::span<int32_t>(array.data.data() + static_cast<size_t>(place) * per, per);
}

std::span<const int32_t> ArrayStore::PlaceWords(const ArrayRecord& array, int64_t place) const {
  if (array.one_byte() || place < 0 || place >= array.capacity()) return {};
  size_t per = static_cast<size_t>(array.element_size / 4);
  return std::span<const int32_t>(array.data.data() + static_cast<size_t>(place) * per, per);
}

void ArrayStore::MovePlaces(ArrayRecord& array, int64_t from, int64_t to, int64_t count) {
  if (count <= 0) return;
  size_t size = static_cast<size_t>(array.element_size);
  // memmove lets the two ranges overlap, as shifting inside one block needs; places are not
  // checked against capacity, so the caller must keep them inside.
  std::memmove(array.bytes() + static_cast<size_t>(to) * size,
               array.bytes() + static_cast<size_t>(from) * size, static_cast<size_t>(count) * size);
}

// --- Locating elements ------------------------------------------------------

ArrayStore::Location ArrayStore::KeyedPlace(const ArrayRecord& array, int32_t index) const {
  // An index outside the bounds, as for a key whose element was since deleted, reads as
  // default_value whether or not out_of_bounds_default is set.
  if (array.dimensions != 1 || index < array.lower || index > array.upper)
    return {Found::kDefault, 0, true};
  // by_key is true, so one-byte elements reached this way read back signed.
  return {Found::kPlace, array.front_slack + (static_cast<int64_t>(index) - array.lower), true};
}

ArrayStore::Location ArrayStore::LocateIndex(ArrayRecord& array, int32_t i, bool write) {
  if (array.int_keys) return LocateIntKey(array, i, write);
  // When FatalError returns, access goes on with the column bounds over the whole block; the
  // capacity check below catches places past its end.
  if (array.dimensions == 2) FatalError("Accessing [n,n] as [n]");
  if (i < array.lower || i > array.upper) {
    // With the default on, a read yields default_value and a write is dropped by its caller,
    // without a message.
    if (array.out_of_bounds_default) return {Found::kDefault, 0, false};
    if (write)
      FatalError("Set %d[%d] out of bounds dimmed[%d..%d]", array.handle, i, array.lower, array.upper);
    else
      FatalError("Get %d[%d] out of bounds dimmed[%d..%d]", array.handle, i, array.lower, array.upper);
    return {};
  }
  // Example: lower 1 and front_slack 2 put index 3 at place 4.
  int64_t place = array.front_slack + (static_cast<int64_t>(i) - array.lower);
  // A two-dimensional array read with one index may have no row to read.
  if (place >= array.capacity()) return {};
  return {Found::kPlace, place, false};
}

ArrayStore::Location ArrayStore::Locate2D(ArrayRecord& array, int32_t r, int32_t c, bool write) {
  if (array.dimensions != 2) {
    FatalError("Accessing [n] as [n,n]");
    return {};
  }
  if (r < array.row_lower || r > array.row_upper || c < array.lower || c > array.upper) {
    if (array.out_of_bounds_default) return {Found::kDefault, 0, false};
    if (write)
      FatalError("Set %d[%d,%d] out of bounds dimmed[%d..%d, %d..%d]", array.handle, r, c,
                 array.row_lower, array.row_upper, array.lower, array.upper);
    else
      FatalError("Get %d[%d,%d] out of bounds dimmed[%d:%d, %d:%d]", array.handle, r, c,
                 array.row_lower, array.row_upper, array.lower, array.upper);
    return {};
  }
  // Rows lie end to end with no slack term: rows 0..2 and columns 1..4 put [2,3] at 2 x 4 + 2 =
  // 10.
  int64_t place = (static_cast<int64_t>(r) - array.row_lower) * array.count() +
                  (static_cast<int64_t>(c) - array.lower);
  return {Found::kPlace, place, false};
}

ArrayStore::Location ArrayStore::LocateTextKey(ArrayRecord& array, const std::string& key, bool write) {
  if (array.dimensions == 2) {
    FatalError("Accessing [n,n] as [\"\"]");
    // A write fails and changes nothing, while a read gets the default value.
    return {write ? Found::kFailed : Found::kDefault, 0, true};
  }
  int32_t index = TextKeyIndex(array, key);
  // A read never adds a key: a missing key, or one whose element has left the bounds, gives the
  // default.
  if (!write) return index == kMissingKey ? Location{Found::kDefault, 0, true} : KeyedPlace(array, index);
  if (index != kMissingKey) {
    Location at = KeyedPlace(array, index);
    if (at.found == Found::kPlace) return at;
  }
  // A new key (or one whose element was deleted since) gets a new last element.
  if (!InsertUpper(array, 0)) return {};
  if (!array.text_keys)
    array.text_keys = std::make_unique<std::map<std::string, int32_t, CaseInsensitiveLess>>();
  (*array.text_keys)[key] = array.upper;
  return KeyedPlace(array, array.upper);
}

ArrayStore::Location ArrayStore::LocateIntKey(ArrayRecord& array, int32_t key, bool write) {
  if (array.dimensions == 2) {
    // Unlike text keys, a two-dimensional array fails here for reads too, so a read gives 0.
    FatalError("Accessing [n,n] as [n]");
    return {};
  }
  int32_t index = IntKeyIndex(array, key);
  if (!write) return index == kMissingKey ? Location{Found::kDefault, 0, true} : KeyedPlace(array, index);
  if (index != kMissingKey) {
    Location at = KeyedPlace(array, index);
    if (at.found == Found::kPlace) return at;
  }
  if (!InsertUpper(array, 0)) return {};
  if (!array.int_keys) array.int_keys = std::make_unique<std::map<int32_t, int32_t>>();
  (*array.int_keys)[key] = array.upper;
  return KeyedPlace(array, array.upper);
}

int32_t ArrayStore::TextKeyIndex(const ArrayRecord& array, const std::string& key) const {
  if (!array.text_keys) return kMissingKey;
  auto found = array.text_keys->find(key);
  return found == array.text_keys->end() ? kMissingKey : found->second;
}

int32_t ArrayStore::IntKeyIndex(const ArrayRecord& array, int32_t key) const {
  if (!array.int_keys) return kMissingKey;
  auto found = array.int_keys->find(key);
  return found == array.int_keys->end() ? kMissingKey : found->second;
}

int32_t ArrayStore::ReadLocation(const ArrayRecord& array, const Location& at) const {
  switch (at.found) {
    case Found::kPlace:
      return ReadPlace(array, at.place, at.by_key);
    case Found::kDefault:
      // Reached for keyed misses and, with the default on, for indices outside the bounds.
      return array.default_value;
    case Found::kFailed:
      break;
  }
  return 0;
}

std::span<const int32_t> ArrayStore::ReadLocationWords(ArrayRecord& array, const Location& at) {
  if (array.one_byte()) return {};
  switch (at.found) {
    case Found::kPlace:
      return PlaceWords(std::as_const(array), at.place);
    case Found::kDefault:
      if (array.struct_words > 0)
        return std::span<const int32_t>(zero_block_.data(), static_cast<size_t>(array.struct_words));
      // A 4-byte element sees its default, copied into the store's own block, so the span holds
      // only until that block is next written.
      discard_block_[0] = array.default_value;
      return std::span<const int32_t>(discard_block_.data(), 1);
    case Found::kFailed:
      break;
  }
  return {};
}

std::span<int32_t> ArrayStore::WriteLocationWords(ArrayRecord& array, const Location& at) {
  // Strings are one byte wide and stop here, so no word span ever writes past the cached end of
  // text that only bytes() drops.
  if (array.one_byte()) return {};
  switch (at.found) {
    case Found::kPlace:
      return PlaceWords(array, at.place);
    case Found::kDefault:
      // Writes here land in discard_block_ and are lost.
      return std::span<int32_t>(discard_block_.data(), static_cast<size_t>(array.element_size / 4));
    case Found::kFailed:
      break;
  }
  return {};
}

// --- Element access ---------------------------------------------------------

int32_t ArrayStore::GetElement(ArrayRecord& array, int32_t i) {
  // For an array with an integer-key map, i is taken as a key, and a one-byte value comes back
  // signed.
  return ReadLocation(array, LocateIndex(array, i, false));
}

void ArrayStore::SetElement(ArrayRecord& array, int32_t i, int32_t value) {
  // Refused before locating, so a keyed const array is not grown by a refused write.
  if (RefuseConst(array)) return;
  Location at = LocateIndex(array, i, true);
  // Only a found place is written; a default location drops the value.
  if (at.found == Found::kPlace) WritePlace(array, at.place, std::span<const int32_t>(&value, 1));
}

int32_t ArrayStore::GetElement2D(ArrayRecord& array, int32_t r, int32_t c) {
  return ReadLocation(array, Locate2D(array, r, c, false));
}

void ArrayStore::SetElement2D(ArrayRecord& array, int32_t r, int32_t c, int32_t value) {
  if (RefuseConst(array)) return;
  Location at = Locate2D(array, r, c, true);
  if (at.found == Found::kPlace) WritePlace(array, at.place, std::span<const int32_t>(&value, 1));
}

int32_t ArrayStore::GetByTextKey(ArrayRecord& array, const std::string& key) {
  return ReadLocation(array, LocateTextKey(array, key, false));
}

void ArrayStore::SetByTextKey(ArrayRecord& array, const std::string& key, int32_t value) {
  if (RefuseConst(array)) return;
  Location at = LocateTextKey(array, key, true);
  if (at.found == Found::kPlace) WritePlace(array, at.place, std::span<const int32_t>(&value, 1));
}

int32_t ArrayStore::GetByIntKey(ArrayRecord& array, int32_t key) {
  return ReadLocation(array, LocateIntKey(array, key, false));
}

void ArrayStore::SetByIntKey(ArrayRecord& array, int32_t key, int32_t value) {
  if (RefuseConst(array)) return;
  Location at = LocateIntKey(array, key, true);
  if (at.found == Found::kPlace) WritePlace(array, at.place, std::span<const int32_t>(&value, 1));
}

int32_t ArrayStore::IsValidIndex(const ArrayRecord& array, int32_t i) const {
  // Only bounds are tested; a key map is not consulted, so for keyed arrays this checks an index,
  // not a key.
  return array.dimensions == 1 && i >= array.lower && i <= array.upper ? 1 : 0;
}

int32_t ArrayStore::IsValidIndex2D(const ArrayRecord& array, int32_t r, int32_t c) const {
  return array.dimensions == 2 && r >= array.row_lower && r <= array.row_upper && c >= array.lower &&
                 c <= array.upper
             ? 1
             : 0;
}

int32_t ArrayStore::RawElement(const ArrayRecord& array, int32_t i) const {
  // No key map, default value or dimension check applies, and one-byte elements read unsigned.
  if (i < array.lower || i > array.upper) return 0;
  return ReadPlace(array, array.front_slack + (static_cast<int64_t>(i) - array.lower), false);
}

std::span<const int32_t> ArrayStore::RawWords(const ArrayRecord& array, int32_t i) const {
  if (i < array.lower || i > array.upper) return {};
  return PlaceWords(array, array.front_slack + (static_cast<int64_t>(i) - array.lower));
}

std::span<const int32_t> ArrayStore::ReadWords(ArrayRecord& array, int32_t i) {
  return ReadLocationWords(array, LocateIndex(array, i, false));
}

std::span<const int32_t> ArrayStore::ReadWords2D(ArrayRecord& array, int32_t r, int32_t c) {
  return ReadLocationWords(array, Locate2D(array, r, c, false));
}

std::span<const int32_t> ArrayStore::ReadWordsByTextKey(ArrayRecord& array, const std::string& key) {
  return ReadLocationWords(array, LocateTextKey(array, key, false));
}

std::span<int32_t> ArrayStore::WriteWords(ArrayRecord& array, int32_t i) {
  // The const check comes first because a keyed write may grow the array.
  if (RefuseConst(array)) return {};
  return WriteLocationWords(array, LocateIndex(array, i, true));
}

std::span<int32_t> ArrayStore::WriteWords2D(ArrayRecord& array, int32_t r, int32_t c) {
  if (RefuseConst(array)) return {};
  return WriteLocationWords(array, Locate2D(array, r, c, true));
}

std::span<int32_t> ArrayStore::WriteWordsByTextKey(ArrayRecord& array, const std::string& key) {
  if (RefuseConst(array)) return {};
  return WriteLocationWords(array, LocateTextKey(array, key, true));
}

}  // namespace vorlax
