// Script arrays and strings: the array handle table, creation and deletion,
// element access with its bounds conventions, the edits, searches and copies
// of the array instructions, and the string operations.
//
// Every check reports through FatalError; when that returns (debug mode
// without a front-end) the operation completes with its fallback: 0, the
// array's default value, or no change. Structure elements are handed out by
// address (a span of their words) inside the machine only.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vm/handle_table.h"
#include "vm/object_pool.h"
#include "vm/random_generator.h"
#include "vm/array_record.h"

namespace vorlax {

// Creation refuses arrays whose data block would pass this size: the machine
// addresses elements with 32-bit indices and scripts never need more.
inline constexpr int64_t kMaxArrayBytes = int64_t{1} << 30;

class ArrayStore {
 public:
  // allocation_counter counts arrays created since the last collection. The
  // highest handle is 4999999; a lower one lets tests reach the end.
  explicit ArrayStore(uint32_t& allocation_counter, int32_t highest_handle = kArrayHandleLimit);
  ~ArrayStore();
  ArrayStore(const ArrayStore&) = delete;
  ArrayStore& operator=(const ArrayStore&) = delete;

  HandleTable<ArrayRecord>& table() { return table_; }
  const HandleTable<ArrayRecord>& table() const { return table_; }
  int32_t live_count() const { return table_.live_count(); }
  const RecordPool<ArrayRecord>& pool() const { return pool_; }

  // Set by the collector while it sweeps: arrays created by destructors are
  // born marked, so that the sweep under way leaves them alone.
  bool mark_new_records = false;

  // --- Handles. Creation returns the new handle, or 0 when refused.
  // type may carry NESTED_FLAG (elements are arrays) and STRUCT_WORDS.
  int32_t CreateArray(ValueType type, int32_t lower, int32_t upper);
  int32_t CreateArray2D(ValueType type, int32_t row_lower, int32_t row_upper, int32_t lower,
                        int32_t upper);
  // An empty array whose indices are keys of an integer-key map.
  int32_t CreateIntKeyArray(ValueType type);
  // Bounds 1..length + 1, the last element 0. The text ends at its first NUL.
  int32_t CreateString(std::string_view text);
  // A string constant: every modification is refused.
  int32_t CreateConstString(std::string_view text);
  // Raises "Array handle %d out of range (%d..%d)" or "... was deleted".
  ArrayRecord* LookupArray(int32_t handle);
  // Without messages.
  ArrayRecord* FindArray(int32_t handle) const { return table_.Find(handle); }
  bool IsLiveArray(int32_t handle) const { return table_.Find(handle) != nullptr; }
  void DeleteArray(int32_t handle);
  // target takes a copy of source's contents and keeps its handle and locks.
  void ReplaceArray(int32_t target, int32_t source);
  // Adds or removes one lock; 0 for a handle that names no array, else 1.
  int32_t LockArray(int32_t handle, bool lock);
  void SetOutOfBoundsDefault(ArrayRecord& array, int32_t value);
  // The characters from the first element up to the first 0, never past the
  // upper bound. Raises "Array %d is not a string" for non-CHAR arrays.
  std::string StringData(int32_t handle);
  std::string StringText(const ArrayRecord& array) const;
  ArrayDescriptor Describe(int32_t handle);

  // --- Element access. 1-byte elements read back as 0..255 by index and as
  // -128..127 by key. An array with an integer-key map reads and writes by
  // key whatever the form. A structure element reads as its first word.
  int32_t GetElement(ArrayRecord& array, int32_t i);
  void SetElement(ArrayRecord& array, int32_t i, int32_t value);
  int32_t GetElement2D(ArrayRecord& array, int32_t r, int32_t c);
  void SetElement2D(ArrayRecord& array, int32_t r, int32_t c, int32_t value);
  int32_t GetByTextKey(ArrayRecord& array, const std::string& key);
  void SetByTextKey(ArrayRecord& array, const std::string& key, int32_t value);
  int32_t TextKeyIndex(const ArrayRecord& array, const std::string& key) const;
  int32_t GetByIntKey(ArrayRecord& array, int32_t key);
  void SetByIntKey(ArrayRecord& array, int32_t key, int32_t value);
  int32_t IntKeyIndex(const ArrayRecord& array, int32_t key) const;
  int32_t IsValidIndex(const ArrayRecord& array, int32_t i) const;
  int32_t IsValidIndex2D(const ArrayRecord& array, int32_t r, int32_t c) const;
  // The element at index i read straight from storage: no key map, no
  // messages, 0 outside the bounds.
  int32_t RawElement(const ArrayRecord& array, int32_t i) const;

  // The words of one element (a structure's words, or the one word of a
  // 4-byte element; none for 1-byte elements), with the same checks and
  // messages as the element access above. Reads outside the bounds with the
  // default on see a zeroed block, writes there go to a discarded block. An
  // empty span means the access failed.
  std::span<const int32_t> ReadWords(ArrayRecord& array, int32_t i);
  std::span<const int32_t> ReadWords2D(ArrayRecord& array, int32_t r, int32_t c);
  std::span<const int32_t> ReadWordsByTextKey(ArrayRecord& array, const std::string& key);
  std::span<int32_t> WriteWords(ArrayRecord& array, int32_t i);
  std::span<int32_t> WriteWords2D(ArrayRecord& array, int32_t r, int32_t c);
  std::span<int32_t> WriteWordsByTextKey(ArrayRecord& array, const std::string& key);
  // Words of index i straight from storage, as RawElement.
  std::span<const int32_t> RawWords(const ArrayRecord& array, int32_t i) const;

