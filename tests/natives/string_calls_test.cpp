// The string calls through their handlers on a fresh machine: what each
// pops and pushes, how strings change in place (bounds included), the new
// strings and string arrays, and the messages with their fallbacks where the
// error routine returns (debug mode without a front-end).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// Free helpers; Str and ConstStr below need the fixture's machine, so they are members.
Value Int(int32_t n) { return Value{INT32, n}; }
// A string value with handle 0: 140007 treats it as an empty text, while 140002 reports it as
// "Array handle 0 out of range".
Value NoString() { return Value{STRING_TYPE, 0}; }

// Fixture running the string calls on a fresh VmState whose array store holds every string, so
// results can be inspected element by element.
class StringCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting before installing the sink keeps earlier messages out of messages_; TearDown
    // resets again so the sink does not outlive the fixture.
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Runs the call with the arguments (in script order); returns what it
  // pushed, bottom first.
  std::vector<Value> Call(SyscallId id, const std::vector<Value>& arguments) {
    // Returns full Values, not payloads, so the tests can check the result types (STRING_TYPE,
    // STRING_ARRAY_TYPE, ARRAY_FLAG kinds).
    return testing::RunNativeCall(vm_, StringCalls(), id, arguments);
  }
  Value Str(std::string_view text) { return Value{STRING_TYPE, vm_.arrays.CreateString(text)}; }
  // A constant string: most edits refuse it with a message, but the case changes and 140017 still
  // write it (see the last test).
  Value ConstStr(std::string_view text) { return Value{STRING_TYPE, vm_.arrays.CreateConstString(text)}; }
  // Dereferences FindArray directly, so it takes only handles known to be live.
  ArrayRecord& Record(int32_t handle) { return *vm_.arrays.FindArray(handle); }
  std::string TextOf(int32_t handle) { return vm_.arrays.StringText(Record(handle)); }
  // Every element from lower to upper, terminators and all.
  std::string ElementsOf(int32_t handle) {
    // The bounds are inclusive and the counter is int64_t, so an upper bound near INT32_MAX cannot
    // overflow the loop; "ab" has bounds 1..3 and yields "ab\0".
    ArrayRecord& array = Record(handle);
    std::string elements;
    for (int64_t i = array.lower; i <= array.upper; ++i)
      elements += static_cast<char>(vm_.arrays.RawElement(array, static_cast<int32_t>(i)));
    return elements;
  }
  // The texts of a CHAR[][] result.
  std::vector<std::string> Words(const Value& result) {
    // Each element of a CHAR[][] is itself a string handle; the lower bound is checked as 1, so
    // the 0..1 result for a missing text is inspected by hand further down.
    EXPECT_EQ(result.type, STRING_ARRAY_TYPE);
    ArrayRecord& array = Record(result.payload);
    EXPECT_EQ(array.lower, 1);
    std::vector<std::string> words;
    for (int64_t i = array.lower; i <= array.upper; ++i)
      words.push_back(TextOf(vm_.arrays.RawElement(array, static_cast<int32_t>(i))));
    return words;
  }

  testing::KeepMessages messages_;
  VmState vm_;
};

// The table must list 140001 through 140020 and then 140022, in that order, with no 140021.
TEST(StringCallsTableTest, TheCallsRegisterInTheirOrderWith140021Missing) {
  std::vector<SyscallId> ids;
  for (const NativeCallEntry& entry : StringCalls()) ids.push_back(entry.id);
  std::vector<SyscallId> expected;
  for (SyscallId id = 140001; id <= 140020; ++id) expected.push_back(id);
  expected.push_back(140022);
  EXPECT_EQ(ids, expected);
}

