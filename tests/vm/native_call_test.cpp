// The optional strings of a native call: arguments that may be an empty
// handle, with and without the type check, and results that may be none.
#include "vm/native_call.h"

#include <optional>
#include <string>
#include <vector>

#include "vm_test_support.h"

namespace vorlax::test {
namespace {

constexpr Value kMarker{INT32, 4242};

struct PopCase {
  const char* name;
  Value pushed;
  std::optional<std::string> text;
  Strings errors;
};

class NativeCallTest : public VmTest {
 protected:
  int32_t NewString(const std::string& text) { return vm.arrays.CreateString(text); }

  // Each case pops exactly its one value, above a marker, with the messages given.
  void CheckPops(const std::vector<PopCase>& cases, std::optional<std::string> (NativeCall::*pop)()) {
    for (const PopCase& c : cases) {
      vm.stack.Push(kMarker);
      vm.stack.Push(c.pushed);
      EXPECT_EQ((call.*pop)(), c.text) << c.name;
      EXPECT_EQ(Errors(), c.errors) << c.name;
      ASSERT_EQ(vm.stack.depth(), 1) << c.name;
      EXPECT_EQ(vm.stack.Pop(), kMarker) << c.name;
    }
  }

  NativeCall call{vm};
};

TEST_F(NativeCallTest, PopOptionalStringChecksTheTypeOfNonZeroHandles) {
  const int32_t hello = NewString("hello");
  const int32_t empty = NewString("");
  const int32_t numbers = IntArray({7, 8});
  const std::string not_a_string = "Array " + std::to_string(numbers) + " is not a string";
  const std::vector<PopCase> cases = {
      {"string", Value{STRING_TYPE, hello}, "hello", {}},
      {"empty string", Value{STRING_TYPE, empty}, "", {}},
      {"empty handle", Value{STRING_TYPE, 0}, std::nullopt, {}},
      {"zero of another type", Value{INT32, 0}, std::nullopt, {}},
      {"any", Value{ANY, hello}, "hello", {}},
      {"string handle typed as an integer", Value{INT32, hello}, "hello",
       {"Popped wrong type INT32, expected CHAR[]"}},
      {"integer array", Value{ARRAY_FLAG | INT32, numbers}, "",
       {"Popped wrong type INT32[], expected CHAR[]", not_a_string}},
  };
  CheckPops(cases, &NativeCall::PopOptionalString);
}

TEST_F(NativeCallTest, PopOptionalStringUncheckedReadsTheHandleWhateverItsType) {
  const int32_t hello = NewString("hello");
  const int32_t numbers = IntArray({7, 8});
  const std::vector<PopCase> cases = {
      {"string", Value{STRING_TYPE, hello}, "hello", {}},
      {"empty handle", Value{STRING_TYPE, 0}, std::nullopt, {}},
      {"zero of another type", Value{FLOAT, 0}, std::nullopt, {}},
      {"string handle typed as an integer", Value{INT32, hello}, "hello", {}},
      // Only the look-up reports: the handle is not a string's.
      {"integer array", Value{ARRAY_FLAG | INT32, numbers}, "",
       {"Array " + std::to_string(numbers) + " is not a string"}},
  };
  CheckPops(cases, &NativeCall::PopOptionalStringUnchecked);
}

TEST_F(NativeCallTest, PushOptionalStringPushesANewStringOrTheEmptyHandle) {
  call.PushOptionalString("abc");
  call.PushOptionalString(std::string());
  call.PushOptionalString(std::nullopt);
  ASSERT_EQ(vm.stack.depth(), 3);

  EXPECT_EQ(vm.stack.Pop(), (Value{STRING_TYPE, 0}));
  // An empty text is still a string of its own, not the empty handle.
  const Value empty = vm.stack.Pop();
  EXPECT_EQ(empty.type, STRING_TYPE);
  ASSERT_NE(empty.payload, 0);
  EXPECT_EQ(Text(empty.payload), "");
  const Value abc = vm.stack.Pop();
  EXPECT_EQ(abc.type, STRING_TYPE);
  ASSERT_NE(abc.payload, 0);
  EXPECT_EQ(Text(abc.payload), "abc");
  EXPECT_NE(abc.payload, empty.payload);
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace vorlax::test
