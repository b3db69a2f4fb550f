// The type rules every typed store follows, element loads and stores through
// a Value that names an array, and the numeric pair checks of the min, max
// and random-range instructions.
#pragma once
#include <cstdint>
#include <string>

#include "vm/random_generator.h"
#include "vm/value.h"

namespace vorlax {

struct ArrayRecord;

class VmState;

// The payload to store into a slot of type target, or 0 after reporting
// "Can't convert from %s to %s". Integer kinds and object handles mix; a
// FLOAT never mixes with an integer kind; array types must match unless null.
int32_t CheckAssignable(ValueType target, const Value& source);

// StoreTyped's full form, with the checks and their messages.
void StoreTypedChecked(Value& slot, const Value& source);

// The store into a typed slot (local, member, static): the slot keeps its
// type and takes the checked payload. Illegal slot or source types store
// nothing. A source of the slot's own legal type (the usual argument or
// store) needs no check and no call.
inline void StoreTyped(Value& slot, const Value& source) {
  if (source.type == slot.type && IsLegalVariableType(source.type))
    slot.payload = source.payload;
  else
    StoreTypedChecked(slot, source);
}

// The live array that an element load or store goes through: the Value's
// type must be legal ("Illegal variable type") and carry the array flag
// ("Using array reference on non-array variable"); a bad handle gets the
// array store's message. Null after any of them.
ArrayRecord* ElementArray(VmState& vm, const Value& array);

// Element stores and loads through a Value holding an array handle. A failed
// check stores nothing and loads 0; loads come typed ElementType(array type).
void StoreElement(VmState& vm, const Value& array, int32_t i, const Value& source);
void StoreElement(VmState& vm, const Value& array, int32_t r, int32_t c, const Value& source);
void StoreElement(VmState& vm, const Value& array, const std::string& key, const Value& source);
Value LoadElement(VmState& vm, const Value& array, int32_t i);
Value LoadElement(VmState& vm, const Value& array, int32_t r, int32_t c);
Value LoadElement(VmState& vm, const Value& array, const std::string& key);

// deeper is the operand below the top of the stack, top the one above it.
// The integer forms take whole type codes up to INT32, the float forms FLOAT
// only; the top operand is checked first. The result has the deeper
// operand's type (payload 0 after a failed check).
Value MinInt(const Value& deeper, const Value& top);
Value MaxInt(const Value& deeper, const Value& top);
Value RandomRangeInt(RandomGenerator& random, const Value& deeper, const Value& top);
Value MinFloat(const Value& deeper, const Value& top);
Value MaxFloat(const Value& deeper, const Value& top);

}  // namespace vorlax
