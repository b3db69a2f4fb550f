/*
 * Unit tests for the value layer: type names and element types derived from type codes, which base
 * codes may type a variable, the memory layout of a Value, the assignment rules of CheckAssignable
 * and StoreTyped, element access through an array Value, the integer and float pair helpers, and
 * the random generator. Tests that expect messages derive from VmTest. Its Errors() drains the
 * recording sink, so each expectation sees only the errors raised since the previous call.
 */
#include "vm/value.h"

#include "vm/value_rules.h"
#include "vm_test_support.h"

namespace vorlax::test {
namespace {

// Both array forms of a base code print with one "[]" per level, and the nested form prints with
// two. A base code without a name prints as UNKNOWN and keeps its array suffix. A struct type
// prints as STRUCT whatever number it carries.
TEST(TypeNameTest, NamesBaseCodesAndArrayForms) {
  struct Case {
    ValueType type;
    const char* name;
  };
  const Case cases[] = {
      {INT32, "INT32"},         {0x10005, "CHAR[]"},   {0x10105, "CHAR[][]"},
      {0x105, "CHAR[]"},        {11, "UNKNOWN"},       {0x1000B, "UNKNOWN[]"},
      {ARRAY_FLAG | NESTED_FLAG | OBJECT, "OBJECT[][]"}, {200, "UNKNOWN"},
      {StructType(3), "STRUCT"}, {ANY, "ANY"},          {NONE, "NONE"},
  };
  for (const Case& c : cases) EXPECT_STREQ(TypeName(c.type), c.name) << std::hex << c.type;
}

// ElementType removes one array level. A nested array gives a plain array of the same base, and a
// plain array gives its base. For structs the element type is the generic STRUCT code, so the
// struct number is dropped.
TEST(ElementTypeTest, DerivesElementTypes) {
  EXPECT_EQ(ElementType(0x10105), 0x10005u);
  EXPECT_EQ(ElementType(0x10005), 5u);
  EXPECT_EQ(ElementType(ARRAY_FLAG | StructType(4)), STRUCT);
  EXPECT_EQ(ElementType(ARRAY_FLAG | NESTED_FLAG | StructType(4)), ARRAY_FLAG | STRUCT);
}

// Base codes 0 through 14 are checked, with and without the array flag. Only 1 through 10 and 12
// are legal, and adding the array flag never changes the verdict.
TEST(IsLegalVariableTypeTest, AcceptsOneToTenAndAny) {
  for (ValueType base = 0; base <= 14; ++base) {
    bool legal = (base >= 1 && base <= 10) || base == 12;
    EXPECT_EQ(IsLegalVariableType(base), legal) << base;
    EXPECT_EQ(IsLegalVariableType(ARRAY_FLAG | base), legal) << base;
  }
}

// The memcpy reads the Value as raw words. The type code must come first and the payload second,
// with the payload kept as a signed 32-bit number.
TEST(ValueTest, IsTwoWordsTypeFirst) {
  Value value{INT32, -5};
  uint32_t words[2];
  std::memcpy(words, &value, sizeof words);
  EXPECT_EQ(words[0], INT32);
  EXPECT_EQ(static_cast<int32_t>(words[1]), -5);
}

class CheckAssignableTest : public VmTest {};

// An allowed case must return the source payload unchanged and raise no error. A refused case must
// return 0 and raise exactly one "Can't convert" message naming the source type first.
TEST_F(CheckAssignableTest, FollowsTheRuleTable) {
  const ValueType kString = STRING_TYPE;
  const ValueType kInts = ARRAY_FLAG | INT32;
  struct Case {
    ValueType target;
    Value source;
    bool allowed;
  };
  // The payload matters as well as the type. A FLOAT with payload 0 may enter an INT32, and a
  // string with payload 0 may enter an int array, but the same sources with non-zero payloads are
  // refused.
  const Case cases[] = {
      {kInts, {kInts, 4000001}, true},             // the same type
      {INT32, {FLOAT, 0}, true},                   // payload 0 (0.0)
      {kInts, {kString, 0}, true},                 // null array
      {INT32, {ANY, 77}, true},                    // ANY source
      {kString, {INT32, 77}, false},               // integer into a string
      {ANY, {FLOAT, 77}, true},                    // ANY target
      {ARRAY_FLAG | ANY, {kString, 77}, true},     // ANY[] base code
      {BYTE, {OBJECT, 3000001}, true},             // object into an integer kind
      {OBJECT, {INT32, 3000001}, true},            // integer into an object
      {INT1, {INT16, 9}, true},                    // integer kinds mix
      {NONE, {INT32, 9}, true},                    // NONE is at most 7
      {StructType(2), {FLOAT, 9}, true},           // STRUCT target
      {INT32, {StructType(2), 9}, true},           // STRUCT source
      {INT32, {FLOAT, 0x3F800000}, false},         // a float never mixes
      {FLOAT, {INT32, 1}, false},
      {kInts, {kString, 4000001}, false},          // arrays match exactly
      {ARRAY_FLAG | OBJECT, {OBJECT, 3000001}, false},
      {OBJECT, {FLOAT, 5}, false},
  };
  for (const Case& c : cases) {
    int32_t stored = CheckAssignable(c.target, c.source);
    std::vector<std::string> errors = Errors();
    if (c.allowed) {
      EXPECT_EQ(stored, c.source.payload) << TypeName(c.source.type) << " -> " << TypeName(c.target);
      EXPECT_TRUE(errors.empty()) << TypeName(c.source.type) << " -> " << TypeName(c.target);
    } else {
      EXPECT_EQ(stored, 0);
      std::string expected =
          std::string("Can't convert from ") + TypeName(c.source.type) + " to " + TypeName(c.target);
      EXPECT_EQ(errors, Strings{expected});
    }
  }
}

// StoreTyped keeps the slot's declared type whatever the source type is. A refused store still
// writes CheckAssignable's result of 0 into the slot, so the old 5 is lost.
TEST_F(CheckAssignableTest, StoreTypedKeepsTheSlotType) {
  Value local{INT32, 5};
  StoreTyped(local, FloatValue(2.5f));
  EXPECT_EQ(Errors(), Strings{"Can't convert from FLOAT to INT32"});
  EXPECT_EQ(local.type, INT32);
  EXPECT_EQ(local.payload, 0);

  StoreTyped(local, FloatValue(0.0f));
  EXPECT_TRUE(Errors().empty());

  Value byte_local{BYTE, 0};
  StoreTyped(byte_local, Value{OBJECT, 3000001});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(byte_local.payload, 3000001);  // never narrowed
  EXPECT_EQ(byte_local.type, BYTE);
}

// An illegal type on either side is refused before any conversion. Unlike a refused conversion,
// this leaves the slot's old payload of 1 in place.
TEST_F(CheckAssignableTest, IllegalSlotOrSourceTypesStoreNothing) {
  for (ValueType illegal : {NONE, ValueType{11}, ValueType{13}}) {
    Value slot{illegal, 1};
    StoreTyped(slot, IntValue(2));
    EXPECT_EQ(Errors(), Strings{"Illegal variable type"});
    EXPECT_EQ(slot.payload, 1);

    Value legal{INT32, 1};
    StoreTyped(legal, Value{illegal, 2});
    EXPECT_EQ(Errors(), Strings{"Illegal variable type"});
    EXPECT_EQ(legal.payload, 1);
  }
}

class ElementRulesTest : public VmTest {};

// StoreElement and LoadElement take three kinds of address: one index, two indices, or a string
// key. Every store goes through the same conversion check as StoreTyped.
TEST_F(ElementRulesTest, StoresAndLoadsThroughAnArrayValue) {
  Value ints{ARRAY_FLAG | INT32, IntArray({1, 2, 3})};
  StoreElement(vm, ints, 2, IntValue(20));
  Value loaded = LoadElement(vm, ints, 2);
  EXPECT_EQ(loaded.type, INT32);
  EXPECT_EQ(loaded.payload, 20);

  StoreElement(vm, ints, 3, FloatValue(1.0f));
  EXPECT_EQ(Errors(), Strings{"Can't convert from FLOAT to INT32"});
  EXPECT_EQ(LoadElement(vm, ints, 3).payload, 0);  // the failed check stores 0

  Value grid{ARRAY_FLAG | FLOAT, vm.arrays.CreateArray2D(FLOAT, 1, 2, 1, 3)};
  StoreElement(vm, grid, 2, 3, FloatValue(1.5f));
  EXPECT_EQ(PayloadAsFloat(LoadElement(vm, grid, 2, 3).payload), 1.5f);

  // The array is created with bounds 1..0, so it has no indexed elements. It still accepts a store
  // by key, and the lookup matches "first" under the key "FIRST".
  Value names{STRING_ARRAY_TYPE, vm.arrays.CreateArray(STRING_ARRAY_TYPE & ~ARRAY_FLAG, 1, 0)};
  int32_t text = vm.arrays.CreateString("x");
  StoreElement(vm, names, std::string("first"), Value{STRING_TYPE, text});
  Value by_key = LoadElement(vm, names, std::string("FIRST"));
  EXPECT_EQ(by_key.type, STRING_TYPE);
  EXPECT_EQ(by_key.payload, text);
  EXPECT_TRUE(Errors().empty());
}

// The type decides, not the payload. An INT32 whose payload is a live array handle is still
// refused, a load from it returns payload 0, and the array keeps its one element.
TEST_F(ElementRulesTest, RefusesNonArraysAndIllegalTypes) {
  Value plain{INT32, IntArray({1})};
  StoreElement(vm, plain, 1, IntValue(5));
  EXPECT_EQ(Errors(), Strings{"Using array reference on non-array variable"});
  EXPECT_EQ(LoadElement(vm, plain, 1).payload, 0);
  EXPECT_EQ(Errors(), Strings{"Using array reference on non-array variable"});
  EXPECT_EQ(Elements(plain.payload), Ints{1});

  Value ints{ARRAY_FLAG | INT32, plain.payload};
  StoreElement(vm, ints, 1, Value{11, 5});
  EXPECT_EQ(Errors(), Strings{"Illegal variable type"});
  EXPECT_EQ(Elements(plain.payload), Ints{1});

  // A Value typed as an array but holding handle 0 is refused with a range error, and the load
  // returns payload 0.
  EXPECT_EQ(LoadElement(vm, Value{ARRAY_FLAG | INT32, 0}, 1).payload, 0);
  EXPECT_EQ(Errors(), Strings{"Array handle 0 out of range (4000000..4000255)"});
}

class PairHelperTest : public VmTest {};

// The second argument is the top of the stack. The result takes the first operand's type, INT16,
// even though the chosen payload of -3 comes from the INT32 operand.
TEST_F(PairHelperTest, MinAndMaxKeepTheDeeperType) {
  Value min = MinInt(Value{INT16, 7}, Value{INT32, -3});
  EXPECT_EQ(min.type, INT16);
  EXPECT_EQ(min.payload, -3);
  EXPECT_EQ(MaxInt(Value{INT32, 7}, Value{BYTE, -3}).payload, 7);
  EXPECT_EQ(PayloadAsFloat(MinFloat(FloatValue(2.5f), FloatValue(-1.0f)).payload), -1.0f);
  EXPECT_EQ(PayloadAsFloat(MaxFloat(FloatValue(2.5f), FloatValue(-1.0f)).payload), 2.5f);
  EXPECT_TRUE(Errors().empty());
}

// Each helper reports one error naming the first operand of the wrong type, checking the top
// (second) operand first.
TEST_F(PairHelperTest, RefusesWrongTypesTopFirst) {
  MinInt(IntValue(1), FloatValue(2.0f));
  EXPECT_EQ(Errors(), Strings{"Can't preform computations on FLOAT variables"});
  // Both wrong: the top operand is named.
  MaxInt(Value{STRING_TYPE, 1}, Value{ANY, 2});
  EXPECT_EQ(Errors(), Strings{"Can't preform computations on ANY variables"});
  RandomRangeInt(vm.random, Value{ARRAY_FLAG | INT32, 1}, IntValue(2));
  EXPECT_EQ(Errors(), Strings{"Can't preform computations on INT32[] variables"});
  MinFloat(IntValue(0), FloatValue(1.0f));
  EXPECT_EQ(Errors(), Strings{"Can't preform computations on INT32 variables"});
  MaxFloat(FloatValue(1.0f), Value{ARRAY_FLAG | FLOAT, 1});
  EXPECT_EQ(Errors(), Strings{"Can't preform computations on FLOAT[] variables"});
}

// The bounds are given in reverse order (10, then 5), and every result must still fall in 5..10.
// Equal bounds can only give that one value.
TEST_F(PairHelperTest, RandomRangeStaysInsideEitherOrder) {
  for (int n = 0; n < 200; ++n) {
    Value r = RandomRangeInt(vm.random, IntValue(10), IntValue(5));
    EXPECT_GE(r.payload, 5);
    EXPECT_LE(r.payload, 10);
  }
  EXPECT_EQ(RandomRangeInt(vm.random, IntValue(4), IntValue(4)).payload, 4);
}

TEST(RandomGeneratorTest, StepsTheSharedLinearCongruence) {
  RandomGenerator random(1);
  // seed = 1 * 214013 + 2531011 = 2745024; (2745024 >> 16) & 0x7FFF = 41.
  EXPECT_EQ(random.Next(), 41);
  EXPECT_EQ(random.seed(), 2745024u);
  random.set_seed(0);
  // With seed 0 the step adds only the increment: (2531011 >> 16) & 0x7FFF is 38.
  EXPECT_EQ(random.Next(), (2531011 >> 16) & 0x7FFF);
}

// Two generators with the same seed produce the same sequence, so b's first output predicts a's.
// Range(-3, 7) spans 7 - (-3) + 1 = 11 values and returns -3 + output % 11.
TEST(RandomGeneratorTest, RangeFollowsTheModuloRule) {
  RandomGenerator a(99);
  RandomGenerator b(99);
  int32_t output = b.Next();
  EXPECT_EQ(a.Range(-3, 7), -3 + output % 11);
}

// The span is computed wider than 32 bits, so it is never 0 or negative. A step yields at most
// 32767, so each result stays within lower .. lower + 32767.
TEST(RandomGeneratorTest, WideRangesNeitherDivideByZeroNorLeaveTheRange) {
  RandomGenerator random(7);
  for (int n = 0; n < 100; ++n) {
    int32_t full = random.Range(INT32_MIN, INT32_MAX);  // a 32-bit span would be 0
    EXPECT_GE(full, INT32_MIN);
    EXPECT_LE(full, INT32_MIN + 32767);
    int32_t wide = random.Range(-2000000000, 2000000000);  // a 32-bit span would be negative
    EXPECT_GE(wide, -2000000000);
    EXPECT_LE(wide, -2000000000 + 32767);
  }
}

}  // namespace
}  // namespace vorlax::test