  // --- Ends and middle (one-dimensional). A structure element takes the
  // given words (missing ones are 0); other elements take the first word.
  // Each returns false when nothing was inserted.
  bool InsertUpper(ArrayRecord& array, int32_t value);
  bool InsertUpper(ArrayRecord& array, std::span<const int32_t> words);
  bool InsertLower(ArrayRecord& array, int32_t value);
  bool InsertLower(ArrayRecord& array, std::span<const int32_t> words);
  bool InsertBefore(ArrayRecord& array, int32_t i, int32_t value);
  bool InsertBefore(ArrayRecord& array, int32_t i, std::span<const int32_t> words);
  bool InsertAfter(ArrayRecord& array, int32_t i, int32_t value);
  bool InsertAfter(ArrayRecord& array, int32_t i, std::span<const int32_t> words);
  // The removed element (its first word for structures, whose words are left
  // in removed_words()), or the default value when there is none.
  int32_t DeleteLower(ArrayRecord& array);
  int32_t DeleteUpper(ArrayRecord& array);
  int32_t DeleteRange(ArrayRecord& array, int32_t a, int32_t b);
  std::span<const int32_t> removed_words() const;
  void InsertArray(ArrayRecord& array, int32_t i, ArrayRecord& source);
  void AppendString(ArrayRecord& target, ArrayRecord& source);

  // --- Search and choice.
  int32_t FindValue(const ArrayRecord& array, int32_t value) const;
  int32_t FindStruct(const ArrayRecord& array, std::span<const int32_t> words) const;
  // The index RandomElement picks (never the last pick twice in a row when
  // there is a choice), or kMissingKey for an empty array.
  int64_t RandomIndex(ArrayRecord& array, RandomGenerator& random);
  int32_t RandomElement(ArrayRecord& array, RandomGenerator& random);

  // --- Copies: new arrays, 0 when refused. Reads go through the source's
  // own read, so a keyed source is read by key.
  int32_t CopyArray(ArrayRecord& array);
  int32_t SubArray(ArrayRecord& array, int32_t a, int32_t b);
  int32_t SubBlock(ArrayRecord& array, int32_t r1, int32_t r2, int32_t c1, int32_t c2);
  void PasteArray(ArrayRecord& target, int32_t i, ArrayRecord& source);
  void PasteBlock(ArrayRecord& target, int32_t r, int32_t c, ArrayRecord& source);

  // --- Strings.
  int32_t StringLength(const ArrayRecord& array);
  int32_t CompareStrings(const ArrayRecord& a, const ArrayRecord& b);
  int32_t ConcatStrings(const ArrayRecord& a, const ArrayRecord& b);
  int32_t AppendChar(const ArrayRecord& a, int32_t ch);

 private:
  enum class Found { kPlace, kDefault, kFailed };
  struct Location {
    Found found = Found::kFailed;
    int64_t place = 0;
    bool by_key = false;
  };

  ArrayRecord* NewRecord(ValueType type);
  int32_t EnterRecord(ArrayRecord* record);
  void FreeRecord(ArrayRecord* record);
  bool AllocateData(ArrayRecord& array, int64_t places);
  bool Grow(ArrayRecord& array, int64_t front, int64_t back);
  bool RefuseConst(const ArrayRecord& array) const;

  Location LocateIndex(ArrayRecord& array, int32_t i, bool write);
  Location Locate2D(ArrayRecord& array, int32_t r, int32_t c, bool write);
  Location LocateTextKey(ArrayRecord& array, const std::string& key, bool write);
  Location LocateIntKey(ArrayRecord& array, int32_t key, bool write);
  Location KeyedPlace(const ArrayRecord& array, int32_t index) const;
  int32_t ReadLocation(const ArrayRecord& array, const Location& at) const;
  std::span<const int32_t> ReadLocationWords(ArrayRecord& array, const Location& at);
  std::span<int32_t> WriteLocationWords(ArrayRecord& array, const Location& at);

  int32_t ReadPlace(const ArrayRecord& array, int64_t place, bool signed_bytes) const;
  void WritePlace(ArrayRecord& array, int64_t place, std::span<const int32_t> words);
  std::span<int32_t> PlaceWords(ArrayRecord& array, int64_t place);
  std::span<const int32_t> PlaceWords(const ArrayRecord& array, int64_t place) const;
  // Moves count places from one place to another inside the block.
  void MovePlaces(ArrayRecord& array, int64_t from, int64_t to, int64_t count);
  int32_t TakeRemoved(ArrayRecord& array, int64_t place, bool signed_bytes);
  bool InsertAt(ArrayRecord& array, int64_t index, std::span<const int32_t> words);
  // Inserts before (offset 0) or after (offset 1) the element i, clamped to the bounds.
  bool InsertNear(ArrayRecord& array, int32_t i, int64_t offset, std::span<const int32_t> words);
  // First place of a string's 0, or -1 when it has none within its bounds.
  int64_t StringEnd(const ArrayRecord& array) const;
  bool CheckString(const ArrayRecord& array);
  // StringLength's checks and messages; false when the array has no length.
  bool CheckedLength(const ArrayRecord& array, int32_t& length);
  // The element values of a one-dimensional source read as its read does.
  std::vector<int32_t> ReadAllWords(ArrayRecord& source, int32_t& words_per_element);

  RecordPool<ArrayRecord> pool_{kArrayPoolChunk};
  HandleTable<ArrayRecord> table_;
  uint32_t& allocation_counter_;
  // Structure reads outside the bounds with the default on.
  std::array<int32_t, 256> zero_block_{};
  // Structure writes outside the bounds with the default on.
  std::array<int32_t, 256> discard_block_{};
  std::array<int32_t, 256> removed_words_{};
  int32_t removed_word_count_ = 0;
};

}  // namespace vorlax
