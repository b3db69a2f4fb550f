/*
 * Exercises the VM's operand stack: typed pushes and pops, the limit of 998 entries, underflow,
 * type-checked pops, the string and array pushes that allocate in the VM's array store, and the
 * dump. The VmTest fixture's Errors() returns the messages logged since its previous call and then
 * forgets them, so each check sees only newer messages. Overflow drops the push and underflow
 * yields a NONE value with payload 0; both only log a message and leave the stack usable.
 */
#include "vm/operand_stack.h"

#include "vm_test_support.h"

namespace vorlax::test {
namespace {

class OperandStackTest : public VmTest {
 protected:
  OperandStack& stack = vm.stack;
};

TEST_F(OperandStackTest, PushesAndPopsWholeValuesLastFirst) {
  stack.Push(OBJECT, 3000001);
  stack.PushInt(-4);
  stack.PushFloat(1.5f);
  stack.PushAny(9);
  EXPECT_EQ(stack.depth(), 4);
  Value any = stack.Pop();
  EXPECT_EQ(any.type, ANY);
  EXPECT_EQ(any.payload, 9);
  EXPECT_EQ(stack.PopFloat(), 1.5f);
  EXPECT_EQ(stack.PopInt(), -4);
  Value object = stack.Pop();
  EXPECT_EQ(object.type, OBJECT);
  EXPECT_EQ(object.payload, 3000001);
  EXPECT_TRUE(stack.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OperandStackTest, OverflowsAtThe999thPushWithoutWritingPastTheStack) {
  // 998 pushes fill the stack exactly; the 999th is the first to overflow.
  for (int n = 1; n <= 998; ++n) stack.PushInt(n);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(stack.depth(), 998);
  stack.PushInt(999);
  EXPECT_EQ(Errors(), Strings{"Stack overflow"});
  stack.PushInt(1000);
  stack.PushInt(1001);
  EXPECT_EQ(Errors(), (Strings{"Stack overflow", "Stack overflow"}));
  // Nothing was stored: the top is still the 998th value.
  EXPECT_EQ(stack.depth(), 998);
  EXPECT_EQ(stack.PopInt(), 998);
  // One pop made room, so this push succeeds without a message.
  stack.PushInt(5);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OperandStackTest, UnderflowLeavesTheStackEmptyAndUsable) {
  Value popped = stack.Pop();
  EXPECT_EQ(Errors(), Strings{"Stack underflow"});
  EXPECT_EQ(popped.type, NONE);
  EXPECT_EQ(popped.payload, 0);
  // PopInt underflows the same way and returns 0; only its message is reported, since the earlier
  // one was already read, and depth stays 0.
  EXPECT_EQ(stack.PopInt(), 0);
  EXPECT_EQ(Errors(), Strings{"Stack underflow"});
  EXPECT_EQ(stack.depth(), 0);
  stack.PushInt(3);
  EXPECT_EQ(stack.PopInt(), 3);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OperandStackTest, PopTypedChecksNonZeroPayloadsOnly) {
  struct Case {
    Value pushed;
    ValueType expected;
    const char* error;  // null: no message
  };
  // The check runs only when the payload is nonzero and neither type is ANY: FLOAT 0.0 has payload
  // 0 and passes as INT32 while FLOAT 2.0 fails, and INT32[] passes as the string type only with
  // handle 0; the messages name the string type CHAR[].
  const Case cases[] = {
      {FloatValue(0.0f), INT32, nullptr},
      {FloatValue(2.0f), INT32, "Popped wrong type FLOAT, expected INT32"},
      {Value{ANY, 4000001}, STRING_TYPE, nullptr},
      {Value{INT32, 0}, STRING_TYPE, nullptr},
      {Value{ARRAY_FLAG | INT32, 0}, STRING_TYPE, nullptr},
      {Value{ARRAY_FLAG | INT32, 4000001}, STRING_TYPE, "Popped wrong type INT32[], expected CHAR[]"},
      {Value{OBJECT, 3000001}, ANY, nullptr},
      {Value{BYTE, 7}, INT32, "Popped wrong type BYTE, expected INT32"},
  };
  for (const Case& c : cases) {
    stack.Push(c.pushed);
    EXPECT_EQ(stack.PopTyped(c.expected), c.pushed.payload);  // returned even after the message
    Strings expected_errors;
    if (c.error) expected_errors.push_back(c.error);
    EXPECT_EQ(Errors(), expected_errors) << TypeName(c.pushed.type);
  }
}

TEST_F(OperandStackTest, PopFloatReadsAnyPayloadsBits) {
  // 0x3F800000 is the single-precision pattern of 1.0; PopFloat reads the INT32 payload's bits
  // with no type check or message.
  stack.PushInt(0x3F800000);
  EXPECT_EQ(stack.PopFloat(), 1.0f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(OperandStackTest, PushStringAndPopString) {
  stack.PushString("hello");
  Value pushed = stack.Peek();
  EXPECT_EQ(pushed.type, STRING_TYPE);
  // The characters and a closing 0 are stored from index 1, so "hello" spans 1..6.
  EXPECT_EQ(Array(pushed.payload).upper, 6);
  EXPECT_EQ(stack.PopString(), "hello");

  stack.PushString("");
  // Even the empty string gets one element holding 0, so its handle is nonzero and the fallback
  // goes unused.
  ArrayRecord& empty = Array(stack.Peek().payload);
  EXPECT_EQ(empty.lower, 1);
  EXPECT_EQ(empty.upper, 1);
  EXPECT_EQ(vm.arrays.RawElement(empty, 1), 0);
  EXPECT_EQ(stack.PopString("fallback"), "");

  // A null pointer pushes handle 0 with the string type, and PopString then returns its fallback.
  stack.PushString(static_cast<const char*>(nullptr));
  EXPECT_EQ(stack.Peek().type, STRING_TYPE);
  EXPECT_EQ(stack.Peek().payload, 0);
  EXPECT_EQ(stack.PopString("(null)"), "(null)");
  EXPECT_TRUE(Errors().empty());

  stack.Push(ARRAY_FLAG | INT32, IntArray({1}));
  EXPECT_EQ(stack.PopString(), "");
  EXPECT_EQ(Errors().front(), "Popped wrong type INT32[], expected CHAR[]");
}

TEST_F(OperandStackTest, PushNewArrayCopiesTheElements) {
  const int32_t words[] = {5, -6, 7};
  stack.PushNewArray(INT32, words, 3);
  Value ints = stack.Pop();
  EXPECT_EQ(ints.type, ARRAY_FLAG | INT32);
  EXPECT_EQ(Elements(ints.payload), (Ints{5, -6, 7}));

  stack.PushNewArray(CHAR, "abc", 3);
  Value text = stack.Pop();
  EXPECT_EQ(text.type, STRING_TYPE);
  EXPECT_EQ(Array(text.payload).upper, 4);
  EXPECT_EQ(Text(text.payload), "abc");

  stack.PushNewArray(BYTE, nullptr, 0);
  EXPECT_EQ(Array(stack.Pop().payload).count(), 0);

  // With lower 1 and count -1 the upper bound is 1 + (-1) - 1 = -1, which is refused: handle 0 is
  // pushed and the message names the bounds.
  stack.PushNewArray(INT32, words, -1);
  EXPECT_EQ(stack.Pop().payload, 0);
  EXPECT_EQ(Errors(), Strings{"Can't dim array [1..-1]"});
}

TEST_F(OperandStackTest, DumpStackListsEntriesFromTheBottom) {
  // Entries print bottom first as index, type name and payload, followed by the total; an empty
  // stack prints only the total.
  stack.DumpStack();
  EXPECT_EQ(sink.prints, Strings{"Total Stack Entries = 0\n"});
  sink.prints.clear();
  stack.PushInt(42);
  stack.Push(STRING_TYPE, 0);
  stack.DumpStack();
  EXPECT_EQ(sink.prints,
            (Strings{"0: (INT32) 42\n", "1: (CHAR[]) 0\n", "Total Stack Entries = 2\n"}));
}

TEST_F(OperandStackTest, ClearEmptiesTheStack) {
  stack.PushInt(1);
  stack.PushInt(2);
  stack.Clear();
  EXPECT_TRUE(stack.empty());
  stack.Pop();
  EXPECT_EQ(Errors(), Strings{"Stack underflow"});
}

}  // namespace
}  // namespace vorlax::test
