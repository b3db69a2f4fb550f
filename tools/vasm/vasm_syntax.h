// Numbers, types and table look-ups shared by the assembler and the
// disassembler, so that what one writes the other reads back the same.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "vm/class_file.h"

namespace vorlax::vasm {

// Decimal with optional sign, or 0x hexadecimal (optionally negative).
bool ParseInteger(std::string_view text, int64_t& value);
// A 32-bit word written signed or unsigned: -2147483648..4294967295.
bool ParseWord(std::string_view text, uint32_t& word);
bool ParseFloat(std::string_view text, float& value);
// The shortest text that ParseFloat reads back as exactly f; empty when
// there is none (NaN), so that the caller writes raw bits instead.
std::string FormatFloat(float f);

// "INT32", "CHAR[]", "OBJECT[][]", or a number for any other type code.
bool ParseType(std::string_view text, ValueType& type);
std::string FormatType(ValueType type);

// Find-or-add access to a record's string and reference tables with the
// rules the assembler applies to symbolic names. Entry 0 of every 1-based
// table exists from the start.
class ClassTables {
 public:
  explicit ClassTables(ClassRecord& record);

  // Always appends (a file may hold the same text twice).
  int32_t AddString(const std::string& text);
  // The first string with this text, or 0.
  int32_t FindString(const std::string& text) const;
  int32_t StringIndex(const std::string& text);

  // The first Class entry with exactly this name (entry 1 included), or 0.
  int32_t FindClassRef(const std::string& name) const;
  int32_t ClassRef(const std::string& name);
  // The first entry of the type whose classI and name match, or 0.
  int32_t FindItemRef(uint32_t type, int32_t classI, const std::string& name) const;
  int32_t AddRef(const RefEntry& entry);

 private:
  ClassRecord& record_;
};

// Keeps a record's name-to-string look-ups in step with a fresh record.
void InitRecordTables(ClassRecord& record);

}  // namespace vorlax::vasm
