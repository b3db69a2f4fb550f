// Group 140000: the string library. A script string is a CHAR array whose
// last element (the upper bound) holds the terminating 0; positions are
// element indices. The handlers find a string's elements, let scriptlib
// measure, search or rewrite them, and change a string's length only through
// the machine's own array edits, which keep the rules for constant strings
// and bounds.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "natives/native_groups.h"
#include "scriptlib/string_bytes.h"
#include "scriptlib/string_search.h"
#include "scriptlib/string_tokens.h"
#include "text/base64.h"
#include "vm/array_record.h"
#include "vm/array_store.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

using scriptlib::kNotFound;

// The record of a string handle. A bad handle gets the machine's message,
// another kind of array "Array %d is not a string", a two-dimensional one
// "Accessing [n,n] as [n]"; each gives null.
ArrayRecord* StringRecord(NativeCall& call, int32_t handle) {
  ArrayRecord* array = call.Array(handle);
  if (!array) return nullptr;
  if (!array->is_string()) {
    call.Error("Array %d is not a string", handle);
    return nullptr;
  }
  if (array->dimensions != 1) {
    call.Error("Accessing [n,n] as [n]");
    return nullptr;
  }
  return array;
}

ArrayRecord* PopStringRecord(NativeCall& call) { return StringRecord(call, call.PopTyped(STRING_TYPE)); }

// Every element from the lower to the upper bound, never past the data
// block. Only the writing form forgets the cached end of the text.
std::span<const uint8_t> Elements(const ArrayRecord& array) {
  int64_t count = std::min(array.count(), array.capacity() - array.front_slack);
  if (count <= 0) return {};
  return std::span<const uint8_t>(array.bytes() + array.front_slack, static_cast<size_t>(count));
}

