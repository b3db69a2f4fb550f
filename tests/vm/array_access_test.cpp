/*
 * Checks how ArrayStore creates arrays and reads and writes their elements. The VmTest fixture's
 * IntArray and the store's Create calls return handles, Array turns a handle into the ArrayRecord
 * the store methods take, and Elements reads the contents back as integers. Bad accesses are
 * reported as messages rather than failing. Errors() returns the messages raised since its
 * previous call, so each check covers only the calls in between. SetOutOfBoundsDefault changes
 * both the value such accesses give and whether they are reported at all.
 */
#include "vm/array_store.h"

#include "text/format.h"

#include "vm_test_support.h"

namespace vorlax::test {
namespace {

class ArrayAccessTest : public VmTest {
 protected:
  // Bound to the fixture's store. vm belongs to the base class, so it exists before this reference
  // is set.
  ArrayStore& arrays = vm.arrays;
};

TEST_F(ArrayAccessTest, CreationSizesElementsByType) {
  struct Case {
    ValueType type;
    ValueType element_type;
    int32_t element_size;
    int32_t struct_words;
  };
  // Bounds -2..2 give five elements each. Element size follows the type: one byte for BYTE and
  // CHAR, and four for other scalars and for nested or array elements, which become ARRAY_FLAG
  // types. A struct takes 4 bytes per word, so StructType(3) gives 12.
  const Case cases[] = {
      {BYTE, BYTE, 1, 0},
      {CHAR, CHAR, 1, 0},
      {INT32, INT32, 4, 0},
      {FLOAT, FLOAT, 4, 0},
      {OBJECT, OBJECT, 4, 0},
      {ANY, ANY, 4, 0},
      {StructType(3), StructType(3), 12, 3},
      {NESTED_FLAG | CHAR, ARRAY_FLAG | CHAR, 4, 0},
      {ARRAY_FLAG | StructType(2), ARRAY_FLAG | StructType(2), 4, 0},
  };
  for (const Case& c : cases) {
    ArrayRecord& array = Array(arrays.CreateArray(c.type, -2, 2));
    EXPECT_EQ(array.element_type, c.element_type) << std::hex << c.type;
    EXPECT_EQ(array.element_size, c.element_size) << std::hex << c.type;
    EXPECT_EQ(array.struct_words, c.struct_words) << std::hex << c.type;
    EXPECT_EQ(array.count(), 5);
    for (int32_t i = -2; i <= 2; ++i) EXPECT_EQ(arrays.GetElement(array, i), 0);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, CreationRefusesIllegalElementTypes) {
  // Each illegal type returns handle 0 and raises one message naming the type in hex.
  for (ValueType type : {NONE, INT1, INT2, INT4, INT16, ValueType{11}, ValueType{13}, STRUCT}) {
    EXPECT_EQ(arrays.CreateArray(type, 1, 3), 0);
    EXPECT_EQ(Errors(), Strings{FormatText("Illegal array type 0x%08x", type)});
  }
  EXPECT_EQ(arrays.live_count(), 0);
}

TEST_F(ArrayAccessTest, CreationRefusesSizesThatCannotBeAllocated) {
  // 1..-1 would hold -1 elements, while 1..0 holds none. INT32_MIN..INT32_MAX is 2^32 elements.
  // 255 words of 4 bytes over 2,000,000 elements is 2,040,000,000 bytes. Each is refused with its
  // bounds in the message, and live_count shows nothing is left allocated.
  EXPECT_EQ(arrays.CreateArray(INT32, 1, -1), 0);
  EXPECT_EQ(arrays.CreateArray(INT32, INT32_MIN, INT32_MAX), 0);
  EXPECT_EQ(arrays.CreateArray(StructType(255), 1, 2000000), 0);
  EXPECT_EQ(arrays.CreateArray2D(INT32, 1, -5, 1, 3), 0);
  EXPECT_EQ(arrays.CreateArray2D(BYTE, 1, 65536, 1, 65536), 0);  // 2^32 elements
  EXPECT_EQ(arrays.CreateArray2D(INT32, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX), 0);
  EXPECT_EQ(Errors(), (Strings{
                          "Can't dim array [1..-1]",
                          "Can't dim array [-2147483648..2147483647]",
                          "Can't dim array [1..2000000]",
                          "Can't dim array [1..-5, 1..3]",
                          "Can't dim array [1..65536, 1..65536]",
                          "Can't dim array [-2147483648..2147483647, -2147483648..2147483647]",
                      }));
  EXPECT_EQ(arrays.live_count(), 0);
  // Empty arrays are fine.
  EXPECT_NE(arrays.CreateArray(INT32, 1, 0), 0);
  EXPECT_NE(arrays.CreateArray2D(INT32, 1, 0, 1, 3), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, OutOfBoundsReadsAndWritesReportUnlessDefaulted) {
  // IntArray numbers from 1 unless given a lower bound, so 0 and 4 lie outside 1..3. The read
  // gives 0, the write is dropped, and both are reported.
  int32_t handle = IntArray({10, 20, 30});
  ArrayRecord& array = Array(handle);
  EXPECT_EQ(arrays.GetElement(array, 4), 0);
  arrays.SetElement(array, 0, 5);
  EXPECT_EQ(Errors(), (Strings{"Get 4000001[4] out of bounds dimmed[1..3]",
                               "Set 4000001[0] out of bounds dimmed[1..3]"}));
  // With a default set, out-of-bounds reads return it and writes vanish, both silently.
  arrays.SetOutOfBoundsDefault(array, 7);
  EXPECT_EQ(arrays.GetElement(array, 4), 7);
  arrays.SetElement(array, 4, 99);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Elements(handle), (Ints{10, 20, 30}));
}

TEST_F(ArrayAccessTest, OneByteElementsReadUnsignedByIndexAndSignedByKey) {
  // Byte elements store only the low 8 bits and read back unsigned by index, so 0x1234 keeps 0x34.
  ArrayRecord& bytes = Array(arrays.CreateArray(BYTE, 1, 2));
  arrays.SetElement(bytes, 1, 200);
  arrays.SetElement(bytes, 2, 0x1234);  // the low 8 bits
  EXPECT_EQ(arrays.GetElement(bytes, 1), 200);
  EXPECT_EQ(arrays.GetElement(bytes, 2), 0x34);

  ArrayRecord& keyed = Array(arrays.CreateIntKeyArray(BYTE));
  arrays.SetElement(keyed, 77, 200);  // an integer-key array's index is a key
  // A key lookup, including an index on an integer-key array, reads the same byte as signed: 200
  // becomes 200 - 256 = -56.
  EXPECT_EQ(arrays.GetElement(keyed, 77), -56);
  EXPECT_EQ(arrays.GetByIntKey(keyed, 77), -56);

  // A new text key appends element 3. Looking it up in another case finds it and reads 255 as
  // signed, giving -1, while the index read gives 255.
  arrays.SetByTextKey(bytes, "k", 255);
  EXPECT_EQ(arrays.GetByTextKey(bytes, "K"), -1);
  EXPECT_EQ(arrays.GetElement(bytes, 3), 255);

  ArrayRecord& text = Array(arrays.CreateString("\xE9"));
  // Strings are byte arrays too, so 0xE9 reads as 233, not as a negative value.
  EXPECT_EQ(arrays.GetElement(text, 1), 0xE9);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, TextKeysIgnoreCaseAndAppendElements) {
  int32_t handle = IntArray({1});
  ArrayRecord& array = Array(handle);
  // A text key not seen before appends an element, here at 2. The same key in any case finds that
  // element again instead of adding a new one.
  arrays.SetByTextKey(array, "Key", 42);
  EXPECT_EQ(array.upper, 2);
  EXPECT_EQ(arrays.TextKeyIndex(array, "KEY"), 2);
  EXPECT_EQ(arrays.GetByTextKey(array, "KEY"), 42);
  arrays.SetByTextKey(array, "kEy", 43);
  EXPECT_EQ(array.upper, 2);
  EXPECT_EQ(arrays.GetByTextKey(array, "key"), 43);
  arrays.SetByTextKey(array, "other", 44);
  EXPECT_EQ(Elements(handle), (Ints{1, 43, 44}));
  // A missing key gives kMissingKey as its index and the default as its value. The default is 0
  // until SetOutOfBoundsDefault changes it.
  EXPECT_EQ(arrays.TextKeyIndex(array, "missing"), kMissingKey);
  EXPECT_EQ(arrays.GetByTextKey(array, "missing"), 0);
  arrays.SetOutOfBoundsDefault(array, -1);
  EXPECT_EQ(arrays.GetByTextKey(array, "missing"), -1);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, AKeyWhoseElementWasDeletedGetsANewElement) {
  ArrayRecord& array = Array(IntArray({}));
  // After DeleteUpper removes its element, the key still maps to index 1. The read finds that
  // index outside the bounds, and the next set appends a fresh element at 1.
  arrays.SetByTextKey(array, "a", 1);
  arrays.DeleteUpper(array);
  EXPECT_EQ(arrays.GetByTextKey(array, "a"), 0);  // its index is past the bounds
  arrays.SetByTextKey(array, "a", 2);
  EXPECT_EQ(array.upper, 1);
  EXPECT_EQ(arrays.GetByTextKey(array, "a"), 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, IntegerKeyArraysMapAnyIntegerToAnElement) {
  int32_t handle = arrays.CreateIntKeyArray(INT32);
  ArrayRecord& array = Array(handle);
  EXPECT_EQ(array.count(), 0);
  // Elements lie in the order their keys were first set, not in key order. -1000000 takes place 1
  // and 2000000000 place 2, and setting -1000000 again overwrites place 1.
  arrays.SetElement(array, -1000000, 5);
  arrays.SetByIntKey(array, 2000000000, 6);
  arrays.SetElement(array, -1000000, 7);
  EXPECT_EQ(Elements(handle), (Ints{7, 6}));
  EXPECT_EQ(arrays.GetElement(array, -1000000), 7);
  EXPECT_EQ(arrays.GetElement(array, 2000000000), 6);
  EXPECT_EQ(arrays.GetElement(array, 1), 0);  // a missing key: the default, no message
  EXPECT_EQ(arrays.IntKeyIndex(array, 2000000000), 2);
  EXPECT_EQ(arrays.IntKeyIndex(array, 3), kMissingKey);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, TwoDimensionalArraysAddressRowsThenColumns) {
  // Rows 0..2 and columns 1..4 lie in one block, row after row. Element (r, c) sits at (r - 0) × 4
  // + (c - 1), so (1, 3) is at 4 + 2 = 6.
  int32_t handle = arrays.CreateArray2D(INT32, 0, 2, 1, 4);
  ArrayRecord& grid = Array(handle);
  for (int32_t r = 0; r <= 2; ++r)
    for (int32_t c = 1; c <= 4; ++c) arrays.SetElement2D(grid, r, c, r * 10 + c);
  EXPECT_EQ(arrays.GetElement2D(grid, 2, 3), 23);
  EXPECT_EQ(grid.data[1 * 4 + 2], 13);  // row 1, column 3: one block, row after row
  EXPECT_EQ(arrays.IsValidIndex2D(grid, 2, 4), 1);
  EXPECT_EQ(arrays.IsValidIndex2D(grid, 3, 4), 0);
  // A single index on a two-dimensional array is never valid.
  EXPECT_EQ(arrays.IsValidIndex(grid, 1), 0);
  EXPECT_TRUE(Errors().empty());

  EXPECT_EQ(arrays.GetElement2D(grid, 3, 1), 0);
  arrays.SetElement2D(grid, 1, 5, 9);
  // The Get and Set messages write the bounds in different forms; both forms are pinned here.
  EXPECT_EQ(Errors(), (Strings{"Get 4000001[3,1] out of bounds dimmed[0:2, 1:4]",
                               "Set 4000001[1,5] out of bounds dimmed[0..2, 1..4]"}));
  arrays.SetOutOfBoundsDefault(grid, 3);
  EXPECT_EQ(arrays.GetElement2D(grid, -1, -1), 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, MixedDimensionAccessIsReported) {
  ArrayRecord& grid = Array(arrays.CreateArray2D(INT32, 1, 2, 1, 2));
  arrays.SetElement2D(grid, 1, 2, 12);
  // One index on a two-dimensional array reads along the first row.
  EXPECT_EQ(arrays.GetElement(grid, 2), 12);
  EXPECT_EQ(Errors(), Strings{"Accessing [n,n] as [n]"});
  // A text key on a grid gives 0 and raises its own message.
  EXPECT_EQ(arrays.GetByTextKey(grid, "x"), 0);
  EXPECT_EQ(Errors(), Strings{"Accessing [n,n] as [\"\"]"});

  ArrayRecord& line = Array(IntArray({1, 2}));
  // Two indices on a one-dimensional array read 0 and write nothing, and each is reported.
  EXPECT_EQ(arrays.GetElement2D(line, 1, 1), 0);
  arrays.SetElement2D(line, 1, 1, 5);
  EXPECT_EQ(Errors(), (Strings{"Accessing [n] as [n,n]", "Accessing [n] as [n,n]"}));
  EXPECT_EQ(Elements(line.handle), (Ints{1, 2}));

  // A two-dimensional array without rows has nothing to read along.
  ArrayRecord& empty = Array(arrays.CreateArray2D(INT32, 1, 0, 1, 3));
  EXPECT_EQ(arrays.GetElement(empty, 2), 0);
  EXPECT_EQ(Errors(), Strings{"Accessing [n,n] as [n]"});
}

TEST_F(ArrayAccessTest, StructureElementsAreReachedByTheirWords) {
  int32_t handle = arrays.CreateArray(StructType(3), 1, 2);
  ArrayRecord& array = Array(handle);
  // WriteWords gives a span over element 2's three words; words left untouched stay 0.
  std::span<int32_t> second = arrays.WriteWords(array, 2);
  ASSERT_EQ(second.size(), 3u);
  second[0] = 7;
  second[2] = 9;
  std::span<const int32_t> read = arrays.ReadWords(array, 2);
  EXPECT_EQ(Ints(read.begin(), read.end()), (Ints{7, 0, 9}));
  EXPECT_EQ(arrays.GetElement(array, 2), 7);  // the first word, never an address

  // Past the bounds, the spans are empty and each access is reported. With a default set, reads
  // give a span of zeros and writes give a span whose contents are thrown away, without growing
  // the array.
  EXPECT_TRUE(arrays.ReadWords(array, 3).empty());
  EXPECT_TRUE(arrays.WriteWords(array, 0).empty());
  EXPECT_EQ(Errors().size(), 2u);
  arrays.SetOutOfBoundsDefault(array, 0);
  std::span<const int32_t> zero = arrays.ReadWords(array, 3);
  EXPECT_EQ(Ints(zero.begin(), zero.end()), (Ints{0, 0, 0}));
  std::span<int32_t> discarded = arrays.WriteWords(array, 3);
  ASSERT_EQ(discarded.size(), 3u);
  discarded[0] = 5;
  EXPECT_EQ(arrays.ReadWords(array, 3)[0], 0);
  EXPECT_EQ(array.count(), 2);

  // A four-byte array offers its one word; a one-byte array none.
  EXPECT_EQ(arrays.WriteWords(Array(IntArray({4})), 1).size(), 1u);
  EXPECT_TRUE(arrays.ReadWords(Array(arrays.CreateArray(BYTE, 1, 1)), 1).empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArrayAccessTest, DeleteFreesAndReplaceKeepsTheHandle) {
  int32_t target = IntArray({1, 2});
  int32_t source = IntArray({7, 8, 9}, 0);
  // The lock count survives the replace, while the contents and the lower bound come from the
  // source.
  arrays.LockArray(target, true);
  arrays.ReplaceArray(target, source);
  ArrayRecord& replaced = Array(target);
  EXPECT_EQ(replaced.handle, target);
  EXPECT_EQ(replaced.lower, 0);
  EXPECT_EQ(Elements(target), (Ints{7, 8, 9}));
  EXPECT_EQ(replaced.lock_count, 1);
  EXPECT_EQ(arrays.live_count(), 2);  // the copy's own handle was freed

  // Replacing an array with itself leaves its contents as they were.
  arrays.ReplaceArray(target, target);
  EXPECT_EQ(Elements(target), (Ints{7, 8, 9}));

  arrays.DeleteArray(source);
  EXPECT_FALSE(arrays.IsLiveArray(source));
  // A second delete of the same handle is reported.
  arrays.DeleteArray(source);
  EXPECT_EQ(Errors(), Strings{"Array handle 4000002 was deleted"});
}

TEST_F(ArrayAccessTest, DescriptorPointsAtTheFirstElement) {
  int32_t handle = IntArray({3, 4});
  ArrayRecord& array = Array(handle);
  arrays.InsertLower(array, 2);  // makes front slack
  // The descriptor skips the front slack: data[0] is the inserted 2 at lower bound 0, and data[2]
  // is the old last element, 4.
  ArrayDescriptor descriptor = arrays.Describe(handle);
  EXPECT_EQ(descriptor.lower, 0);
  EXPECT_EQ(descriptor.upper, 2);
  EXPECT_EQ(descriptor.element_size, 4);
  EXPECT_EQ(static_cast<int32_t*>(descriptor.data)[0], 2);
  EXPECT_EQ(static_cast<int32_t*>(descriptor.data)[2], 4);
}

}  // namespace
}  // namespace vorlax::test