// The edits push nothing; they rewrite the string and move its upper bound while the lower bound
// stays 1.
TEST_F(StringCallsTest, InPlaceEditsChangeTheStringAndMoveItsUpperBound) {
  struct Case {
    SyscallId id;
    std::string text;
    std::vector<Value> more;  // the arguments after the string
    std::string after;        // every element, the terminator included
  };
  // A missing optional argument; for 140003 it selects the default trim set, which the "  a b
  // \t\r\n" case shows covers spaces, tabs and line ends.
  const Value none = NoString();
  // 140001 appends count copies of the low 8 bits of a character ('y'+256 gives "yy"); a count of
  // zero or less changes nothing. 140013 on "abcdef" with 2 and 4, in either order, removes "bcd";
  // 5 and 99 clamp to 5..6 and keep the terminator; -5 and -1 or 7 and 7 change nothing. 140014
  // inserts at a position, appends past the end and prepends below 1. 140017 with an empty or
  // missing key leaves the text as it is.
  const std::vector<Case> cases = {
      {140001, "ab", {Int(3), Int('x')}, std::string("abxxx\0", 6)},
      {140001, "ab", {Int(0), Int('x')}, std::string("ab\0", 3)},
      {140001, "ab", {Int(-5), Int('x')}, std::string("ab\0", 3)},
      {140001, "", {Int(2), Int('y' + 256)}, std::string("yy\0", 3)},  // the low 8 bits
      {140001, "a", {Int(2), Int(0)}, std::string("a\0\0\0", 4)},      // zeros go before the terminator
      {140002, "abc\r\n\r", {}, std::string("abc\0", 4)},
      {140002, "a\nb", {}, std::string("a\nb\0", 4)},
      {140002, "", {}, std::string("\0", 1)},
      {140003, "  a b \t\r\n", {none}, std::string("a b\0", 4)},
      {140003, "  a ", {Str("")}, std::string("a\0", 2)},  // an empty set is the default one
      {140003, "xxaxx", {Str("x")}, std::string("a\0", 2)},
      {140003, "    ", {none}, std::string("\0", 1)},
      {140005, "MiXeD 1!", {}, std::string("mixed 1!\0", 9)},
      {140006, "MiXeD 1!", {}, std::string("MIXED 1!\0", 9)},
      {140013, "abcdef", {Int(2), Int(4)}, std::string("aef\0", 4)},
      {140013, "abcdef", {Int(4), Int(2)}, std::string("aef\0", 4)},
      {140013, "abcdef", {Int(5), Int(99)}, std::string("abcd\0", 5)},  // the terminator stays
      {140013, "abcdef", {Int(0), Int(1)}, std::string("bcdef\0", 6)},
      {140013, "abcdef", {Int(-5), Int(-1)}, std::string("abcdef\0", 7)},
      {140013, "abcdef", {Int(7), Int(7)}, std::string("abcdef\0", 7)},
      {140014, "ad", {Int(2), Str("bc")}, std::string("abcd\0", 5)},
      {140014, "ad", {Int(99), Str("bc")}, std::string("adbc\0", 5)},
      {140014, "ad", {Int(-3), Str("bc")}, std::string("bcad\0", 5)},
      {140017, "AB", {Str("K")}, std::string("JI\0", 3)},
      {140017, "AB", {Str("")}, std::string("AB\0", 3)},
      {140017, "AB", {none}, std::string("AB\0", 3)},
  };
  // Each case builds a fresh string, so one edit cannot leak into the next.
  for (const Case& c : cases) {
    Value s = Str(c.text);
    std::vector<Value> arguments = {s};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    EXPECT_TRUE(Call(c.id, arguments).empty()) << c.id << " pushes nothing";
    EXPECT_EQ(ElementsOf(s.payload), c.after) << c.id << " on \"" << c.text << "\"";
    EXPECT_EQ(Record(s.payload).lower, 1);
  }
  // gtest evaluates the streamed front() only when the expectation fails, which is only when there
  // is a line to show.
  EXPECT_TRUE(messages_.lines.empty()) << messages_.lines.front();
}

