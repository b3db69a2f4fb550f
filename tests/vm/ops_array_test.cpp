// Array creation, queries and edits as the instructions see them: operand
// order, result types, structure words and the refusals.
#include "ops_test_support.h"

namespace vorlax::test {
namespace {

class ArrayOpsTest : public OpsTest {
 protected:
  Value IntArrayValue(std::vector<int32_t> values, int32_t lower = 1) {
    return Typed(ARRAY_FLAG | INT32, IntArray(std::move(values), lower));
  }
  Value Str(const std::string& text) { return Typed(STRING_TYPE, vm.arrays.CreateString(text)); }

  // The single array the instruction left, checked to be live and typed.
  ArrayRecord& Result(const Values& stack, ValueType type) {
    // A wrong stack throws instead of failing an expectation, because the caller goes on to read
    // fields through the returned reference.
    if (stack.size() != 1 || stack[0].type != type) throw std::runtime_error("no single array of that type");
    return Array(stack[0].payload);
  }
};

TEST_F(ArrayOpsTest, DimCreatesArraysOfTheDeclaredType) {
  // DIM pops the array value on top and then the size under it; that value's type picks the
  // element type and the bounds run 1..size.
  ArrayRecord& one = Result(Execute(OP_DIM, {Int(3), Typed(ARRAY_FLAG | INT32, 0)}), ARRAY_FLAG | INT32);
  EXPECT_EQ(one.element_type, INT32);
  EXPECT_EQ(one.lower, 1);
  EXPECT_EQ(one.upper, 3);

  // Rows come from the deeper size, columns from the one on top.
  ArrayRecord& two = Result(Execute(OP_DIM2, {Int(2), Int(5), Typed(ARRAY_FLAG | FLOAT, 0)}), ARRAY_FLAG | FLOAT);
  EXPECT_EQ(two.dimensions, 2);
  EXPECT_EQ(two.row_upper, 2);
  EXPECT_EQ(two.upper, 5);

  // An array of strings: its elements are string references.
  ArrayRecord& strings = Result(Execute(OP_DIM, {Int(0), Typed(STRING_ARRAY_TYPE, 0)}), STRING_ARRAY_TYPE);
  EXPECT_EQ(strings.element_type, STRING_TYPE);
  // Size 0 is allowed and gives an empty array of strings.
  EXPECT_EQ(strings.count(), 0);

  // dim_int takes no size and builds an array whose int_keys table is set.
  ArrayRecord& keyed = Result(Execute(OP_DIM_INT, {Typed(ARRAY_FLAG | OBJECT, 0)}), ARRAY_FLAG | OBJECT);
  EXPECT_TRUE(keyed.int_keys != nullptr);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArrayOpsTest, DimRefusals) {
  struct Case {
    uint8_t opcode;
    Values stack;
    Values result;
    const char* error;
  };
  // Each refusal logs one message and pushes back the top operand unchanged: a non-array type is
  // named, and bad bounds show as [lower..upper]; 65536 * 65536 is 2^32 elements, refused in the
  // two-dimensional form.
  const Case cases[] = {
      {OP_DIM, {Int(3), Int(0)}, {Int(0)}, "Can't dim a non-array variable INT32"},
      {OP_DIM2, {Int(3), Int(3), Float(0)}, {Float(0)}, "Can't dim a non-array variable FLOAT"},
      {OP_DIM_INT, {Typed(OBJECT, 0)}, {Typed(OBJECT, 0)}, "Can't dim a non-array variable OBJECT"},
      {OP_DIM, {Int(-5), Typed(ARRAY_FLAG | INT32, 0)}, {Typed(ARRAY_FLAG | INT32, 0)}, "Can't dim array [1..-5]"},
      // 2^30 elements of 4 bytes each pass the size limit.
      {OP_DIM, {Int(1 << 30), Typed(ARRAY_FLAG | INT32, 0)}, {Typed(ARRAY_FLAG | INT32, 0)},
       "Can't dim array [1..1073741824]"},
      {OP_DIM2,
       {Int(65536), Int(65536), Typed(ARRAY_FLAG | INT32, 0)},
       {Typed(ARRAY_FLAG | INT32, 0)},
       "Can't dim array [1..65536, 1..65536]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetOpcodeInfo(c.opcode).mnemonic);
    EXPECT_EQ(Execute(c.opcode, c.stack), c.result);
    EXPECT_EQ(Errors(), Strings{c.error});
  }
  // None of the refusals may leave an array in the store.
  EXPECT_EQ(vm.arrays.live_count(), 0);
}

TEST_F(ArrayOpsTest, PopPushArrayTakesTheStackedElementsInOrder) {
  // The operand word after the opcode is the element type; with the count 3 on top, the three
  // values under it become elements 1..3, deepest first.
  Values stack = Execute(WithWord(OP_POPPUSH_ARRAY, INT32), {Int(99), Int(10), Int(20), Int(30), Int(3)});
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0], Int(99)) << "only the counted elements are taken";
  EXPECT_EQ(stack[1].type, ARRAY_FLAG | INT32);
  EXPECT_EQ(Elements(stack[1].payload), (Ints{10, 20, 30}));

