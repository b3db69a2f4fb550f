/*
 * Checks the ArrayStore operations that change an array's shape: inserting and removing at the
 * ends and in the middle, range deletes, whole-array inserts, copies, sub-arrays and pastes, plus
 * the refusals on const arrays. Index arguments are clamped to the bounds or put in order rather
 * than refused. Removals return the first removed value, or the out-of-bounds default when nothing
 * is removed. Mixing strings with other arrays, or one dimension with two, is reported through
 * Errors(), which returns only the messages raised since its previous call.
 */
#include "vm/array_store.h"

#include "vm_test_support.h"

namespace vorlax::test {
namespace {

class ArrayEditTest : public VmTest {
 protected:
  ArrayStore& arrays = vm.arrays;
};

TEST_F(ArrayEditTest, EndInsertionsKeepIndicesAndUseSlack) {
  int32_t handle = IntArray({1, 2, 3});
  ArrayRecord& array = Array(handle);
  // InsertLower adds below the lower bound, which moves from 1 to 0. DeleteLower keeps the lower
  // bound and renumbers the rest, so upper drops instead.
  arrays.InsertLower(array, 0);
  EXPECT_EQ(array.lower, 0);
  EXPECT_EQ(array.upper, 3);
  EXPECT_EQ(Elements(handle), (Ints{0, 1, 2, 3}));
  // Growing leaves 100 spare places at each end, less the one just used.
  EXPECT_EQ(array.front_slack, 99);
  EXPECT_EQ(array.back_slack, 100);

  EXPECT_EQ(arrays.DeleteLower(array), 0);
  EXPECT_EQ(array.lower, 0);
  EXPECT_EQ(array.upper, 2);
  EXPECT_EQ(Elements(handle), (Ints{1, 2, 3}));

  // The 100 spare places at the back take the values 4..103 without moving the block. The 101st
  // insert regrows it, leaving 100 spare places at the front and 100 less the used one at the
  // back.
  const int32_t* block = array.data.data();
  for (int32_t n = 4; n <= 103; ++n) arrays.InsertUpper(array, n);
  EXPECT_EQ(array.data.data(), block);  // no copying while slack lasts
  EXPECT_EQ(array.back_slack, 0);
  arrays.InsertUpper(array, 104);
  EXPECT_EQ(array.back_slack, 99);
  EXPECT_EQ(array.front_slack, 100);
  EXPECT_EQ(array.upper, 103);
  // Indices 0..103 now hold 1 through 104.
  EXPECT_EQ(arrays.GetElement(array, 103), 104);
  EXPECT_EQ(arrays.GetElement(array, 0), 1);
  EXPECT_EQ(arrays.DeleteUpper(array), 104);
  EXPECT_EQ(array.upper, 102);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayEditTest, MiddleInsertionsClampTheIndex) {
  struct Case {
    bool before;
    int32_t index;
    Ints expected;
  };
  // Out-of-range indices clamp to the bounds 1..3, so before 50 inserts before 30 and after -5
  // inserts after 10.
  const Case cases[] = {
      {true, 2, {10, 99, 20, 30}},  {true, -5, {99, 10, 20, 30}}, {true, 50, {10, 20, 99, 30}},
      {false, 2, {10, 20, 99, 30}}, {false, -5, {10, 99, 20, 30}}, {false, 50, {10, 20, 30, 99}},
  };
  for (const Case& c : cases) {
    int32_t handle = IntArray({10, 20, 30});
    if (c.before)
      arrays.InsertBefore(Array(handle), c.index, 99);
    else
      arrays.InsertAfter(Array(handle), c.index, 99);
    EXPECT_EQ(Elements(handle), c.expected) << c.before << " " << c.index;
  }
  // An empty array has nothing to follow: the value becomes its only element.
  for (bool before : {true, false}) {
    int32_t handle = IntArray({});
    if (before)
      arrays.InsertBefore(Array(handle), 7, 5);
    else
      arrays.InsertAfter(Array(handle), 7, 5);
    // An empty array's single element takes lower bound 1, whatever index was given.
    EXPECT_EQ(Array(handle).lower, 1);
    EXPECT_EQ(Elements(handle), Ints{5});
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayEditTest, RemovingFromEmptyArraysGivesTheDefault) {
  ArrayRecord& array = Array(IntArray({}));
  // Removals from an empty array report nothing and return the default: 0 at first, then the -9
  // that was set.
  EXPECT_EQ(arrays.DeleteLower(array), 0);
  arrays.SetOutOfBoundsDefault(array, -9);
  EXPECT_EQ(arrays.DeleteUpper(array), -9);
  EXPECT_EQ(arrays.DeleteRange(array, 1, 1), -9);
  EXPECT_EQ(array.count(), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayEditTest, DeleteRangeClampsAndCloses) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t returned;
    Ints left;
  };
  // The two ends may come in either order and are clamped to 1..5, and the first removed value is
  // returned. 0..2 removes 1..2 and returns 1, and 4..99 removes 4..5. A range wholly outside,
  // such as 6..6, changes nothing and returns the default -1.
  const Case cases[] = {
      {2, 3, 2, {1, 4, 5}},     {3, 2, 2, {1, 4, 5}},       {0, 2, 1, {3, 4, 5}},
      {4, 99, 4, {1, 2, 3}},    {6, 6, -1, {1, 2, 3, 4, 5}}, {-9, 0, -1, {1, 2, 3, 4, 5}},
      {-9, 99, 1, {}},          {5, 5, 5, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    int32_t handle = IntArray({1, 2, 3, 4, 5});
    arrays.SetOutOfBoundsDefault(Array(handle), -1);
    EXPECT_EQ(arrays.DeleteRange(Array(handle), c.a, c.b), c.returned) << c.a << ".." << c.b;
    EXPECT_EQ(Elements(handle), c.left) << c.a << ".." << c.b;
  }
}

TEST_F(ArrayEditTest, DeleteRangeOnAKeyedArrayClearsOneKey) {
  int32_t handle = arrays.CreateIntKeyArray(INT32);
  ArrayRecord& array = Array(handle);
  arrays.SetByIntKey(array, 40, 4);
  arrays.SetByIntKey(array, 50, 5);
  arrays.SetOutOfBoundsDefault(array, -1);
  EXPECT_EQ(arrays.DeleteRange(array, 45, 45), -1);  // missing: nothing changes
  EXPECT_EQ(Elements(handle), (Ints{4, 5}));
  // On this integer-key array, 40..50 clears key 40 alone and keeps key 50.
  EXPECT_EQ(arrays.DeleteRange(array, 40, 50), 4);
  EXPECT_EQ(Elements(handle), (Ints{-1, 5}));  // the place stays, holding the default
  EXPECT_EQ(arrays.IntKeyIndex(array, 40), kMissingKey);
  EXPECT_EQ(arrays.GetElement(array, 50), 5);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayEditTest, StructureRemovalsLeaveTheirWords) {
  ArrayRecord& array = Array(arrays.CreateArray(StructType(2), 1, 0));
  const int32_t first[] = {1, 2};
  const int32_t second[] = {3, 4};
  // InsertUpper takes a struct's words. FindStruct compares all of them and returns the matching
  // element's index, or 0 when none match.
  arrays.InsertUpper(array, first);
  arrays.InsertUpper(array, second);
  EXPECT_EQ(arrays.FindStruct(array, second), 2);
  const int32_t absent[] = {3, 5};
  EXPECT_EQ(arrays.FindStruct(array, absent), 0);
  // A removal returns the struct's first word and leaves all its words in removed_words until the
  // next removal.
  EXPECT_EQ(arrays.DeleteUpper(array), 3);
  EXPECT_EQ(Ints(arrays.removed_words().begin(), arrays.removed_words().end()), (Ints{3, 4}));
  EXPECT_EQ(arrays.DeleteRange(array, 1, 1), 1);
  EXPECT_EQ(Ints(arrays.removed_words().begin(), arrays.removed_words().end()), (Ints{1, 2}));
  EXPECT_EQ(array.count(), 0);
}

TEST_F(ArrayEditTest, InsertArrayAddsEveryElementBeforeTheIndex) {
  int32_t target = IntArray({1, 2, 3});
  int32_t source = IntArray({8, 9});
  // Every source element goes in before index 2.
  arrays.InsertArray(Array(target), 2, Array(source));
  EXPECT_EQ(Elements(target), (Ints{1, 8, 9, 2, 3}));
  // Into itself: the source is read before the block grows.
  arrays.InsertArray(Array(target), 99, Array(target));
  // 99 clamps to the last index, so the old five elements go in before the final 3.
  EXPECT_EQ(Elements(target), (Ints{1, 8, 9, 2, 1, 8, 9, 2, 3, 3}));
  // Each self-insert doubles the count: 10 × 2^5 = 320, and the last element is still 3.
  for (int n = 0; n < 5; ++n) arrays.InsertArray(Array(target), 1, Array(target));
  EXPECT_EQ(Array(target).count(), 320);
  EXPECT_EQ(arrays.GetElement(Array(target), 320), 3);

  int32_t text = arrays.CreateString("ac");
  // A string keeps its terminating 0 as an element, so "abc" has upper 4. The inserted text goes
  // in before index 2 without its own terminator.
  arrays.InsertArray(Array(text), 2, Array(arrays.CreateString("b")));
  EXPECT_EQ(Text(text), "abc");
  EXPECT_EQ(Array(text).upper, 4);
  EXPECT_TRUE(Errors().empty());

  // A string cannot go into a non-string array or the reverse, and a grid target is reported as
  // one-index access. Each call leaves its target unchanged.
  arrays.InsertArray(Array(target), 1, Array(text));
  arrays.InsertArray(Array(text), 1, Array(target));
  arrays.InsertArray(Array(arrays.CreateArray2D(INT32, 1, 1, 1, 1)), 1, Array(target));
  EXPECT_EQ(Errors(), (Strings{"Inserting string into a non-string array",
                               "Inserting non-string array into a string", "Accessing [n,n] as [n]"}));
  EXPECT_EQ(Text(text), "abc");
}

TEST_F(ArrayEditTest, FindValueAndValidIndex) {
  ArrayRecord& array = Array(IntArray({5, 6, 5}, -1));
  // FindValue gives the index of the first match, here -1 for 5 and 0 for 6, and it gives 0 when
  // no element matches.
  EXPECT_EQ(arrays.FindValue(array, 5), -1);
  EXPECT_EQ(arrays.FindValue(array, 6), 0);
  EXPECT_EQ(arrays.FindValue(array, 7), 0);
  EXPECT_EQ(arrays.IsValidIndex(array, 1), 1);
  EXPECT_EQ(arrays.IsValidIndex(array, 2), 0);
  ArrayRecord& bytes = Array(arrays.CreateArray(BYTE, 1, 1));
  arrays.SetElement(bytes, 1, 200);
  // Byte elements compare as unsigned, so 200 is found.
  EXPECT_EQ(arrays.FindValue(bytes, 200), 1);
}

TEST_F(ArrayEditTest, RandomElementNeverRepeatsTheLastPick) {
  ArrayRecord& one = Array(IntArray({42}));
  // A one-element array always gives its element. With two elements, consecutive picks always
  // differ, so they alternate.
  for (int n = 0; n < 5; ++n) EXPECT_EQ(arrays.RandomElement(one, vm.random), 42);

  ArrayRecord& two = Array(IntArray({1, 2}));
  int32_t previous = arrays.RandomElement(two, vm.random);
  for (int n = 0; n < 20; ++n) {
    int32_t next = arrays.RandomElement(two, vm.random);
    EXPECT_NE(next, previous);
    previous = next;
  }

  // Strings never yield their 0; empty arrays yield the default.
  ArrayRecord& text = Array(arrays.CreateString("x"));
  for (int n = 0; n < 5; ++n) EXPECT_EQ(arrays.RandomElement(text, vm.random), 'x');
  ArrayRecord& empty = Array(IntArray({}));
  arrays.SetOutOfBoundsDefault(empty, -3);
  EXPECT_EQ(arrays.RandomElement(empty, vm.random), -3);
  EXPECT_EQ(arrays.RandomElement(Array(arrays.CreateString("")), vm.random), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayEditTest, CopiesKeepTypeAndBounds) {
  // A copy gets a new handle but keeps the lower bound -1.
  int32_t source = IntArray({1, 2, 3}, -1);
  int32_t copy = arrays.CopyArray(Array(source));
  EXPECT_NE(copy, source);
  EXPECT_EQ(Array(copy).lower, -1);
  EXPECT_EQ(Elements(copy), (Ints{1, 2, 3}));

  int32_t grid = arrays.CreateArray2D(FLOAT, 1, 2, 1, 2);
  arrays.SetElement2D(Array(grid), 2, 1, 21);
  int32_t grid_copy = arrays.CopyArray(Array(grid));
  // A grid copy keeps both dimensions and the element type.
  EXPECT_EQ(Array(grid_copy).dimensions, 2);
  EXPECT_EQ(Array(grid_copy).element_type, FLOAT);
  EXPECT_EQ(arrays.GetElement2D(Array(grid_copy), 2, 1), 21);

  // A keyed source is read by key: element i of the copy is the source's key i.
  int32_t keyed = arrays.CreateIntKeyArray(INT32);
  arrays.SetByIntKey(Array(keyed), 2, 20);
  arrays.SetByIntKey(Array(keyed), 1, 10);
  // Elements lie in the order the keys were set, 2 then 1, while the copy takes keys 1, 2 and so
  // on in turn.
  EXPECT_EQ(Elements(keyed), (Ints{20, 10}));
  EXPECT_EQ(Elements(arrays.CopyArray(Array(keyed))), (Ints{10, 20}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayEditTest, SubArrayAndSubBlockClampAndRenumber) {
  int32_t source = IntArray({1, 2, 3, 4, 5});
  // The ends are put in order and clamped, and the part is renumbered from 1, so 4, 2 takes
  // elements 2..4.
  int32_t part = arrays.SubArray(Array(source), 4, 2);
  EXPECT_EQ(Array(part).lower, 1);
  EXPECT_EQ(Elements(part), (Ints{2, 3, 4}));
  EXPECT_EQ(Elements(arrays.SubArray(Array(source), 4, 99)), (Ints{4, 5}));
  // A range wholly past the end gives an empty array, not handle 0.
  EXPECT_EQ(Array(arrays.SubArray(Array(source), 50, 99)).count(), 0);

  // The part 2..50 clamps to the last four letters and gets its own terminator, so upper is 5.
  int32_t text = arrays.SubArray(Array(arrays.CreateString("hello")), 2, 50);
  EXPECT_EQ(Text(text), "ello");
  EXPECT_EQ(Array(text).upper, 5);

  int32_t grid = arrays.CreateArray2D(INT32, 1, 3, 1, 3);
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 3; ++c) arrays.SetElement2D(Array(grid), r, c, r * 10 + c);
  // Both ranges are ordered and clamped, so the block takes rows 2..3 and columns 2..3 of the
  // grid; rows() and count() are both 2.
  int32_t block = arrays.SubBlock(Array(grid), 3, 2, 2, 9);
  ArrayRecord& b = Array(block);
  EXPECT_EQ(b.rows(), 2);
  EXPECT_EQ(b.count(), 2);
  EXPECT_EQ(arrays.GetElement2D(b, 1, 1), 22);
  EXPECT_EQ(arrays.GetElement2D(b, 2, 2), 33);
  EXPECT_TRUE(Errors().empty());

  // SubArray on a grid and SubBlock on a line both return 0 and report the dimension mismatch.
  EXPECT_EQ(arrays.SubArray(Array(grid), 1, 2), 0);
  EXPECT_EQ(arrays.SubBlock(Array(source), 1, 1, 1, 1), 0);
  EXPECT_EQ(Errors(), (Strings{"Accessing [n,n] as [n]", "Accessing [n] as [n,n]"}));
}

TEST_F(ArrayEditTest, PasteStopsAtTheTargetsBounds) {
  int32_t target = IntArray({0, 0, 0, 0});
  // Pasting overwrites from index 2 without changing the bounds.
  arrays.PasteArray(Array(target), 2, Array(IntArray({7, 8})));
  EXPECT_EQ(Elements(target), (Ints{0, 7, 8, 0}));
  // The third value would land at 5, so the paste stops there with one message, after writing 1
  // and 2 at 3 and 4.
  arrays.PasteArray(Array(target), 3, Array(IntArray({1, 2, 3})));
  EXPECT_EQ(Errors(), Strings{"Set 4000001[5] out of bounds dimmed[1..4]"});
  EXPECT_EQ(Elements(target), (Ints{0, 7, 1, 2}));
  // Onto itself, overlapping.
  arrays.PasteArray(Array(target), 2, Array(target));
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Elements(target), (Ints{0, 0, 7, 1}));

  int32_t grid = arrays.CreateArray2D(INT32, 1, 2, 1, 3);
  // A one-dimensional source fills row 2 from column 2 onward.
  arrays.PasteBlock(Array(grid), 2, 2, Array(IntArray({5, 6})));
  EXPECT_EQ(arrays.GetElement2D(Array(grid), 2, 2), 5);
  EXPECT_EQ(arrays.GetElement2D(Array(grid), 2, 3), 6);
  int32_t small = arrays.CreateArray2D(INT32, 1, 2, 1, 1);
  arrays.SetElement2D(Array(small), 2, 1, 9);
  // A 2 by 1 block pasted at (1, 1) covers column 1 of rows 1 and 2.
  arrays.PasteBlock(Array(grid), 1, 1, Array(small));
  EXPECT_EQ(arrays.GetElement2D(Array(grid), 2, 1), 9);
  EXPECT_TRUE(Errors().empty());
  // Starting at row 2, the block's second row would land on row 3, past the grid's rows, so it is
  // reported.
  arrays.PasteBlock(Array(grid), 2, 1, Array(small));
  EXPECT_EQ(Errors(), Strings{"Set 4000004[3] out of bounds dimmed[1..2]"});
}

TEST_F(ArrayEditTest, ConstArraysRefuseEveryChange) {
  int32_t text = arrays.CreateConstString("const");
  ArrayRecord& array = Array(text);
  int32_t other = arrays.CreateString("x");
  // Each of the eleven changes, including ReplaceArray and DeleteArray by handle, is refused with
  // the same message. The text and its terminator stay as they were: upper 6, length 5.
  arrays.SetElement(array, 1, 'C');
  arrays.InsertUpper(array, 'x');
  arrays.InsertLower(array, 'x');
  arrays.DeleteUpper(array);
  arrays.DeleteRange(array, 1, 2);
  arrays.AppendString(array, Array(other));
  arrays.InsertArray(array, 1, Array(other));
  arrays.SetByTextKey(array, "k", 1);
  arrays.PasteArray(array, 1, Array(other));
  arrays.ReplaceArray(text, other);
  arrays.DeleteArray(text);
  std::vector<std::string> errors = Errors();
  EXPECT_EQ(errors.size(), 11u);
  for (const std::string& error : errors) EXPECT_EQ(error, "Can't modify const array or string 4000001");
  EXPECT_EQ(Text(text), "const");
  EXPECT_EQ(array.upper, 6);
  EXPECT_EQ(vm.arrays.StringLength(array), 5);
}

}  // namespace
}  // namespace vorlax::test
