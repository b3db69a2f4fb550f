/*
 * Tests how DescribeValue turns a Value into "(TYPE) payload" text, and how the garbage collector
 * marks values reachable from the stack. In HTML mode a handle becomes a link only when it falls
 * in the array, object or class range and the directory vouches for it. Debug mode adds string
 * texts and object class names. FakeDirectory answers for two fixed handles and records each
 * MarkObject call, so vm.objects must point at it before object or class links or object marks can
 * appear.
 */
#include "vm/describe_value.h"

#include <set>

#include "vm_test_support.h"

namespace vorlax::test {
namespace {

// Stands in for the object and class tables.
class FakeDirectory : public ObjectDirectory {
 public:
  // Only 2000001 passes as a class and only 3000001 as a live object, so every other handle in
  // those ranges is left unlinked; 2000002 is checked that way further down.
  bool IsValidClass(int32_t handle) const override { return handle == 2000001; }
  bool IsLiveObject(int32_t handle) const override { return handle == 3000001; }
  std::string ObjectClassName(int32_t handle) const override {
    return handle == 3000001 ? "Ship" : "";
  }
  // Keeps both the handle and the place text so the marking test can check which object the array
  // trace reached and from which array.
  void MarkObject(VmState&, int32_t handle, const char* place) override {
    marked.insert(handle);
    places.push_back(place);
  }
  std::set<int32_t> marked;
  std::vector<std::string> places;
};

class DescribeValueTest : public VmTest {
 protected:
  std::string Describe(Value value, bool html = false) { return DescribeValue(vm, value, html); }
  FakeDirectory directory;
};

TEST_F(DescribeValueTest, PlainValuesAndFloats) {
  EXPECT_EQ(Describe(IntValue(-12)), "(INT32) -12");
  EXPECT_EQ(Describe(FloatValue(1.5f)), "(FLOAT) 1.500000");
  EXPECT_EQ(Describe(Value{ANY, 7}), "(ANY) 7");
  // A type code that names no type still prints its payload, under UNKNOWN.
  EXPECT_EQ(Describe(Value{11, 7}), "(UNKNOWN) 7");
}

TEST_F(DescribeValueTest, HandlesAreClassifiedByRange) {
  int32_t array = IntArray({1});
  // The first array handle is 4000001; an ANY value is never linked even when its payload is a
  // live array.
  EXPECT_EQ(Describe(Value{ANY, array}), "(ANY) 4000001");
  EXPECT_EQ(Describe(Value{ARRAY_FLAG | INT32, array}, true),
            "(INT32[]) <a href='vorla://arrays(1,4000001)'>4000001</a>");
  // The zero handle gets no link even when its type is an array type.
  EXPECT_EQ(Describe(Value{ARRAY_FLAG | INT32, 0}, true), "(INT32[]) 0");
  EXPECT_EQ(Describe(Value{INT32, 3000001}, true), "(INT32) 3000001");  // no object table yet
  vm.objects = &directory;
  // The link depends on the payload's range and the directory, not on the declared type: an INT32
  // value holding an object handle is linked.
  EXPECT_EQ(Describe(Value{INT32, 3000001}, true),
            "(INT32) <a href='vorla://objects(1,3000001)'>3000001</a>");
  EXPECT_EQ(Describe(Value{INT32, 2000001}, true),
            "(INT32) <a href='vorla://classes(1,2000001)'>2000001</a>");
  EXPECT_EQ(Describe(Value{INT32, 2000002}, true), "(INT32) 2000002");
}

TEST_F(DescribeValueTest, DebugModeShowsStringTexts) {
  int32_t text = vm.arrays.CreateString("a<b>c");
  Value string{STRING_TYPE, text};
  EXPECT_EQ(Describe(string), "(CHAR[]) 4000001");
  vm.debug_mode = true;
  EXPECT_EQ(Describe(string), "(CHAR[]) 4000001 \"a<b>c\"");
  EXPECT_EQ(Describe(string, true),
            "(CHAR[]) <a href='vorla://arrays(1,4000001)'>4000001</a> \"a&ltb&gtc\"");
  // 4000050 is no live array, so no text is added and nothing fails.
  EXPECT_EQ(Describe(Value{STRING_TYPE, 4000050}), "(CHAR[]) 4000050");
  // Only a single CHAR[] shows its text; a CHAR[][] holding a string's handle prints just the
  // number.
  EXPECT_EQ(Describe(Value{STRING_ARRAY_TYPE, text}), "(CHAR[][]) 4000001");
  EXPECT_EQ(Describe(Value{CHAR, 65}), "(CHAR) 65");

  std::string long_text(60, 'x');
  Value shown{STRING_TYPE, vm.arrays.CreateString(long_text)};
  // A 60-character text is cut to its first 49 characters.
  EXPECT_EQ(Describe(shown), "(CHAR[]) 4000002 \"" + std::string(49, 'x') + "\"");
  // Escapes count three positions each and are never cut in half.
  Value brackets{STRING_TYPE, vm.arrays.CreateString(std::string(17, '<'))};
  std::string escaped;
  for (int n = 0; n < 16; ++n) escaped += "&lt";
  // Plain mode shows all 17 brackets, since 17 is under the 49 limit.
  EXPECT_EQ(Describe(brackets), "(CHAR[]) 4000003 \"" + std::string(17, '<').substr(0, 17) + "\"");
  // In HTML each bracket becomes a three-character "&lt". Sixteen take 48 positions and a
  // seventeenth would reach 51, so it is dropped whole instead of being cut.
  EXPECT_EQ(Describe(brackets, true),
            "(CHAR[]) <a href='vorla://arrays(1,4000003)'>4000003</a> \"" + escaped + "\"");
}

TEST_F(DescribeValueTest, DebugModeNamesObjectClasses) {
  vm.debug_mode = true;
  vm.objects = &directory;
  EXPECT_EQ(Describe(Value{OBJECT, 3000001}), "(Ship) 3000001");
  // An object handle the directory does not know is named with the generic Object class.
  EXPECT_EQ(Describe(Value{OBJECT, 3000002}), "(Object) 3000002");
  EXPECT_EQ(Describe(Value{ARRAY_FLAG | OBJECT, 4000009}, true),
            "(Object[]) <a href='vorla://arrays(1,4000009)'>4000009</a>");
  // NESTED_FLAG adds a second pair of brackets to the array type name.
  EXPECT_EQ(Describe(Value{ARRAY_FLAG | NESTED_FLAG | OBJECT, 0}), "(Object[][]) 0");
  EXPECT_EQ(Describe(Value{OBJECT, 3000001}, true),
            "(Ship) <a href='vorla://objects(1,3000001)'>3000001</a>");
}

class MarkingTest : public DescribeValueTest {};

TEST_F(MarkingTest, MarksEverythingReachableFromTheStack) {
  ArrayStore& arrays = vm.arrays;
  vm.objects = &directory;
  int32_t leaf = IntArray({1, 2});
  int32_t nested = arrays.CreateArray(NESTED_FLAG | INT32, 1, 2);
  arrays.SetElement(Array(nested), 2, leaf);
  int32_t objects = arrays.CreateArray(OBJECT, 1, 1);
  arrays.SetElement(Array(objects), 1, 3000001);
  int32_t structs = arrays.CreateArray(StructType(2), 1, 1);
  int32_t held = IntArray({5});
  std::span<int32_t> words = arrays.WriteWords(Array(structs), 1);
  words[0] = held;
  // A struct word that is no handle must not be marked or reported.
  words[1] = 77;  // not a handle
  int32_t loose = IntArray({});
  // Reachable only through an ANY slot, so it must stay unmarked.
  int32_t untyped = IntArray({});

  vm.stack.Push(ARRAY_FLAG | NESTED_FLAG | INT32, nested);
  vm.stack.Push(ARRAY_FLAG | OBJECT, objects);
  vm.stack.Push(ARRAY_FLAG | StructType(2), structs);
  vm.stack.Push(ANY, untyped);  // ANY keeps nothing alive
  // A handle of a deleted array is reported in the log and not followed.
  vm.stack.Push(ARRAY_FLAG | INT32, 4000200);  // deleted
  vm.collector_log = true;
  // The order matters: clear the marks, mark the stack's direct references, then trace. Leaf and
  // held are reached only by the trace through marked arrays.
  vm.ClearArrayMarks();
  vm.stack.MarkStack(vm);
  vm.TraceMarkedArrays();

  for (int32_t handle : {leaf, nested, objects, structs, held}) EXPECT_TRUE(Array(handle).mark) << handle;
  EXPECT_FALSE(Array(loose).mark);
  EXPECT_FALSE(Array(untyped).mark);
  EXPECT_EQ(directory.marked, std::set<int32_t>{3000001});
  // The place names the objects array, handle 4000003, the third array created.
  EXPECT_EQ(directory.places, Strings{"looking in Array 4000003"});
  EXPECT_EQ(sink.prints,
            (Strings{"Garbage collecting stack\n", "Deleted Array 4000200 found on the stack\n"}));

  // Clearing again resets every mark, ready for the next collection.
  vm.ClearArrayMarks();
  EXPECT_FALSE(Array(leaf).mark);
}

}  // namespace
}  // namespace vorlax::test
