/*
 * Implements typed stores, element access through a Value naming an array, and the operand checks
 * of min, max and random-range. Slot stores pass through StoreTypedChecked to CheckAssignable.
 * Element stores check the source type, then the array Value in ElementArray, then convert against
 * the element type before writing through vm.arrays. Every failure reports through FatalError and
 * then continues with 0 or null, so each step tests that result before going on.
 */
#include "vm/value_rules.h"

#include "messages/messages.h"
#include "vm/vm_state.h"

namespace vorlax {

int32_t CheckAssignable(ValueType target, const Value& source) {
  ValueType from = source.type;
  if (target == from) return source.payload;
  // Any zero payload passes whatever the types, so a null handle fits every slot; a FLOAT 0.0 also
  // has payload 0 and so passes into INT32.
  if (source.payload == 0) return 0;
  // Base codes are compared, so ANY[] into INT32 passes too.
  if (BaseCode(from) == ANY || BaseCode(target) == ANY) return source.payload;
  // Whole codes are compared: any flag lifts a code above INT32, so OBJECT into INT16 passes but
  // OBJECT[] into INT32 does not.
  if (from == OBJECT && target <= INT32) return source.payload;
  // FLOAT (8) lies outside 0..7 on both sides: INT32 into FLOAT falls through to the message.
  if (from <= INT32 && (target == OBJECT || target <= INT32)) return source.payload;
  if (BaseCode(from) == STRUCT || BaseCode(target) == STRUCT) return source.payload;
  FatalError("Can't convert from %s to %s", TypeName(from), TypeName(target));
  return 0;
}

void StoreTypedChecked(Value& slot, const Value& source) {
  // NONE and base 11 are refused here, and the slot keeps its old payload.
  if (!IsLegalVariableType(slot.type) || !IsLegalVariableType(source.type)) {
    FatalError("Illegal variable type");
    return;
  }
  // A failed conversion still writes: the slot keeps its type but its payload becomes 0.
  slot.payload = CheckAssignable(slot.type, source);
}

ArrayRecord* ElementArray(VmState& vm, const Value& array) {
  if (!IsLegalVariableType(array.type)) {
    FatalError("Illegal variable type");
    return nullptr;
  }
  // Only the array flag counts: a nested code without it is refused.
  if (!(array.type & ARRAY_FLAG)) {
    FatalError("Using array reference on non-array variable");
    return nullptr;
  }
  return vm.arrays.LookupArray(array.payload);
}

namespace {

// Element stores also need a legal source type.
ArrayRecord* StoreTarget(VmState& vm, const Value& array, const Value& source) {
  // The source is checked before the array, so when both are wrong only one "Illegal variable
  // type" is reported.
  if (!IsLegalVariableType(source.type)) {
    FatalError("Illegal variable type");
    return nullptr;
  }
  return ElementArray(vm, array);
}

}  // namespace

void StoreElement(VmState& vm, const Value& array, int32_t i, const Value& source) {
  ArrayRecord* record = StoreTarget(vm, array, source);
  if (!record) return;
  // For CHAR[][] (0x10105), ElementType gives 0x10005, CHAR[], so a string source matches exactly.
  // A failed conversion still stores 0 into the element.
  vm.arrays.SetElement(*record, i, CheckAssignable(ElementType(array.type), source));
}

void StoreElement(VmState& vm, const Value& array, int32_t r, int32_t c, const Value& source) {
  ArrayRecord* record = StoreTarget(vm, array, source);
  if (!record) return;
  vm.arrays.SetElement2D(*record, r, c, CheckAssignable(ElementType(array.type), source));
}

void StoreElement(VmState& vm, const Value& array, const std::string& key, const Value& source) {
  ArrayRecord* record = StoreTarget(vm, array, source);
  if (!record) return;
  vm.arrays.SetByTextKey(*record, key, CheckAssignable(ElementType(array.type), source));
}

Value LoadElement(VmState& vm, const Value& array, int32_t i) {
  // The result keeps the element type even when the lookup fails and the payload stays 0.
  Value result{ElementType(array.type), 0};
  if (ArrayRecord* record = ElementArray(vm, array)) result.payload = vm.arrays.GetElement(*record, i);
  return result;
}

Value LoadElement(VmState& vm, const Value& array, int32_t r, int32_t c) {
  Value result{ElementType(array.type), 0};
  if (ArrayRecord* record = ElementArray(vm, array)) result.payload = vm.arrays.GetElement2D(*record, r, c);
  return result;
}

Value LoadElement(VmState& vm, const Value& array, const std::string& key) {
  Value result{ElementType(array.type), 0};
  if (ArrayRecord* record = ElementArray(vm, array)) result.payload = vm.arrays.GetByTextKey(*record, key);
  return result;
}

namespace {

bool CheckIntPair(const Value& deeper, const Value& top) {
  // The top operand is tested first, so when both are bad the message names the top's type.
  // Comparing whole codes rejects flagged types such as INT32[], but accepts NONE.
  for (const Value* operand : {&top, &deeper}) {
    if (operand->type > INT32) {
      FatalError("Can't preform computations on %s variables", TypeName(operand->type));
      return false;
    }
  }
  return true;
}

bool CheckFloatPair(const Value& deeper, const Value& top) {
  for (const Value* operand : {&top, &deeper}) {
    // Only the exact FLOAT code passes; a FLOAT with any flag is refused.
    if (operand->type != FLOAT) {
      FatalError("Can't preform computations on %s variables", TypeName(operand->type));
      return false;
    }
  }
  return true;
}

}  // namespace

Value MinInt(const Value& deeper, const Value& top) {
  if (!CheckIntPair(deeper, top)) return Value{deeper.type, 0};
  // Ties keep the deeper payload, and the result keeps the deeper type: deeper INT16 5 with top
  // INT32 3 gives INT16 3.
  return Value{deeper.type, top.payload < deeper.payload ? top.payload : deeper.payload};
}

Value MaxInt(const Value& deeper, const Value& top) {
  if (!CheckIntPair(deeper, top)) return Value{deeper.type, 0};
  return Value{deeper.type, top.payload > deeper.payload ? top.payload : deeper.payload};
}

Value RandomRangeInt(RandomGenerator& random, const Value& deeper, const Value& top) {
  if (!CheckIntPair(deeper, top)) return Value{deeper.type, 0};
  return Value{deeper.type, random.Range(deeper.payload, top.payload)};
}

Value MinFloat(const Value& deeper, const Value& top) {
  if (!CheckFloatPair(deeper, top)) return Value{deeper.type, 0};
  // The payloads are compared as floats but returned as raw bits; a NaN on either side makes the
  // test false and keeps the deeper operand.
  bool top_smaller = PayloadAsFloat(top.payload) < PayloadAsFloat(deeper.payload);
  return Value{deeper.type, top_smaller ? top.payload : deeper.payload};
}

Value MaxFloat(const Value& deeper, const Value& top) {
  if (!CheckFloatPair(deeper, top)) return Value{deeper.type, 0};
  bool top_larger = PayloadAsFloat(top.payload) > PayloadAsFloat(deeper.payload);
  return Value{deeper.type, top_larger ? top.payload : deeper.payload};
}

}  // namespace vorlax