std::span<uint8_t> WritableElements(ArrayRecord& array) {
  int64_t count = std::min(array.count(), array.capacity() - array.front_slack);
  if (count <= 0) return {};
  return std::span<uint8_t>(array.bytes() + array.front_slack, static_cast<size_t>(count));
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The characters the edits work on: every element below the upper bound,
// whose place the terminator holds.
std::string_view Characters(const ArrayRecord& array) {
  std::span<const uint8_t> elements = Elements(array);
  return elements.empty() ? std::string_view() : AsText(elements.first(elements.size() - 1));
}

// The text: the characters up to the first 0.
std::string_view Text(const ArrayRecord& array) { return scriptlib::TextFrom(Elements(array), 0); }

std::span<uint8_t> WritableText(ArrayRecord& array) {
  return WritableElements(array).first(Text(array).size());
}

// A missing string (handle 0) reads as an empty text.
std::string_view TextOrEmpty(NativeCall& call, int32_t handle) {
  return handle == 0 ? std::string_view() : call.StringText(handle);
}

// The offset of a position from the first element, in 64 bits: a script's
// position may lie anywhere in the 32-bit range.
int64_t Offset(const ArrayRecord& array, int32_t position) { return static_cast<int64_t>(position) - array.lower; }

// An offset found inside the elements as a position (0 when not found).
int32_t PositionOr0(const ArrayRecord& array, int64_t offset) {
  return offset == kNotFound ? 0 : static_cast<int32_t>(array.lower + offset);
}

bool InsideBounds(const ArrayRecord& array, int32_t position) {
  int64_t offset = Offset(array, position);
  return offset >= 0 && offset < static_cast<int64_t>(Elements(array).size());
}

void PushNullString(NativeCall& call) { call.Push(Value{STRING_TYPE, 0}); }

// What split and separate give for a missing text: CHAR[][] with bounds 0..1
// whose two elements are 0.
void PushNoWords(NativeCall& call) {
  call.Push(Value{STRING_ARRAY_TYPE, call.NewArray(NESTED_FLAG | CHAR, 0, 1)});
}

// A new CHAR[][] with bounds 1..n holding a new string per piece. When the
// handles run out the remaining elements stay 0 (after the first message).
void PushStrings(NativeCall& call, const std::vector<std::string_view>& pieces) {
  std::vector<int32_t> handles(pieces.size(), 0);
  for (size_t k = 0; k < pieces.size(); ++k) {
    handles[k] = call.NewString(pieces[k]);
    if (handles[k] == 0) break;
  }
  call.PushNewArray(NESTED_FLAG | CHAR, handles.data(), static_cast<int32_t>(handles.size()));
}

// Removes n characters from the front. Removing the first element moves no
// characters, so taking tokens from a long string one by one stays linear;
// a constant string gets one refusal, not one per character.
void RemoveFront(NativeCall& call, ArrayRecord& s, int64_t n) {
  if (n <= 0) return;
  if (s.is_const) {
    call.DeleteRange(s, s.lower, static_cast<int32_t>(s.lower + n - 1));
    return;
  }
  for (int64_t k = 0; k < n; ++k) call.DeleteLower(s);
}

// --- In-place edits.

void AppendChars(NativeCall& call) {
  int32_t character = call.PopInt();
  int32_t count = call.PopInt();
  ArrayRecord* s = PopStringRecord(call);
  if (!s || count <= 0) return;
  // Checked before any buffer is sized: neither the appended piece nor the
  // string may pass the size a script array may have, nor the string its
  // 32-bit bounds.
  int64_t new_count = s->count() + count;
  int64_t new_upper = s->lower + new_count - 1;
  if (new_upper > INT32_MAX || new_count > kMaxArrayBytes || count >= kMaxArrayBytes) {
    call.Error("Can't dim array [%d..%lld]", s->lower, static_cast<long long>(new_upper));
    return;
  }
  const char c = static_cast<char>(character & 0xFF);
  if (c != 0) {
    // Appending a whole string grows the target in proportion to its size,
    // so repeated calls stay linear.
    int32_t piece = call.NewString(std::string(static_cast<size_t>(count), c));
    if (ArrayRecord* source = piece ? call.Array(piece) : nullptr) call.AppendString(*s, *source);
    call.DeleteArray(piece);
    return;
  }
  // 0 characters are no text to append: they go in before the terminator as
  // elements of a zeroed CHAR array.
  int32_t zeros = call.NewArray(CHAR, 1, count + 1);
  if (ArrayRecord* source = zeros ? call.Array(zeros) : nullptr) call.InsertArray(*s, s->upper, *source);
  call.DeleteArray(zeros);
}

void Chomp(NativeCall& call) {
  ArrayRecord* s = PopStringRecord(call);
  if (!s) return;
  int64_t n = scriptlib::TrailingLineEnds(Characters(*s));
  if (n > 0) call.DeleteRange(*s, static_cast<int32_t>(s->upper - n), s->upper - 1);
}

void Trim(NativeCall& call) {
  std::string set = call.PopString("");
  ArrayRecord* s = PopStringRecord(call);
  if (!s) return;
  if (set.empty()) set = scriptlib::kDefaultTrimSet;
  scriptlib::TrimAmounts amounts = scriptlib::MeasureTrim(Characters(*s), set);
  if (amounts.back > 0) call.DeleteRange(*s, static_cast<int32_t>(s->upper - amounts.back), s->upper - 1);
  RemoveFront(call, *s, amounts.front);
}

void DeleteRangeCall(NativeCall& call) {
  int32_t to = call.PopInt();
  int32_t from = call.PopInt();
  if (ArrayRecord* s = PopStringRecord(call)) call.DeleteRange(*s, from, to);
}

void InsertString(NativeCall& call) {
  int32_t inserted = call.PopTyped(STRING_TYPE);
  int32_t position = call.PopInt();
  int32_t target = call.PopTyped(STRING_TYPE);
  // The array edit itself tells strings from other arrays.
  ArrayRecord* s = call.Array(target);
  ArrayRecord* s2 = s ? call.Array(inserted) : nullptr;
  if (s2) call.InsertArray(*s, position, *s2);
}

// Written directly, like the case changes: no constant-string test.
void ChangeCase(NativeCall& call, void (*change)(std::span<uint8_t>)) {
  if (ArrayRecord* s = PopStringRecord(call)) change(WritableText(*s));
}

void ToLower(NativeCall& call) { ChangeCase(call, scriptlib::LowerAscii); }
void ToUpper(NativeCall& call) { ChangeCase(call, scriptlib::UpperAscii); }

void ReplaceChar(NativeCall& call) {
  int32_t to = call.PopInt();
  int32_t from = call.PopInt();
  int32_t handle = call.PopTyped(STRING_TYPE);
  ArrayRecord* s = StringRecord(call, handle);
  if (!s) {
    call.PushInt(0);
    return;
  }
  if (s->is_const) {
    call.Error("Can't modify const array or string %d", handle);
    call.PushInt(0);
    return;
  }
  int64_t replaced = scriptlib::ReplaceByte(WritableElements(*s), static_cast<uint8_t>(from), static_cast<uint8_t>(to));
  call.PushInt(static_cast<int32_t>(replaced));
}

void Scramble(NativeCall& call) {
  std::string key = call.PopString("");
  int32_t handle = call.PopTyped(STRING_TYPE);
  if (handle == 0) return;
  if (ArrayRecord* s = StringRecord(call, handle)) scriptlib::Scramble(WritableText(*s), key);
}

// --- Tokens, words and fields.

void NextToken(NativeCall& call) {
  int32_t default_handle = call.PopTyped(STRING_TYPE);
  std::string delimiters = call.PopString("");
  ArrayRecord* s = PopStringRecord(call);
  std::optional<std::string> fallback;
  if (default_handle != 0) fallback = std::string(call.StringText(default_handle));
  std::string token;
  if (s && !Characters(*s).empty()) {
    scriptlib::Token found = scriptlib::NextToken(Characters(*s), delimiters);
    token = found.text;  // copied before the string changes
    RemoveFront(call, *s, found.consumed);
  }
  if (!token.empty())
    call.PushString(token);
  else if (fallback)
    call.PushString(*fallback);
  else
    PushNullString(call);
}

void Split(NativeCall& call) {
  Value delimiters = call.Pop();
  int32_t handle = call.PopTyped(STRING_TYPE);
  ArrayRecord* s = handle != 0 ? StringRecord(call, handle) : nullptr;
  std::string set(scriptlib::kDefaultSplitSet);
  if (delimiters.payload != 0) {
    ArrayRecord* named = StringRecord(call, delimiters.payload);
    if (named && named->count() > 0) set = Text(*named);
  }
  if (!s || s->count() == 0) {
    PushNoWords(call);
    return;
  }
  PushStrings(call, scriptlib::SplitWords(Text(*s), set));
}

void Separate(NativeCall& call) {
  int32_t separator = call.PopInt();
  int32_t handle = call.PopTyped(STRING_TYPE);
  ArrayRecord* s = handle != 0 ? StringRecord(call, handle) : nullptr;
  if (!s) {
    PushNoWords(call);
    return;
  }
  PushStrings(call, scriptlib::SeparateFields(Text(*s), static_cast<char>(separator & 0xFF)));
}

// --- Searches and comparisons.

void CompareNoCase(NativeCall& call) {
  int32_t second = call.PopTyped(STRING_TYPE);
  int32_t first = call.PopTyped(STRING_TYPE);
  std::string a(TextOrEmpty(call, first));
  call.PushInt(scriptlib::CompareNoCase(a, TextOrEmpty(call, second)));
}

void Compare(NativeCall& call) {
  int32_t second = call.PopTyped(STRING_TYPE);
  int32_t first = call.PopTyped(STRING_TYPE);
  std::string a(TextOrEmpty(call, first));
  call.PushInt(scriptlib::CompareBytes(a, TextOrEmpty(call, second)));
}

void FindChar(NativeCall& call) {
  int32_t character = call.PopInt();
  int32_t start = call.PopInt();
  ArrayRecord* s = PopStringRecord(call);
  if (!s) {
    call.PushInt(0);
    return;
  }
  int64_t found = scriptlib::FindByte(Elements(*s), Offset(*s, start), static_cast<uint8_t>(character));
  call.PushInt(PositionOr0(*s, found));
}

void FindCharReverse(NativeCall& call) {
  int32_t character = call.PopInt();
  int32_t start = call.PopInt();
  ArrayRecord* s = PopStringRecord(call);
  if (!s) {
    call.PushInt(0);
    return;
  }
  if (!InsideBounds(*s, start)) {
    call.PushInt(-1);
    return;
  }
  int64_t found = scriptlib::FindByteReverse(Elements(*s), Offset(*s, start), static_cast<uint8_t>(character));
  call.PushInt(PositionOr0(*s, found));
}

void FindString(NativeCall& call) {
  int32_t needle = call.PopTyped(STRING_TYPE);
  int32_t start = call.PopInt();
  ArrayRecord* s = PopStringRecord(call);
  if (!s || !InsideBounds(*s, start)) {
    call.PushInt(0);
    return;
  }
  std::string wanted(TextOrEmpty(call, needle));
  int64_t offset = Offset(*s, start);
  int64_t found = scriptlib::FindText(scriptlib::TextFrom(Elements(*s), offset), wanted);
  call.PushInt(PositionOr0(*s, found == kNotFound ? kNotFound : offset + found));
}

void FindLastString(NativeCall& call) {
  int32_t needle = call.PopTyped(STRING_TYPE);
  ArrayRecord* s = PopStringRecord(call);
  if (!s) {
    call.PushInt(0);
    return;
  }
  std::string wanted(TextOrEmpty(call, needle));
  call.PushInt(PositionOr0(*s, scriptlib::FindLastText(Text(*s), wanted)));
}

void FindAnyChar(NativeCall& call) {
  std::string set = call.PopString("");
  int32_t start = call.PopInt();
  ArrayRecord* s = PopStringRecord(call);
  if (!s) {
    call.PushInt(0);
    return;
  }
  if (!InsideBounds(*s, start)) {
    call.PushInt(-1);
    return;
  }
  int64_t offset = Offset(*s, start);
  int64_t found = scriptlib::FindAnyOf(scriptlib::TextFrom(Elements(*s), offset), set);
  call.PushInt(PositionOr0(*s, found == kNotFound ? kNotFound : offset + found));
}

// --- Base64.

// The bytes of every element of an array (a two-dimensional one row by
// row), never past its data block.
std::span<const uint8_t> ElementBytes(const ArrayRecord& array) {
  const int64_t block = static_cast<int64_t>(array.data.size()) * 4;
  const int64_t places = array.dimensions == 2 ? array.rows() * array.count() : array.count();
  const int64_t first = (array.dimensions == 2 ? 0 : array.front_slack) * int64_t{array.element_size};
  const int64_t length = std::min(places * array.element_size, block - first);
  if (first < 0 || length <= 0) return {};
  return std::span<const uint8_t>(array.bytes() + first, static_cast<size_t>(length));
}

void Base64EncodeCall(NativeCall& call) {
  ArrayRecord* array = call.Array(call.Pop().payload);
  if (!array) {
    PushNullString(call);
    return;
  }
  std::span<const uint8_t> bytes = ElementBytes(*array);
  const size_t length = Base64EncodedSize(bytes.size());
  if (length >= static_cast<size_t>(kMaxArrayBytes)) {
    call.Error("Can't dim array [%d..%lld]", 1, static_cast<long long>(length) + 1);
    PushNullString(call);
    return;
  }
  call.PushString(EncodeBase64(bytes, kScrambleBase64));
}

void Base64DecodeCall(NativeCall& call) {
  std::string text = call.PopString("");
  int32_t kind = call.PopInt();
  std::vector<uint8_t> bytes = DecodeBase64(text, kScrambleBase64);
  // At most three quarters of a script string's length: within 32 bits.
  const int32_t n = static_cast<int32_t>(bytes.size());
  switch (kind) {
    case 1:
      call.PushNewArray(BYTE, bytes.data(), n);
      break;
    case 2:
      call.PushNewArray(INT32, bytes.data(), n / 4);
      break;
    case 3:
      call.PushNewArray(FLOAT, bytes.data(), n / 4);
      break;
    case 4:
      call.PushNewArray(CHAR, bytes.data(), n);
      break;
    default:
      break;
  }
}

constexpr NativeCallEntry kStringCalls[] = {
    {140001, AppendChars},
    {140002, Chomp},
    {140003, Trim},
    {140004, Split},
    {140005, ToLower},
    {140006, ToUpper},
    {140007, CompareNoCase},
    {140008, FindChar},
    {140009, FindString},
    {140010, FindCharReverse},
    {140011, FindLastString},
    {140012, FindAnyChar},
    {140013, DeleteRangeCall},
    {140014, InsertString},
    {140015, Compare},
    {140016, ReplaceChar},
    {140017, Scramble},
    {140018, Base64EncodeCall},
    {140019, Base64DecodeCall},
    {140020, Separate},
    {140022, NextToken},
};

}  // namespace

NativeCallTable StringCalls() { return kStringCalls; }

}  // namespace vorlax