  // The element type follows the last element; the result type follows E.
  int32_t a = vm.arrays.CreateString("a");
  int32_t b = vm.arrays.CreateString("b");
  stack = Execute(WithWord(OP_POPPUSH_ARRAY, STRING_TYPE), {Typed(STRING_TYPE, a), Typed(STRING_TYPE, b), Int(2)});
  ArrayRecord& strings = Result(stack, STRING_ARRAY_TYPE);
  EXPECT_EQ(strings.element_type, STRING_TYPE);
  EXPECT_EQ(Elements(stack[0].payload), (Ints{a, b}));

  // Structures: the words of each element, the top word the last.
  stack = Execute(WithWord(OP_POPPUSH_ARRAY, static_cast<int32_t>(StructType(2))),
                  {Int(1), Int(2), Int(3), Int(4), Int(2)});
  // A count of 2 with two-word structures takes four values: element 1 is (1, 2) and element 2 is
  // (3, 4).
  ArrayRecord& pairs = Result(stack, ARRAY_FLAG | StructType(2));
  EXPECT_EQ(pairs.struct_words, 2);
  EXPECT_EQ(vm.arrays.RawWords(pairs, 1)[0], 1);
  EXPECT_EQ(vm.arrays.RawWords(pairs, 2)[1], 4);

  // A count of 0 takes nothing yet still yields an empty array.
  stack = Execute(WithWord(OP_POPPUSH_ARRAY, FLOAT), {Int(0)});
  EXPECT_EQ(Result(stack, ARRAY_FLAG | FLOAT).count(), 0);
  EXPECT_EQ(Errors(), Strings{});

