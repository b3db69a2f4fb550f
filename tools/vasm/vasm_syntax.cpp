/*
 * Converts numbers and type codes between text and values, and adds names to a class record's
 * tables. The parsers accept what the formatters emit; for example, FormatType falls back to a 0x
 * number that ParseType reads through ParseWord. ClassTables holds one record by reference and
 * first pads each 1-based table with entry 0. It then appends strings and references, reusing an
 * entry whenever its lookup finds one.
 */
#include "vasm/vasm_syntax.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vorlax::vasm {
namespace {

struct TypeNameEntry {
  const char* name;
  ValueType code;
};
constexpr TypeNameEntry kTypeNames[] = {
    {"NONE", NONE}, {"INT1", INT1},   {"INT2", INT2},     {"INT4", INT4},     {"BYTE", BYTE},     {"CHAR", CHAR},
    {"INT16", INT16}, {"INT32", INT32}, {"FLOAT", FLOAT}, {"OBJECT", OBJECT}, {"STRUCT", STRUCT}, {"ANY", ANY},
};

}  // namespace

bool ParseInteger(std::string_view text, int64_t& value) {
  bool negative = false;
  // The sign is stripped before from_chars parses the unsigned magnitude, so -0x10 gives -16 and a
  // doubled sign fails.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The size > 2 check leaves a bare 0x to the decimal parse, where it fails on the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // Magnitudes above 0xFFFFFFFF are refused, so the negation below cannot overflow.
  if (error != std::errc() || end != text.data() + text.size() || magnitude > 0xFFFFFFFFull) return false;
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool ParseWord(std::string_view text, uint32_t& word) {
  int64_t value = 0;
  // Negative values wrap into the word, e.g. -1 gives 0xFFFFFFFF. -4294967295 passes ParseInteger
  // but is rejected here.
  if (!ParseInteger(text, value) || value < INT32_MIN || value > 0xFFFFFFFFll) return false;
  word = static_cast<uint32_t>(value);
  return true;
}

bool ParseFloat(std::string_view text, float& value) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string FormatFloat(float f) {
  if (std::isnan(f)) return std::string();
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, f);
  if (error != std::errc()) return std::string();
  std::string text(buffer, end);
  float back = 0;
  // This checks that the text reads back to the exact same bits. Text that would not, such as 0.0
  // for -0.0, yields the empty result.
  if (!ParseFloat(text, back) || std::memcmp(&back, &f, sizeof f) != 0) return std::string();
  return text;
}

bool ParseType(std::string_view text, ValueType& type) {
  ValueType flags = 0;
  // [][] is tested first because it also ends in []. The size checks require a name before either
  // suffix.
  if (text.size() > 4 && text.substr(text.size() - 4) == "[][]") {
    flags = ARRAY_FLAG | NESTED_FLAG;
    text.remove_suffix(4);
  } else if (text.size() > 2 && text.substr(text.size() - 2) == "[]") {
    flags = ARRAY_FLAG;
    text.remove_suffix(2);
  }
  for (const TypeNameEntry& entry : kTypeNames) {
    if (text == entry.name) {
      type = entry.code | flags;
      return true;
    }
  }
  // A numeric type code cannot carry a suffix. Without one, e.g. 0x12, the text is taken as a raw
  // code of 18.
  if (flags != 0) return false;
  uint32_t word = 0;
  if (!ParseWord(text, word)) return false;
  type = word;
  return true;
}

std::string FormatType(ValueType type) {
  ValueType flags = type & ~BASE_MASK;
  const char* suffix = nullptr;
  // Only no flags, the array flag, or the array and nested flags together get a suffix. Any other
  // flag mix, or a type whose BaseCode matches no table entry, is written as lowercase
  // hexadecimal.
  if (flags == 0) suffix = "";
  if (flags == ARRAY_FLAG) suffix = "[]";
  if (flags == (ARRAY_FLAG | NESTED_FLAG)) suffix = "[][]";
  if (suffix) {
    for (const TypeNameEntry& entry : kTypeNames) {
      if (entry.code == BaseCode(type)) return std::string(entry.name) + suffix;
    }
  }
  char buffer[16];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, type, 16);
  (void)error;
  return "0x" + std::string(buffer, end);
}

void InitRecordTables(ClassRecord& record) {
  // Only empty tables are padded, so a record that already has entries keeps them unchanged.
  if (record.members.empty()) record.members.resize(1);
  if (record.statics.empty()) record.statics.resize(1);
  if (record.code_entries.empty()) record.code_entries.resize(1);
  if (record.refs.empty()) record.refs.resize(1);
  if (record.string_offsets.empty()) record.string_offsets.resize(1);
}

ClassTables::ClassTables(ClassRecord& record) : record_(record) { InitRecordTables(record_); }

int32_t ClassTables::AddString(const std::string& text) {
  // The new offset is the current end of string_data. Each string is stored NUL-terminated right
  // after the previous one.
  record_.string_offsets.push_back(static_cast<int32_t>(record_.string_data.size()));
  record_.string_data.insert(record_.string_data.end(), text.begin(), text.end());
  record_.string_data.push_back('\0');
  return record_.StringCount();
}

int32_t ClassTables::FindString(const std::string& text) const {
  for (int32_t k = 1; k <= record_.StringCount(); ++k) {
    const char* s = record_.String(k);
    // Stored strings end at their first NUL, so text containing a NUL never matches and
    // StringIndex appends it again.
    if (s && text.size() == std::strlen(s) && text == s) return k;
  }
  return 0;
}

int32_t ClassTables::StringIndex(const std::string& text) {
  int32_t k = FindString(text);
  return k ? k : AddString(text);
}

int32_t ClassTables::FindClassRef(const std::string& name) const {
  for (int32_t k = 1; k <= record_.RefCount(); ++k) {
    const RefEntry& ref = record_.refs[static_cast<size_t>(k)];
    const char* text = record_.String(ref.nameI);
    if (ref.type == REF_CLASS && text && name == text) return k;
  }
  return 0;
}

int32_t ClassTables::ClassRef(const std::string& name) {
  int32_t k = FindClassRef(name);
  if (k) return k;
  RefEntry entry;
  entry.type = REF_CLASS;
  entry.nameI = StringIndex(name);
  return AddRef(entry);
}

int32_t ClassTables::FindItemRef(uint32_t type, int32_t classI, const std::string& name) const {
  for (int32_t k = 1; k <= record_.RefCount(); ++k) {
    const RefEntry& ref = record_.refs[static_cast<size_t>(k)];
    if (ref.type != type || ref.classI != classI) continue;
    const char* text = record_.String(ref.nameI);
    if (text && name == text) return k;
  }
  return 0;
}

int32_t ClassTables::AddRef(const RefEntry& entry) {
  record_.refs.push_back(entry);
  return record_.RefCount();
}

}  // namespace vorlax::vasm
