// The script machine's datum: a type code and one 32-bit payload.
#pragma once
#include <cstdint>
#include <cstring>

namespace vorlax {

// A type code: base code in bits 0..7, NESTED_FLAG, ARRAY_FLAG and, for
// structures, the word count in bits 20..27.
using ValueType = uint32_t;

inline constexpr ValueType NONE = 0;
inline constexpr ValueType INT1 = 1;
inline constexpr ValueType INT2 = 2;
inline constexpr ValueType INT4 = 3;
inline constexpr ValueType BYTE = 4;
inline constexpr ValueType CHAR = 5;
inline constexpr ValueType INT16 = 6;
inline constexpr ValueType INT32 = 7;
inline constexpr ValueType FLOAT = 8;
inline constexpr ValueType OBJECT = 9;
inline constexpr ValueType STRUCT = 10;
inline constexpr ValueType ANY = 12;

inline constexpr ValueType BASE_MASK = 0xFF;
inline constexpr ValueType NESTED_FLAG = 0x100;
inline constexpr ValueType ARRAY_FLAG = 0x10000;
inline constexpr int STRUCT_WORDS_SHIFT = 20;
inline constexpr ValueType STRUCT_WORDS = 0xFFu << STRUCT_WORDS_SHIFT;

// The string type and the array-of-strings type.
inline constexpr ValueType STRING_TYPE = ARRAY_FLAG | CHAR;
inline constexpr ValueType STRING_ARRAY_TYPE = ARRAY_FLAG | NESTED_FLAG | CHAR;

// Handle ranges: disjoint, so that a bare payload can be classified.
inline constexpr int32_t kClassHandleBase = 2000000;
inline constexpr int32_t kObjectHandleBase = 3000000;
inline constexpr int32_t kObjectHandleLimit = 3999999;
inline constexpr int32_t kArrayHandleBase = 4000000;
inline constexpr int32_t kArrayHandleLimit = 4999999;

struct Value {
  ValueType type = NONE;
  int32_t payload = 0;

  bool operator==(const Value&) const = default;
};
static_assert(sizeof(Value) == 8, "a Value is two 32-bit words");

constexpr ValueType BaseCode(ValueType type) { return type & BASE_MASK; }
constexpr bool IsArrayType(ValueType type) { return (type & ARRAY_FLAG) != 0; }
constexpr int StructWords(ValueType type) {
  return static_cast<int>((type & STRUCT_WORDS) >> STRUCT_WORDS_SHIFT);
}
constexpr ValueType StructType(int words) {
  return STRUCT | (static_cast<ValueType>(words & 0xFF) << STRUCT_WORDS_SHIFT);
}

// The type of one element of an array of type t. The word count of a
// structure is not carried over: it is a property of the array record.
constexpr ValueType ElementType(ValueType t) {
  if (t & NESTED_FLAG) return (t & 0xFEFF) | ARRAY_FLAG;
  return t & 0xFFFF;
}

// True when the base code may be the type of a variable (1..10 or 12).
constexpr bool IsLegalVariableType(ValueType type) {
  ValueType base = BaseCode(type);
  return (base >= INT1 && base <= STRUCT) || base == ANY;
}

// "INT32", "CHAR[]", "OBJECT[][]", "UNKNOWN" for invalid base codes.
const char* TypeName(ValueType type);

inline float PayloadAsFloat(int32_t payload) {
  float f;
  std::memcpy(&f, &payload, sizeof f);
  return f;
}
inline int32_t FloatAsPayload(float f) {
  int32_t payload;
  std::memcpy(&payload, &f, sizeof payload);
  return payload;
}

inline Value IntValue(int32_t n) { return Value{INT32, n}; }
inline Value FloatValue(float f) { return Value{FLOAT, FloatAsPayload(f)}; }

}  // namespace vorlax
