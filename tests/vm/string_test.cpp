/*
 * Tests the string operations of ArrayStore: strings are char arrays indexed from lower 1, with
 * the terminating zero at upper. Each test builds strings through the store, edits or combines
 * them, and checks the bounds, the text, and the messages reported for non-string arrays or a lost
 * terminator.
 */
#include "vm/array_store.h"

#include "vm_test_support.h"

namespace vorlax::test {
namespace {

// Exposes the machine's array store under a short name.
class StringTest : public VmTest {
 protected:
  ArrayStore& arrays = vm.arrays;
};

// "abc" occupies elements 1 to 3 and its zero sits at 4, so the length is upper minus lower.
TEST_F(StringTest, EndEditsKeepTheTerminatingZero) {
  int32_t handle = arrays.CreateString("abc");
  ArrayRecord& text = Array(handle);
  EXPECT_EQ(text.lower, 1);
  EXPECT_EQ(text.upper, 4);
  EXPECT_EQ(arrays.StringLength(text), 3);
  // InsertUpper writes before the zero and moves it up, so upper goes to 5.
  arrays.InsertUpper(text, 'd');
  EXPECT_EQ(text.upper, 5);
  EXPECT_EQ(arrays.StringLength(text), 4);
  EXPECT_EQ(Text(handle), "abcd");
  EXPECT_EQ(arrays.DeleteUpper(text), 'd');
  EXPECT_EQ(arrays.StringLength(text), 3);
  EXPECT_EQ(text.upper, 4);
  EXPECT_EQ(arrays.DeleteLower(text), 'a');
  EXPECT_EQ(Text(handle), "bc");

  // An empty string holds only its zero at upper 1. End deletes on it return 0 and leave it as it
  // is.
  int32_t empty = arrays.CreateString("");
  EXPECT_EQ(arrays.DeleteUpper(Array(empty)), 0);
  EXPECT_EQ(arrays.DeleteLower(Array(empty)), 0);
  EXPECT_EQ(Array(empty).upper, 1);
  // A DeleteRange never takes the 0.
  EXPECT_EQ(arrays.DeleteRange(text, 1, 99), 'b');
  EXPECT_EQ(Text(handle), "");
  EXPECT_EQ(text.upper, 1);
  EXPECT_TRUE(Errors().empty());
}

// A non-string array reports twice and yields length 0.
TEST_F(StringTest, LengthChecksTypeAndTerminator) {
  int32_t ints = IntArray({1});
  EXPECT_EQ(arrays.StringLength(Array(ints)), 0);
  EXPECT_EQ(Errors(), (Strings{"Array 4000001 is not a string",
                               "Can't do string operations on non-string array 4000001"}));
  int32_t handle = arrays.CreateString("ab");
  arrays.SetElement(Array(handle), 3, 'c');  // overwrite the 0
  EXPECT_EQ(arrays.StringLength(Array(handle)), 0);
  EXPECT_EQ(Errors(), Strings{"No EOS on string 4000002"});
  // Reads stop at the upper bound all the same.
  EXPECT_EQ(Text(handle), "abc");
  EXPECT_EQ(arrays.StringData(handle), "abc");
  vm.stack.Push(STRING_TYPE, handle);
  EXPECT_EQ(vm.stack.PopString(), "abc");
  EXPECT_EQ(arrays.StringData(ints), "");
  EXPECT_EQ(Errors(), Strings{"Array 4000001 is not a string"});
}

// Bytes compare as unsigned, so 0xE9 sorts after 'z'. A proper prefix sorts first.
TEST_F(StringTest, CompareIsBytewiseUnsigned) {
  struct Case {
    const char* a;
    const char* b;
    int32_t result;
  };
  const Case cases[] = {
      {"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "abc", 1},
      {"ab", "abc", -1}, {"", "", 0},        {"\xE9", "z", 1},
  };
  for (const Case& c : cases) {
    ArrayRecord& a = Array(arrays.CreateString(c.a));
    ArrayRecord& b = Array(arrays.CreateString(c.b));
    EXPECT_EQ(arrays.CompareStrings(a, b), c.result) << c.a << " " << c.b;
  }
  // A non-string operand compares as 0 and reports two messages.
  EXPECT_EQ(arrays.CompareStrings(Array(IntArray({1})), Array(arrays.CreateString("a"))), 0);
  EXPECT_EQ(Errors().size(), 2u);
}

// Both calls build new arrays whose upper is length plus 1, and leave their operands untouched.
TEST_F(StringTest, ConcatAndAppendCharMakeNewStrings) {
  int32_t a = arrays.CreateString("ab");
  int32_t b = arrays.CreateString("cd");
  int32_t joined = arrays.ConcatStrings(Array(a), Array(b));
  EXPECT_EQ(Text(joined), "abcd");
  EXPECT_EQ(Array(joined).upper, 5);
  int32_t longer = arrays.AppendChar(Array(a), 'x');
  EXPECT_EQ(Text(longer), "abx");
  EXPECT_EQ(Array(longer).upper, 4);
  EXPECT_EQ(Text(a), "ab");
  EXPECT_EQ(arrays.ConcatStrings(Array(IntArray({1})), Array(b)), 0);
  EXPECT_EQ(Errors(), Strings{"Array 4000005 is not a string"});
}

TEST_F(StringTest, AppendStringGrowsInPlaceEvenFromItself) {
  int32_t handle = arrays.CreateString("ab");
  int32_t tail = arrays.CreateString("cde");
  arrays.AppendString(Array(handle), Array(tail));
  EXPECT_EQ(Text(handle), "abcde");
  EXPECT_EQ(Array(handle).upper, 6);
  EXPECT_EQ(arrays.StringLength(Array(handle)), 5);
  // Each self-append doubles the text: 5 times 2^6 gives 320 characters, so the last copy starts
  // at 315.
  for (int n = 0; n < 6; ++n) arrays.AppendString(Array(handle), Array(handle));
  EXPECT_EQ(arrays.StringLength(Array(handle)), 5 * 64);
  EXPECT_EQ(Text(handle).substr(0, 10), "abcdeabcde");
  EXPECT_EQ(Text(handle).substr(315), "abcde");
  EXPECT_TRUE(Errors().empty());

  arrays.AppendString(Array(handle), Array(IntArray({1})));
  EXPECT_EQ(Errors(), Strings{"Array 4000003 is not a string"});
}

// The append succeeds with no report even though the terminator was overwritten, and the result
// ends in a zero again: length 4.
TEST_F(StringTest, AppendStringAfterAnOverwrittenTerminator) {
  int32_t handle = arrays.CreateString("ab");
  arrays.SetElement(Array(handle), 3, 'c');
  arrays.AppendString(Array(handle), Array(arrays.CreateString("d")));
  EXPECT_EQ(arrays.StringLength(Array(handle)), 4);
  EXPECT_EQ(Text(handle), "abcd");
  EXPECT_TRUE(Errors().empty());
}

// Creation stops at the first NUL, so "a\0b" becomes "a" with upper 2. Appending a zero raises
// upper to 3 but the length stays 1.
TEST_F(StringTest, StringsHoldBytesUpToTheFirstNul) {
  int32_t handle = arrays.CreateString(std::string_view("a\0b", 3));
  EXPECT_EQ(Array(handle).upper, 2);
  EXPECT_EQ(Text(handle), "a");
  int32_t with_nul = arrays.AppendChar(Array(handle), 0);
  EXPECT_EQ(Array(with_nul).upper, 3);
  EXPECT_EQ(arrays.StringLength(Array(with_nul)), 1);
}

}  // namespace
}  // namespace vorlax::test