  // A count beyond the stack.
  EXPECT_EQ(Execute(WithWord(OP_POPPUSH_ARRAY, INT32), {Int(1), Int(500)}), Values{Typed(ARRAY_FLAG | INT32, 0)});
  // A count of 500 runs past the stack: one underflow message, the lone value is consumed, and
  // handle 0 of the array type is pushed.
  EXPECT_EQ(Errors(), Strings{"Stack underflow"});
}

TEST_F(ArrayOpsTest, BoundsOfBothDimensions) {
  // The grid has rows 2..4 and columns -1..5, so 3 rows of 7 columns; the one-dimensional line has
  // columns 7..8 and reports its rows as 0..-1 with size 0.
  Value grid = Typed(ARRAY_FLAG | INT32, vm.arrays.CreateArray2D(INT32, 2, 4, -1, 5));
  Value line = IntArrayValue({1, 2}, 7);
  struct Case {
    uint8_t opcode;
    int32_t grid;
    int32_t line;
  };
  const Case cases[] = {
      {OP_COL_LOWER, -1, 7}, {OP_COL_UPPER, 5, 8}, {OP_COL_SIZE, 7, 2},
      {OP_ROW_LOWER, 2, 0},  {OP_ROW_UPPER, 4, -1}, {OP_ROW_SIZE, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetOpcodeInfo(c.opcode).mnemonic);
    EXPECT_EQ(Execute(c.opcode, {grid}), Values{Int(c.grid)});
    EXPECT_EQ(Execute(c.opcode, {line}), Values{Int(c.line)});
  }
  EXPECT_EQ(Errors(), Strings{});

  // An INT32 value is refused by its type, while an array type with handle 4999999 fails the
  // handle lookup; both push 0.
  EXPECT_EQ(Execute(OP_COL_SIZE, {Int(4000001)}), Values{Int(0)});
  EXPECT_EQ(Execute(OP_ROW_LOWER, {Typed(ARRAY_FLAG | INT32, 4999999)}), Values{Int(0)});
  Strings errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Calling array operator on type INT32");
  // rfind with position 0 only checks that the message starts with this text.
  EXPECT_EQ(errors[1].rfind("Array handle 4999999 out of range", 0), 0u) << errors[1];
}

TEST_F(ArrayOpsTest, CopiesKeepTheArrayType) {
  Value numbers = IntArrayValue({1, 2, 3, 4, 5});
  ArrayRecord& copy = Result(Execute(OP_COPY1, {numbers}), ARRAY_FLAG | INT32);
  // copy1 gives a new handle holding equal elements.
  EXPECT_NE(copy.handle, numbers.payload);
  EXPECT_EQ(Elements(copy.handle), (Ints{1, 2, 3, 4, 5}));

  // range1 pops j then i; the order of the two does not matter and the
  // range is clipped to the bounds.
  ArrayRecord& part = Result(Execute(OP_RANGE1, {Int(9), Int(4), numbers}), ARRAY_FLAG | INT32);
  // Asking for 4..9 of bounds 1..5 keeps only elements 4 and 5.
  EXPECT_EQ(Elements(part.handle), (Ints{4, 5}));

  // An array of strings copies as an array of strings.
  Value words = Typed(STRING_ARRAY_TYPE, vm.arrays.CreateArray(STRING_TYPE, 1, 2));
  EXPECT_EQ(Result(Execute(OP_COPY1, {words}), STRING_ARRAY_TYPE).element_type, STRING_TYPE);
  // Range 1..1 of a two-element array of strings keeps one element and its string type.
  EXPECT_EQ(Result(Execute(OP_RANGE1, {Int(1), Int(1), words}), STRING_ARRAY_TYPE).count(), 1);

  // range2: i, j (rows), k, l (columns), renumbered from 1.
  int32_t grid = vm.arrays.CreateArray2D(INT32, 1, 3, 1, 3);
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 3; ++c) vm.arrays.SetElement2D(Array(grid), r, c, r * 10 + c);
  // Rows 2..3 and columns 2..3 of a grid filled with r * 10 + c: the block's (1, 1) is grid (2, 2)
  // = 22 and its (2, 2) is grid (3, 3) = 33.
  ArrayRecord& block =
      Result(Execute(OP_RANGE2, {Int(3), Int(2), Int(2), Int(3), Typed(ARRAY_FLAG | INT32, grid)}), ARRAY_FLAG | INT32);
  EXPECT_EQ(block.rows(), 2);
  EXPECT_EQ(block.count(), 2);
  EXPECT_EQ(vm.arrays.GetElement2D(block, 1, 1), 22);
  EXPECT_EQ(vm.arrays.GetElement2D(block, 2, 2), 33);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArrayOpsTest, PastesTakeIndexThenSource) {
  Value target = IntArrayValue({0, 0, 0, 0});
  Value source = IntArrayValue({7, 8});
  // The target is on top, the start index under it and the source deepest; the source's 7 and 8
  // overwrite elements 2 and 3, and nothing is pushed.
  EXPECT_EQ(Execute(OP_PASTE1, {source, Int(2), target}), Values{});
  EXPECT_EQ(Elements(target.payload), (Ints{0, 7, 8, 0}));

  int32_t grid = vm.arrays.CreateArray2D(INT32, 1, 2, 1, 3);
  // With row 2 and column 2 the source runs along row 2, so columns 2 and 3 get 7 and 8.
  EXPECT_EQ(Execute(OP_PASTE2, {source, Int(2), Int(2), Typed(ARRAY_FLAG | INT32, grid)}), Values{});
  EXPECT_EQ(vm.arrays.GetElement2D(Array(grid), 2, 2), 7);
  EXPECT_EQ(vm.arrays.GetElement2D(Array(grid), 2, 3), 8);
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArrayOpsTest, SearchesAndIndexTests) {
  // numbers spans indices 0..3, so find returns 2 for the 7, and check_index accepts 0 and rejects
  // 4.
  Value numbers = IntArrayValue({5, 6, 7, 6}, 0);
  int32_t grid = vm.arrays.CreateArray2D(INT32, 1, 2, 1, 3);
  Value keyed = Typed(ARRAY_FLAG | INT32, vm.arrays.CreateArray(INT32, 1, 0));
  vm.arrays.SetByTextKey(Array(keyed.payload), "one", 1);
  // map_index matches "TWO" to the key "two", so text keys are compared without case, and the
  // missing "three" gives 0.
  vm.arrays.SetByTextKey(Array(keyed.payload), "two", 2);
  struct Case {
    uint8_t opcode;
    Values stack;
    int32_t result;
  };
  // check_index on a two-dimensional array gives 0; check_index2 takes row then column, so (2, 3)
  // fits rows 1..2 and columns 1..3 while (3, 2) does not.
  const Case cases[] = {
      {OP_IN_ARRAY, {Int(6), numbers}, 1},
      {OP_IN_ARRAY, {Int(9), numbers}, 0},
      {OP_ARRAY_FIND, {Int(7), numbers}, 2},
      {OP_MAP_INDEX, {Str("TWO"), keyed}, 2},
      {OP_MAP_INDEX, {Str("three"), keyed}, 0},
      {OP_CHECK_INDEX, {Int(0), numbers}, 1},
      {OP_CHECK_INDEX, {Int(4), numbers}, 0},
      {OP_CHECK_INDEX, {Int(1), Typed(ARRAY_FLAG | INT32, grid)}, 0},
      {OP_CHECK_INDEX2, {Int(2), Int(3), Typed(ARRAY_FLAG | INT32, grid)}, 1},
      {OP_CHECK_INDEX2, {Int(3), Int(2), Typed(ARRAY_FLAG | INT32, grid)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetOpcodeInfo(c.opcode).mnemonic);
    EXPECT_EQ(Execute(c.opcode, c.stack), Values{Int(c.result)});
  }
  EXPECT_EQ(Errors(), Strings{});

  // Structure arrays are searched by all the words of an element.
  int32_t pairs = vm.arrays.CreateArray(StructType(2), 1, 2);
  // Element 2 is set to (3, 4); the search compares every word in order, so (4, 3) is not found
  // and gives 0.
  vm.arrays.WriteWords(Array(pairs), 2)[0] = 3;
  vm.arrays.WriteWords(Array(pairs), 2)[1] = 4;
  EXPECT_EQ(Execute(OP_ARRAY_FIND, {Int(3), Int(4), Typed(ARRAY_FLAG | StructType(2), pairs)}), Values{Int(2)});
  EXPECT_EQ(Execute(OP_ARRAY_FIND, {Int(4), Int(3), Typed(ARRAY_FLAG | StructType(2), pairs)}), Values{Int(0)});
}

TEST_F(ArrayOpsTest, InsertionsAndRemovals) {
  Value numbers = IntArrayValue({1, 2, 3});
  // insert_lower extends the array downward: the lower bound drops from 1 to 0 and no element is
  // renumbered.
  EXPECT_EQ(Execute(OP_INSERT_LOWER, {Int(0), numbers}), Values{});
  EXPECT_EQ(Execute(OP_INSERT_UPPER, {Int(4), numbers}), Values{});
  EXPECT_EQ(Array(numbers.payload).lower, 0);
  EXPECT_EQ(Elements(numbers.payload), (Ints{0, 1, 2, 3, 4}));
  // The value is deepest, the index above it.
  EXPECT_EQ(Execute(OP_INSERT_BEFORE, {Int(9), Int(2), numbers}), Values{});
  // Index 2 held the value 2, so the 9 went before it; index 99 lies past the upper bound, and the
  // 8 lands at the end.
  EXPECT_EQ(Execute(OP_INSERT_AFTER, {Int(8), Int(99), numbers}), Values{});
  EXPECT_EQ(Elements(numbers.payload), (Ints{0, 1, 9, 2, 3, 4, 8}));

  EXPECT_EQ(Execute(OP_DELETE_LOWER, {numbers}), Values{Int(0)});
  EXPECT_EQ(Execute(OP_DELETE_UPPER, {numbers}), Values{Int(8)});
  // After both deletes the lower bound is still 0, so index 1 names the 9 in {1, 9, 2, 3, 4}.
  EXPECT_EQ(Execute(OP_DELETE_INDEX, {Int(1), numbers}), Values{Int(9)});
  EXPECT_EQ(Elements(numbers.payload), (Ints{1, 2, 3, 4}));

  // The first and last elements; a string's last is the character before its 0.
  EXPECT_EQ(Execute(OP_ARRAY_FIRST, {numbers}), Values{Int(1)});
  EXPECT_EQ(Execute(OP_ARRAY_LAST, {numbers}), Values{Int(4)});
  Value text = Str("xyz");
  // The string's closing 0 is skipped, so the last is 'z' typed CHAR, and deleting it leaves "xy"
  // still terminated.
  EXPECT_EQ(Execute(OP_ARRAY_LAST, {text}), Values{Typed(CHAR, 'z')});
  EXPECT_EQ(Execute(OP_DELETE_UPPER, {text}), Values{Typed(CHAR, 'z')});
  EXPECT_EQ(Text(text.payload), "xy");
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArrayOpsTest, EmptyArraysGiveTheirOutOfBoundsValue) {
  Value empty = Typed(ARRAY_FLAG | INT32, vm.arrays.CreateArray(INT32, 1, 0));
  // assign_oob sets the value returned when an operation finds no element; it pushes nothing.
  EXPECT_EQ(Execute(OP_ARRAY_ASSIGNOOB, {Int(-7), empty}), Values{});
  for (uint8_t opcode : {OP_DELETE_LOWER, OP_DELETE_UPPER, OP_ARRAY_FIRST, OP_ARRAY_LAST, OP_ARRAY_RAND}) {
    SCOPED_TRACE(GetOpcodeInfo(opcode).mnemonic);
    EXPECT_EQ(Execute(opcode, {empty}), Values{Int(-7)});
  }
  // An empty string's last gives CHAR 0 with no message.
  EXPECT_EQ(Execute(OP_ARRAY_LAST, {Str("")}), Values{Typed(CHAR, 0)});
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArrayOpsTest, StructureElementsComeOutAsAnyWords) {
  ValueType pair = StructType(2);
  Value pairs = Typed(ARRAY_FLAG | pair, vm.arrays.CreateArray(pair, 1, 0));
  // Each element's words go deepest first, then the array; insert_before with index 1 puts (5, 6)
  // ahead of (1, 2).
  EXPECT_EQ(Execute(OP_INSERT_UPPER, {Int(1), Int(2), pairs}), Values{});
  EXPECT_EQ(Execute(OP_INSERT_UPPER, {Int(3), Int(4), pairs}), Values{});
  EXPECT_EQ(Execute(OP_INSERT_BEFORE, {Int(5), Int(6), Int(1), pairs}), Values{});
  // Reads and removals push each word as ANY, first word deepest.
  EXPECT_EQ(Execute(OP_ARRAY_FIRST, {pairs}), (Values{Typed(ANY, 5), Typed(ANY, 6)}));
  EXPECT_EQ(Execute(OP_ARRAY_LAST, {pairs}), (Values{Typed(ANY, 3), Typed(ANY, 4)}));
  EXPECT_EQ(Execute(OP_DELETE_INDEX, {Int(2), pairs}), (Values{Typed(ANY, 1), Typed(ANY, 2)}));
  EXPECT_EQ(Execute(OP_DELETE_UPPER, {pairs}), (Values{Typed(ANY, 3), Typed(ANY, 4)}));
  EXPECT_EQ(Execute(OP_DELETE_LOWER, {pairs}), (Values{Typed(ANY, 5), Typed(ANY, 6)}));
  // On an empty structure array a removal pushes one 0 per word.
  EXPECT_EQ(Execute(OP_DELETE_LOWER, {pairs}), (Values{Typed(ANY, 0), Typed(ANY, 0)}));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArrayOpsTest, RandomElementsNeverRepeatTwiceInARow) {
  Value one = IntArrayValue({42});
  // With one element the same value comes back each time; with two, no repeat means the picks
  // strictly alternate.
  EXPECT_EQ(Execute(OP_ARRAY_RAND, {one}), Values{Int(42)});
  EXPECT_EQ(Execute(OP_ARRAY_RAND, {one}), Values{Int(42)});
  Value two = IntArrayValue({1, 2});
  int32_t last = Execute(OP_ARRAY_RAND, {two})[0].payload;
  for (int k = 0; k < 10; ++k) {
    int32_t next = Execute(OP_ARRAY_RAND, {two})[0].payload;
    EXPECT_NE(next, last);
    last = next;
  }
}

TEST_F(ArrayOpsTest, AssignRefKeepsTheHandle) {
  Value target = IntArrayValue({1});
  Value source = IntArrayValue({4, 5, 6});
  // The target keeps its handle but now holds the source's three elements instead of its one.
  EXPECT_EQ(Execute(OP_ARRAY_ASSIGNREF, {source, target}), Values{});
  EXPECT_EQ(Elements(target.payload), (Ints{4, 5, 6}));
  vm.arrays.SetElement(Array(source.payload), 1, 0);
  EXPECT_EQ(Elements(target.payload), (Ints{4, 5, 6})) << "a copy, not a share";
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArrayOpsTest, ArrayOperatorsRefuseOtherTypes) {
  struct Case {
    uint8_t opcode;
    Values stack;
  };
  // Each operand is a plain INT32, so every instruction logs the type refusal, consumes its
  // operands and pushes a single 0.
  const Case cases[] = {
      {OP_COPY1, {Int(4000001)}},
      {OP_ARRAY_FIRST, {Int(4000001)}},
      {OP_DELETE_UPPER, {Int(4000001)}},
      {OP_CHECK_INDEX, {Int(1), Int(4000001)}},
      {OP_IN_ARRAY, {Int(1), Int(4000001)}},
  };
  vm.arrays.CreateArray(INT32, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(GetOpcodeInfo(c.opcode).mnemonic);
    Values stack = Execute(c.opcode, c.stack);
    EXPECT_EQ(stack.size(), 1u) << "the operands are taken and one result pushed";
    EXPECT_EQ(stack.at(0).payload, 0);
    EXPECT_EQ(Errors(), Strings{"Calling array operator on type INT32"});
  }
}

class DeleteAllTest : public ArrayOpsTest {
 protected:
  // Loads the Node class from its source text on first use and caches the id, 0 meaning not loaded
  // yet; each call creates a fresh Node object.
  int32_t Node() {
    if (!node_class_) node_class_ = Load("Node", ".class Node\n.member INT32 v\n");
    return vm.object_store.CreateObject(node_class_);
  }
  int32_t node_class_ = 0;
};

TEST_F(DeleteAllTest, DeletesEveryObjectThenTheArray) {
  int32_t a = Node();
  int32_t b = Node();
  int32_t keep = Node();
  // Element 2 stays 0 and is skipped without a message; the objects in elements 1 and 3 and then
  // the array are deleted, while keep, in no array, survives.
  int32_t list = vm.arrays.CreateArray(OBJECT, 1, 3);
  vm.arrays.SetElement(Array(list), 1, a);
  vm.arrays.SetElement(Array(list), 3, b);
  EXPECT_EQ(Execute(OP_DELETE_ALL, {Typed(ARRAY_FLAG | OBJECT, list)}), Values{});
  EXPECT_FALSE(vm.object_store.IsLiveObject(a));
  EXPECT_FALSE(vm.object_store.IsLiveObject(b));
  EXPECT_TRUE(vm.object_store.IsLiveObject(keep));
  EXPECT_FALSE(vm.arrays.IsLiveArray(list));

  // Every place of a two-dimensional array.
  int32_t c = Node();
  int32_t grid = vm.arrays.CreateArray2D(OBJECT, 1, 2, 1, 2);
  vm.arrays.SetElement2D(Array(grid), 2, 2, c);
  EXPECT_EQ(Execute(OP_DELETE_ALL, {Typed(ARRAY_FLAG | OBJECT, grid)}), Values{});
  EXPECT_FALSE(vm.object_store.IsLiveObject(c));
  EXPECT_FALSE(vm.arrays.IsLiveArray(grid));
  EXPECT_EQ(Errors(), Strings{});

  EXPECT_EQ(Execute(OP_DELETE_ALL, {Typed(OBJECT, 0)}), Values{}) << "0 does nothing";
  EXPECT_EQ(Errors(), Strings{});
  // A zero handle is ignored silently, but a nonzero non-array value is refused by type and the
  // object it names survives.
  EXPECT_EQ(Execute(OP_DELETE_ALL, {Typed(OBJECT, keep)}), Values{});
  EXPECT_EQ(Errors(), Strings{"Calling array operator on type OBJECT"});
  EXPECT_TRUE(vm.object_store.IsLiveObject(keep));
}

TEST_F(DeleteAllTest, DeleteArrayTakesAnyHandle) {
  int32_t list = vm.arrays.CreateArray(INT32, 1, 1);
  // The handle is taken whatever its type tag, here INT32, and handle 0 is a silent no-op.
  EXPECT_EQ(Execute(OP_DELETE_ARRAY, {Int(list)}), Values{});
  EXPECT_FALSE(vm.arrays.IsLiveArray(list));
  EXPECT_EQ(Execute(OP_DELETE_ARRAY, {Int(0)}), Values{});
  EXPECT_EQ(Errors(), Strings{});
}

}  // namespace
}  // namespace vorlax::test