TEST_F(StringCallsTest, SearchesAndComparisonsPushOneInteger) {
  struct Case {
    SyscallId id;
    std::vector<Value> arguments;
    int32_t expected;
  };
  // These three strings are shared by many cases; the searches only read them.
  const Value hello = Str("hello");  // bounds 1..6
  const Value abcabc = Str("abcabc");  // bounds 1..7
  const Value words = Str("hello, world");  // bounds 1..13
  // 140007 compares without case and returns the difference of the first unequal characters ('a' -
  // 'b'); 140015 returns only -1, 0 or 1. 140008 searches forward from a position and returns 0
  // when nothing is found or the start is outside 1..6; the terminator at 6 can be found. 140010
  // searches backward but returns -1 for a start outside 1..6. 140011 finds the last match ("aa"
  // in "aaa" gives 2). 140012 returns 0 when a start of 13 finds nothing and -1 for 14.
  const std::vector<Case> cases = {
      {140007, {Str("HELLO"), Str("hello")}, 0},
      {140007, {Str("a"), Str("B")}, 'a' - 'b'},
      {140007, {NoString(), Str("")}, 0},  // a missing text counts as empty
      {140015, {Str("a"), Str("b")}, -1},
      {140015, {Str("b"), Str("a")}, 1},
      {140015, {Str("abc"), Str("abc")}, 0},
      {140015, {NoString(), Str("a")}, -1},
      {140008, {hello, Int(1), Int('l')}, 3},
      {140008, {hello, Int(4), Int('l')}, 4},
      {140008, {hello, Int(5), Int('l')}, 0},
      {140008, {hello, Int(1), Int(0)}, 6},  // the terminator
      {140008, {hello, Int(7), Int('h')}, 0},
      {140008, {hello, Int(0), Int('h')}, 0},
      {140008, {hello, Int(INT32_MIN), Int('h')}, 0},
      {140009, {abcabc, Int(1), Str("bc")}, 2},
      {140009, {abcabc, Int(3), Str("bc")}, 5},
      {140009, {abcabc, Int(6), Str("bc")}, 0},
      {140009, {abcabc, Int(8), Str("a")}, 0},
      {140009, {abcabc, Int(0), Str("a")}, 0},
      {140009, {abcabc, Int(7), Str("")}, 7},
      {140010, {hello, Int(5), Int('l')}, 4},
      {140010, {hello, Int(3), Int('l')}, 3},
      {140010, {hello, Int(2), Int('l')}, 0},
      {140010, {hello, Int(6), Int('h')}, 1},
      {140010, {hello, Int(7), Int('h')}, -1},  // beyond the terminator
      {140010, {hello, Int(0), Int('h')}, -1},
      {140010, {hello, Int(INT32_MAX), Int('h')}, -1},
      {140011, {abcabc, Str("bc")}, 5},
      {140011, {Str("aaa"), Str("aa")}, 2},
      {140011, {abcabc, Str("x")}, 0},
      {140012, {words, Int(1), Str(", ")}, 6},
      {140012, {words, Int(1), Str("h")}, 1},  // position 1 is examined first
      {140012, {words, Int(7), Str("o")}, 9},
      {140012, {words, Int(13), Str("o")}, 0},
      {140012, {words, Int(14), Str("o")}, -1},
      {140012, {words, Int(1), NoString()}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Value> results = Call(c.id, c.arguments);
    ASSERT_EQ(results.size(), 1u) << c.id;
    // The case index comes from pointer arithmetic over cases, since the ids repeat.
    EXPECT_EQ(results[0], Int(c.expected)) << c.id << " case " << (&c - cases.data());
  }
  EXPECT_TRUE(messages_.lines.empty()) << messages_.lines.front();
}

// Returns the number of replacements; the terminator counts as an element too.
TEST_F(StringCallsTest, ReplaceCharCountsEveryElementTheTerminatorIncluded) {
  Value s = Str("a.b.c");
  EXPECT_EQ(Call(140016, {s, Int('.'), Int('-')}), std::vector<Value>{Int(2)});
  EXPECT_EQ(ElementsOf(s.payload), std::string("a-b-c\0", 6));
  // Replacing character 0 overwrites the terminator itself, so the count is 1 and the six elements
  // end in '!' with no 0 among them.
  EXPECT_EQ(Call(140016, {s, Int(0), Int('!')}), std::vector<Value>{Int(1)});
  EXPECT_EQ(ElementsOf(s.payload), "a-b-c!");
}

// Each 140022 call skips leading delimiters, takes the token, and removes it from the string
// together with the delimiter after it: "  one two" leaves "two\0".
TEST_F(StringCallsTest, NextTokenTakesTokensFromTheFrontAndFallsBackToTheDefault) {
  Value s = Str("  one two");
  const Value blank = Str(" ");
  std::vector<Value> results = Call(140022, {s, blank, Str("none")});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(TextOf(results[0].payload), "one");
  EXPECT_EQ(ElementsOf(s.payload), std::string("two\0", 4));
  results = Call(140022, {s, blank, Str("none")});
  EXPECT_EQ(TextOf(results[0].payload), "two");
  EXPECT_EQ(ElementsOf(s.payload), std::string("\0", 1));
  results = Call(140022, {s, blank, Str("none")});
  // An emptied string falls back to the default text.
  EXPECT_EQ(TextOf(results[0].payload), "none");
  // With a missing default, the result is a string with handle 0.
  EXPECT_EQ(Call(140022, {s, blank, NoString()}), std::vector<Value>{NoString()});

  // Only delimiters: they go, and the default stands for the empty token.
  Value blanks = Str("   ");
  results = Call(140022, {blanks, blank, Str("dflt")});
  EXPECT_EQ(TextOf(results[0].payload), "dflt");
  EXPECT_EQ(ElementsOf(blanks.payload), std::string("\0", 1));

  // No delimiters: the whole string is the token; the default is a copy.
  Value whole = Str("a b");
  Value fallback = Str("x");
  // This first call takes the whole of "a b" and empties the string, so the next call must fall
  // back to the default.
  EXPECT_EQ(TextOf(Call(140022, {whole, NoString(), fallback})[0].payload), "a b");
  results = Call(140022, {whole, NoString(), fallback});
  // The default comes back as a new handle with the same text, not the argument's own handle.
  EXPECT_NE(results[0].payload, fallback.payload);
  EXPECT_EQ(TextOf(results[0].payload), "x");
}

// 140004 with a NONE separator splits on runs of whitespace; "," splits only at commas; an empty
// separator leaves the text whole, tab included; an empty text gives no words. 140020 splits at
// every occurrence of the character and keeps empty fields, so "a," gives "a" and "", and "" gives
// one empty word.
TEST_F(StringCallsTest, SplitAndSeparateMakeStringArrays) {
  EXPECT_EQ(Words(Call(140004, {Str("ab  cd"), Value{NONE, 0}})[0]), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(Words(Call(140004, {Str("a,b c"), Str(",")})[0]), (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(Words(Call(140004, {Str("ab\tc d"), Value{ANY, Str("").payload}})[0]),
            (std::vector<std::string>{"ab\tc d"}));
  EXPECT_TRUE(Words(Call(140004, {Str(""), Value{NONE, 0}})[0]).empty());
  EXPECT_EQ(Words(Call(140020, {Str("a,,b"), Int(',')})[0]), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Words(Call(140020, {Str("a,"), Int(',')})[0]), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(Words(Call(140020, {Str(""), Int(',')})[0]), (std::vector<std::string>{""}));

  // A missing text: CHAR[][] with bounds 0..1 and two 0 elements.
  for (const std::vector<Value>& missing :
       {std::vector<Value>{NoString(), Value{NONE, 0}}, std::vector<Value>{NoString(), Int(',')}}) {
    // Picks the call by the type of the second argument: an INT32 separator belongs to 140020.
    SyscallId id = missing[1].type == INT32 ? 140020 : 140004;
    std::vector<Value> results = Call(id, missing);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, STRING_ARRAY_TYPE);
    ArrayRecord& array = Record(results[0].payload);
    // Unlike the other results, this array starts at 0, which is why Words is not used on it.
    EXPECT_EQ(array.lower, 0);
    EXPECT_EQ(array.upper, 1);
    EXPECT_EQ(vm_.arrays.RawElement(array, 0), 0);
    EXPECT_EQ(vm_.arrays.RawElement(array, 1), 0);
  }
  EXPECT_TRUE(messages_.lines.empty()) << messages_.lines.front();
}

TEST_F(StringCallsTest, Base64EncodesAnyArraysBytesAndDecodesByKind) {
  std::vector<Value> results = Call(140018, {Str("abc")});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].type, STRING_TYPE);
  // The terminator is encoded too, four bytes a, b, c, 0, and the padding positions hold '~'.
  EXPECT_EQ(TextOf(results[0].payload), "YWJjAA~~");

  // Two INT32 elements, 1 and 2, are encoded as their eight bytes in little-endian order.
  const int32_t numbers = vm_.arrays.CreateArray(INT32, 1, 2);
  vm_.arrays.SetElement(Record(numbers), 1, 1);
  vm_.arrays.SetElement(Record(numbers), 2, 2);
  EXPECT_EQ(TextOf(Call(140018, {Value{ARRAY_FLAG | INT32, numbers}})[0].payload), "AQAAAAIAAAA~");

  // Kind 4: a string of the four bytes a, b, c, 0.
  results = Call(140019, {Int(4), Str("YWJjAA~~")});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].type, STRING_TYPE);
  // The decoded four bytes become the elements, and the new string adds its own terminator after
  // them, giving five elements.
  EXPECT_EQ(ElementsOf(results[0].payload), std::string("abc\0\0", 5));

  // The first argument picks the element kind: 1 gives BYTE, 2 INT32 and 3 FLOAT, with one element
  // for every four bytes in the last two.
  results = Call(140019, {Int(1), Str("AQID")});
  EXPECT_EQ(results[0].type, ARRAY_FLAG | BYTE);
  EXPECT_EQ(ElementsOf(results[0].payload), "\x01\x02\x03");

  results = Call(140019, {Int(2), Str("AQAAAAIAAAA~")});
  EXPECT_EQ(results[0].type, ARRAY_FLAG | INT32);
  ArrayRecord& ints = Record(results[0].payload);
  EXPECT_EQ(ints.upper, 2);
  EXPECT_EQ(vm_.arrays.RawElement(ints, 1), 1);
  EXPECT_EQ(vm_.arrays.RawElement(ints, 2), 2);

  // 1.5 is 0x3FC00000: the bytes 00 00 C0 3F.
  results = Call(140019, {Int(3), Str("AADAPw~~")});
  EXPECT_EQ(results[0].type, ARRAY_FLAG | FLOAT);
  EXPECT_EQ(Record(results[0].payload).upper, 1);
  EXPECT_EQ(PayloadAsFloat(vm_.arrays.RawElement(Record(results[0].payload), 1)), 1.5f);

  // Two bytes are no whole INT32: an empty array.
  results = Call(140019, {Int(2), Str("AAA~")});
  // count() is used here because an empty array has no meaningful upper bound to compare.
  EXPECT_EQ(Record(results[0].payload).count(), 0);
  EXPECT_TRUE(Call(140019, {Int(5), Str("AAAA")}).empty()) << "another kind pushes nothing";
  // A missing text decodes to an empty string, not to a missing one.
  EXPECT_EQ(TextOf(Call(140019, {Int(4), NoString()})[0].payload), "");
  EXPECT_TRUE(messages_.lines.empty()) << messages_.lines.front();
}

