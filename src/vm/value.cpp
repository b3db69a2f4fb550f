/*
 * Turns a type code into a constant printable name, picking a row by base code and a column by the
 * array and nested flags.
 */
#include "vm/value.h"

namespace vorlax {

namespace {

// Every printable name, so that TypeName hands out constant texts.
struct TypeNames {
  const char* plain;
  const char* array;
  const char* nested;
};

constexpr TypeNames kTypeNames[] = {
    {"NONE", "NONE[]", "NONE[][]"},
    {"INT1", "INT1[]", "INT1[][]"},
    {"INT2", "INT2[]", "INT2[][]"},
    {"INT4", "INT4[]", "INT4[][]"},
    {"BYTE", "BYTE[]", "BYTE[][]"},
    {"CHAR", "CHAR[]", "CHAR[][]"},
    {"INT16", "INT16[]", "INT16[][]"},
    {"INT32", "INT32[]", "INT32[][]"},
    {"FLOAT", "FLOAT[]", "FLOAT[][]"},
    {"OBJECT", "OBJECT[]", "OBJECT[][]"},
    {"STRUCT", "STRUCT[]", "STRUCT[][]"},
    {"UNKNOWN", "UNKNOWN[]", "UNKNOWN[][]"},
    {"ANY", "ANY[]", "ANY[][]"},
};
constexpr TypeNames kUnknown = kTypeNames[11];

}  // namespace

const char* TypeName(ValueType type) {
  ValueType base = BaseCode(type);
  // Base 11 reads its own row; bases 13 to 255 fall back to kUnknown. Structure word-count bits
  // are masked off, so StructType(3) prints "STRUCT".
  const TypeNames& names = base <= ANY ? kTypeNames[base] : kUnknown;
  bool array = (type & ARRAY_FLAG) != 0;
  bool nested = (type & NESTED_FLAG) != 0;
  if (array && nested) return names.nested;
  // One flag alone gives the single-bracket form: 0x105 (nested CHAR without the array flag)
  // prints "CHAR[]", while STRING_ARRAY_TYPE prints "CHAR[][]".
  if (array || nested) return names.array;
  return names.plain;
}

}  // namespace vorlax