// Each case raises exactly one message and leaves the fallback result.
TEST_F(StringCallsTest, BadArgumentsRaiseTheMachinesMessagesAndFallBack) {
  // A handle that was valid and is now deleted, which gives a different message from a handle that
  // was never in range.
  const int32_t deleted = vm_.arrays.CreateString("gone");
  vm_.arrays.DeleteArray(deleted);
  // A numeric array and a two-dimensional CHAR array, each passed as ANY where a string is
  // expected.
  const int32_t numbers = vm_.arrays.CreateArray(INT32, 1, 3);
  const int32_t grid = vm_.arrays.CreateArray2D(CHAR, 1, 2, 1, 2);
  const Value constant = ConstStr("ab\n");
  const std::string n = std::to_string(numbers);
  struct Case {
    SyscallId id;
    std::vector<Value> arguments;
    std::string message;
    std::vector<Value> results;
  };
  // The fallbacks differ by call: 140008 and 140010 push 0 (not the -1 that 140010 returns for a
  // bad start), and 140018 pushes a missing string. The dim sizes are computed past 32 bits: "ab"
  // has upper 3, so 3 + INT32_MAX gives 2147483650 and 3 + 2^30 gives 1073741827, while the empty
  // CHAR array 1..0 gives exactly 2^30. The wrong-type case still searches "ha" and finds 'a' at
  // 2.
  const std::vector<Case> cases = {
      {140008, {Value{STRING_TYPE, deleted}, Int(1), Int('g')},
       "Array handle " + std::to_string(deleted) + " was deleted", {Int(0)}},
      {140018, {Value{STRING_TYPE, deleted}}, "Array handle " + std::to_string(deleted) + " was deleted",
       {NoString()}},
      {140001, {Value{ANY, numbers}, Int(2), Int('x')}, "Array " + n + " is not a string", {}},
      {140010, {Value{ANY, numbers}, Int(1), Int('x')}, "Array " + n + " is not a string", {Int(0)}},
      {140005, {Value{ANY, grid}}, "Accessing [n,n] as [n]", {}},
      // The wrong type is reported and the handle still used.
      {140008, {Value{INT32, Str("ha").payload}, Int(1), Int('a')}, "Popped wrong type INT32, expected CHAR[]",
       {Int(2)}},
      {140002, {NoString()}, "Array handle 0 out of range (4000000..4000255)", {}},
      {140002, {constant}, "Can't modify const array or string " + std::to_string(constant.payload), {}},
      {140016, {constant, Int('a'), Int('b')},
       "Can't modify const array or string " + std::to_string(constant.payload), {Int(0)}},
      {140014, {Str("ab"), Int(1), Value{ANY, numbers}}, "Inserting non-string array into a string", {}},
      {140014, {Value{ANY, numbers}, Int(1), Str("ab")}, "Inserting string into a non-string array", {}},
      {140001, {Str("ab"), Int(INT32_MAX), Int('x')}, "Can't dim array [1..2147483650]", {}},
      {140001, {Str("ab"), Int(1 << 30), Int('x')}, "Can't dim array [1..1073741827]", {}},
      // A CHAR array without elements: the piece alone is too large.
      {140001, {Value{STRING_TYPE, vm_.arrays.CreateArray(CHAR, 1, 0)}, Int(1 << 30), Int('x')},
       "Can't dim array [1..1073741824]", {}},
  };
  for (const Case& c : cases) {
    messages_.lines.clear();
    // Every case must leave exactly the listed results on the stack.
    EXPECT_EQ(Call(c.id, c.arguments), c.results) << c.message;
    // The machine prefixes each message with "Error: ", so the cases list only the part after it.
    EXPECT_EQ(messages_.lines, std::vector<std::string>{"Error: " + c.message}) << c.id;
  }
  // The refused edits on the constant and on numbers must have left both arrays as they were.
  EXPECT_EQ(ElementsOf(constant.payload), std::string("ab\n\0", 4)) << "a constant string keeps its text";
  EXPECT_EQ(vm_.arrays.RawElement(Record(numbers), 1), 0);
}

// The case changes and 140017 write a constant string without any message; scrambling twice with
// the same key gives back the original text.
TEST_F(StringCallsTest, CaseChangesAndScrambleWriteEvenConstantStrings) {
  Value constant = ConstStr("Key");
  Call(140006, {constant});
  EXPECT_EQ(TextOf(constant.payload), "KEY");
  Call(140005, {constant});
  EXPECT_EQ(TextOf(constant.payload), "key");
  Call(140017, {constant, Str("K")});
  Call(140017, {constant, Str("K")});
  EXPECT_EQ(TextOf(constant.payload), "key");
  EXPECT_TRUE(messages_.lines.empty()) << messages_.lines.front();
}

}  // namespace
}  // namespace vorlax
