// String constants, string building and comparison, and the two formatters.
#include <cstdio>
#include <limits>

#include "ops_test_support.h"
#include "vm/ops_format_util.h"

namespace vorlax::test {
namespace {

class StringOpsTest : public OpsTest {
 protected:
  // Wraps the handle that CreateString returns as a STRING_TYPE value, the form in which the
  // string instructions pop their operands.
  Value Str(const std::string& text) { return Typed(STRING_TYPE, vm.arrays.CreateString(text)); }

  // The text of the single string the instruction left on the stack.
  std::string ResultText(const Values& stack) {
    // ADD_FAILURE marks the test failed without stopping it, and the empty text returned still
    // lets the caller's EXPECT_EQ report what was expected.
    if (stack.size() != 1 || stack[0].type != STRING_TYPE) {
      ADD_FAILURE() << "no single string on the stack";
      return {};
    }
    // A payload of 0 is the null string; it maps to "<null>" so error cases compare against that
    // marker instead of passing handle 0 to Text.
    if (stack[0].payload == 0) return "<null>";
    return Text(stack[0].payload);
  }
};

// The message a string instruction gives when it pops an INT32 where it needs a CHAR[] string.
const std::string kNotAString = "Can't convert from INT32 to CHAR[]";

TEST_F(StringOpsTest, PushStringMakesANewStringEachTime) {
  // main pushes the same literal twice; bad names string-table entry 99 directly, far past the few
  // strings this class holds.
  Assemble("Texts", R"(
.class Texts
.method "main()V" static
  push_string "abc"
  push_string "abc"
  end
.end
.method "bad()V" static
  push_string @99
  end
.end
)");
  EXPECT_EQ(Call("Texts", "main()V"), FrameStatus::kDone);
  Values stack = StackValues();
  ASSERT_EQ(stack.size(), 2u);
  // Different payloads show that push_string builds a new string on each execution, even for a
  // repeated literal.
  EXPECT_NE(stack[0].payload, stack[1].payload);
  EXPECT_EQ(Text(stack[0].payload), "abc");
  EXPECT_EQ(Text(stack[1].payload), "abc");
  EXPECT_EQ(Errors(), Strings{});

  // Cleared so that the check after bad sees only what bad itself pushed.
  vm.stack.Clear();
  Call("Texts", "bad()V");
  // A bad index still pushes a null string, so the stack depth is the same as on success.
  EXPECT_EQ(StackValues(), Values{Typed(STRING_TYPE, 0)});
  Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  // rfind(prefix, 0) == 0 is a starts-with test; only the prefix is fixed because the upper end of
  // the range depends on the table.
  EXPECT_EQ(errors[0].rfind("String index 99 out of range (1..", 0), 0u) << errors[0];
}

TEST_F(StringOpsTest, ConstantStringsAreMadeOnceAndRewriteTheirInstruction) {
  // Load without running, so the instruction bytes can be read before the first call rewrites
  // them.
  int32_t handle = Load("Consts", R"(
.class Consts
.method "main()V" static
  push_const_string "hello"
  end
.end
)");
  const std::vector<uint8_t>& code = Class(handle).code;
  // The start offset of code entry 1 locates main's first instruction, which the next assertion
  // pins to OP_PUSH_CONST_STRING.
  const size_t at = static_cast<size_t>(Class(handle).code_entries[1].start_offset);
  ASSERT_EQ(code[at], OP_PUSH_CONST_STRING);

  // Two calls: the first creates the constant and rewrites the instruction in place; the second
  // runs the rewritten form and must push the same handle.
  Call("Consts", "main()V");
  Call("Consts", "main()V");
  Values stack = StackValues();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[0], stack[1]) << "the second run pushes the same string";
  int32_t text = stack[0].payload;
  EXPECT_EQ(Text(text), "hello");
  EXPECT_TRUE(Array(text).is_const);
  // Two pushes still leave a single lock, so the lock belongs to the constant itself and not to
  // each use.
  EXPECT_EQ(Array(text).lock_count, 1);
  // code is a reference to the class's code, so the in-place rewrite shows here; the operand is
  // read with memcpy because it follows the one-byte opcode unaligned.
  EXPECT_EQ(code[at], OP_PUSH_STRING_HANDLE);
  int32_t operand = 0;
  std::memcpy(&operand, &code[at + 1], sizeof operand);
  EXPECT_EQ(operand, text);

  // The constant cannot be changed in place.
  Execute(OP_STRCAT, {Typed(STRING_TYPE, text), Str("!")});
  EXPECT_EQ(Errors(), Strings{FormatText("Can't modify const array or string %d", text)});
  EXPECT_EQ(Text(text), "hello");
}

TEST_F(StringOpsTest, StringHandleOperandsAreChecked) {
  // Only the const handle is accepted as an OP_PUSH_STRING_HANDLE operand; a live but plain string
  // is reported as deleted, and 77 lies outside the array handle range.
  int32_t constant = vm.arrays.CreateConstString("k");
  int32_t plain = vm.arrays.CreateString("p");
  EXPECT_EQ(Execute(WithWord(OP_PUSH_STRING_HANDLE, constant)), Values{Typed(STRING_TYPE, constant)});
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_EQ(Execute(WithWord(OP_PUSH_STRING_HANDLE, plain)), Values{Typed(STRING_TYPE, 0)});
  EXPECT_EQ(Errors(), Strings{FormatText("Array handle %d was deleted", plain)});
  EXPECT_EQ(Execute(WithWord(OP_PUSH_STRING_HANDLE, 77)), Values{Typed(STRING_TYPE, 0)});
  EXPECT_EQ(Errors(), Strings{OutOfRange(77)});
}

// Both instructions push a new string and leave their operands unchanged; ADD_CHR takes an INT32
// or CHAR as one character and appends the text of a string.
TEST_F(StringOpsTest, AddStrAndAddChrMakeNewStrings) {
  Value ab = Str("ab");
  EXPECT_EQ(ResultText(Execute(OP_ADD_STR, {ab, Str("cd")})), "abcd");
  EXPECT_EQ(ResultText(Execute(OP_ADD_STR, {ab, Str("")})), "ab");
  EXPECT_EQ(ResultText(Execute(OP_ADD_STR, {Typed(ANY, ab.payload), ab})), "abab") << "ANY may hold a string";
  EXPECT_EQ(ResultText(Execute(OP_ADD_CHR, {ab, Int('c')})), "abc");
  EXPECT_EQ(ResultText(Execute(OP_ADD_CHR, {ab, Typed(CHAR, 'z')})), "abz");
  EXPECT_EQ(ResultText(Execute(OP_ADD_CHR, {ab, Str("cd")})), "abcd");
  EXPECT_EQ(Text(ab.payload), "ab") << "the operands stay as they were";
  EXPECT_EQ(Errors(), Strings{});

  // A non-string first operand or a null second operand gives a null result with one error; the
  // null handle 0 is reported as out of range.
  EXPECT_EQ(ResultText(Execute(OP_ADD_STR, {Int(5), ab})), "<null>");
  EXPECT_EQ(Errors(), Strings{kNotAString});
  EXPECT_EQ(ResultText(Execute(OP_ADD_STR, {ab, Typed(STRING_TYPE, 0)})), "<null>");
  EXPECT_EQ(Errors(), Strings{OutOfRange(0)});
  EXPECT_EQ(ResultText(Execute(OP_ADD_CHR, {Int(5), Int('c')})), "<null>");
  EXPECT_EQ(Errors(), Strings{kNotAString});
}

// STRCAT pushes nothing and changes the first operand's own text.
TEST_F(StringOpsTest, StrcatAppendsInPlace) {
  Value s = Str("ab");
  EXPECT_EQ(Execute(OP_STRCAT, {s, Str("cd")}), Values{});
  EXPECT_EQ(Text(s.payload), "abcd");
  // Appending s to itself doubles it exactly once, "abcd" to eight characters, so the source
  // length is fixed before the append.
  EXPECT_EQ(Execute(OP_STRCAT, {s, s}), Values{});
  EXPECT_EQ(Text(s.payload), "abcdabcd") << "appending a string to itself";
  EXPECT_EQ(Errors(), Strings{});
  // A wrongly typed source leaves the target text unchanged.
  Execute(OP_STRCAT, {s, Int(3)});
  EXPECT_EQ(Errors(), Strings{kNotAString});
  EXPECT_EQ(Text(s.payload), "abcdabcd");
}

// Every failure pushes INT32 0; a non-array operand and a non-string array give different
// messages.
TEST_F(StringOpsTest, StrlenCountsUpToTheFirstZero) {
  EXPECT_EQ(Execute(OP_STRLEN, {Str("hello")}), Values{Int(5)});
  EXPECT_EQ(Execute(OP_STRLEN, {Str("")}), Values{Int(0)});
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_EQ(Execute(OP_STRLEN, {Int(5)}), Values{Int(0)});
  EXPECT_EQ(Errors(), Strings{"Calling array operator on type INT32"});
  int32_t numbers = IntArray({1, 2});
  EXPECT_EQ(Execute(OP_STRLEN, {Typed(INT32 | ARRAY_FLAG, numbers)}), Values{Int(0)});
  // Only the first message is checked.
  EXPECT_EQ(Errors().front(), FormatText("Array %d is not a string", numbers));
}

TEST_F(StringOpsTest, StreqComparesTextsAndNullStrings) {
  Value ab = Str("ab");
  struct Case {
    const char* what;
    Value s;
    Value t;
    int32_t equal;
  };
  // An INT32 0 compares as a null string; two nulls are equal, and a null is unequal to any text.
  const std::vector<Case> cases = {
      {"same text", ab, Str("ab"), 1},
      {"same handle", ab, ab, 1},
      {"prefix", ab, Str("abc"), 0},
      {"case matters", ab, Str("AB"), 0},
      {"both null", Typed(STRING_TYPE, 0), Typed(STRING_TYPE, 0), 1},
      {"one null", Typed(STRING_TYPE, 0), ab, 0},
      {"an integer 0 is a null string", Int(0), Typed(STRING_TYPE, 0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Execute(OP_STREQ, {c.s, c.t}), Values{Int(c.equal)});
  }
  EXPECT_EQ(Errors(), Strings{});
  // A non-zero integer is not a string: the result is 0, with the conversion message.
  EXPECT_EQ(Execute(OP_STREQ, {ab, Int(4)}), Values{Int(0)});
  EXPECT_EQ(Errors(), Strings{kNotAString});
}

// --- The printf-style formatter over argument words.

FormatArgument Word(int32_t n) { return FormatArgument{FormatArgument::kWord, n, {}}; }
// The float travels as its bit pattern, tagged kFloat so the formatter reinterprets it for float
// conversions.
FormatArgument FloatWord(float f) { return FormatArgument{FormatArgument::kFloat, FloatAsPayload(f), {}}; }
// The word 4000001 rides along with the text; a numeric conversion of a text argument prints that
// word, as the "%d" case shows.
FormatArgument TextArg(std::string_view text) { return FormatArgument{FormatArgument::kText, 4000001, text}; }

// The default limit of 4095 is the cut checked in ResultsAreCutToTheLimit.
std::string Format(std::string_view format, std::vector<FormatArgument> args, size_t max = 4095) {
  return FormatWords(format, args, max);
}

TEST(FormatWordsTest, IntegerConversionsMatchTheCLibrary) {
  const char* specs[] = {"%d",   "%i",   "%5d",  "%-5d|", "%05d",  "%+d",  "% d",  "%.3d", "%8.3d", "%-+6d|",
                         "%.0d", "%u",   "%x",   "%X",    "%#x",   "%#X",  "%o",   "%#o",  "%08x",  "%-#8o|",
                         "%+u",  "%#.0o", "%ld", "%hd",   "%lld",  "%I64d", "%0-5d|", "%+ d", "%#5x", "%05.2d"};
  const int32_t values[] = {0, 1, -1, 42, -42, 255, 8, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()};
  for (const char* spec : specs) {
    for (int32_t value : values) {
      // The C library's own answer, with the 32-bit value in the width it expects.
      std::string c_spec(spec);
      // snprintf gets the spec without length modifiers so the int argument matches; "ll" is tried
      // before "l" so "%lld" becomes "%d" and not "%ld".
      for (const char* modifier : {"I64", "ll", "l", "h"}) {
        size_t at = c_spec.find(modifier);
        if (at != std::string::npos) c_spec.erase(at, std::strlen(modifier));
      }
      char expected[64];
      std::snprintf(expected, sizeof expected, c_spec.c_str(), value);
      EXPECT_EQ(Format(spec, {Word(value)}), expected) << spec << " " << value;
    }
  }
}

// The float is passed to snprintf as a double, as variadic promotion does; the values include -0,
// the subnormal 1e-40f and both infinities.
TEST(FormatWordsTest, FloatConversionsMatchTheCLibrary) {
  const char* specs[] = {"%f",    "%.2f",   "%10.3f", "%-10.1f|", "%+f",  "% f",  "%010.2f", "%.0f", "%#.0f",
                         "%e",    "%.3e",   "%E",     "%#.0e",    "%g",   "%G",   "%.3g",    "%#g",  "%.0g",
                         "%10g|", "%-12g|", "%+g",    "%#.3g",    "%.10g", "%g",  "%F",      "%012e"};
  const float values[] = {0.0f,     -0.0f,     1.5f,         -2.25f,   0.0001f,  1e-5f,
                          123456789.0f, 1e20f, 3.4e38f,      0.5f,     999999.5f, 1e-40f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (const char* spec : specs) {
    for (float value : values) {
      // The C library here drops the zeros that '#' keeps when rounding
      // raises the exponent; that case is checked on its own below.
      bool rounds_up = value == 999999.5f && std::strchr(spec, '#') && std::strpbrk(spec, "gG");
      if (rounds_up) continue;
      char expected[128];
      std::snprintf(expected, sizeof expected, spec, static_cast<double>(value));
      EXPECT_EQ(Format(spec, {FloatWord(value)}), expected) << spec << " " << value;
    }
  }
}

TEST(FormatWordsTest, TextsCharactersAndLiterals) {
  struct Case {
    const char* format;
    std::vector<FormatArgument> args;
    std::string expected;
  };
  // %s on a word prints it in decimal, and on a float word prints its raw bits; %c uses the low
  // byte, so 0x100 + 'k' prints k; a negative * width left-justifies, while a negative * precision
  // falls back to six places; missing arguments print 0 or (null); unknown or unfinished specs and
  // %n are copied as literal text.
  const std::vector<Case> cases = {
      {"%s!", {TextArg("hi")}, "hi!"},
      {"[%5s]", {TextArg("hi")}, "[   hi]"},
      {"[%-5s]", {TextArg("hi")}, "[hi   ]"},
      {"[%.2s]", {TextArg("hello")}, "[he]"},
      {"%s", {Word(42)}, "42"},
      {"%s", {FloatWord(1.0f)}, "1065353216"},
      {"%d", {TextArg("x")}, "4000001"},
      {"%c%c", {Word('o'), Word(0x100 + 'k')}, "ok"},
      {"[%3c]", {Word('x')}, "[  x]"},
      {"100%%", {}, "100%"},
      {"%#g", {FloatWord(999999.5f)}, "1.00000e+06"},
      {"%#.3g", {FloatWord(999.5f)}, "1.00e+03"},
      {"%*d|%-*d|", {Word(4), Word(7), Word(-3), Word(1)}, "   7|1  |"},
      {"%.*f", {Word(1), FloatWord(2.25f)}, "2.2"},
      {"%.*f", {Word(-1), FloatWord(2.5f)}, "2.500000"},
      {"%d and %s", {}, "0 and (null)"},
      {"%y%d", {Word(5)}, "%y5"},
      {"end%", {}, "end%"},
      {"end%-5", {}, "end%-5"},
      {"%n%d", {Word(3)}, "%n3"},
      {"no conversions", {Word(1)}, "no conversions"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

// Both a huge width and a huge precision are cut at the limit instead of producing a longer
// result.
TEST(FormatWordsTest, ResultsAreCutToTheLimit) {
  EXPECT_EQ(Format("%5000d", {Word(1)}).size(), 4095u);
  EXPECT_EQ(Format("abcdef", {}, 4), "abcd");
  EXPECT_EQ(Format("%s", {TextArg("abcdef")}, 3), "abc");
  EXPECT_EQ(Format("%.99999999f", {FloatWord(1.0f)}).size(), 4095u);
}

// Only one digit from 1 to 9 follows $, so "$10" is argument 1 followed by "0"; $0, $a and a
// trailing $ stay literal, a missing argument expands to nothing, and a float prints with six
// decimals.
TEST(SubstituteArgumentsTest, DollarDigitsBecomeArguments) {
  struct Case {
    const char* pattern;
    std::vector<FormatArgument> args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"$1-$2$", {TextArg("a"), Word(3)}, "a-3$"},
      {"$2$1", {Word(-5), FloatWord(1.5f)}, "1.500000-5"},
      {"[$3]", {Word(1)}, "[]"},
      {"$0$a$$1", {Word(7)}, "$0$a$7"},
      {"$1", {TextArg("")}, ""},
      {"$9", {Word(1), Word(2), Word(3), Word(4), Word(5), Word(6), Word(7), Word(8), Word(9)}, "9"},
      {"$10", {Word(1)}, "10"},
  };
  for (const Case& c : cases) EXPECT_EQ(SubstituteArguments(c.pattern, c.args, 4079), c.expected) << c.pattern;
  // The limit can cut in the middle of an argument: three copies of "abcd" cut at 10 characters.
  EXPECT_EQ(SubstituteArguments("$1$1$1", std::vector<FormatArgument>{TextArg("abcd")}, 10), "abcdabcdab");
}

// --- The instructions.

TEST_F(StringOpsTest, FormatStringPopsItsArgumentsDeepestFirst) {
  // The stack holds the arguments deepest first, then the count, with the format on top; a count
  // of 4 takes 7, "x", null and 255.
  Value format = Str("%d-%s-%s-%x");
  EXPECT_EQ(ResultText(Execute(OP_FORMAT_STRING, {Int(7), Str("x"), Typed(STRING_TYPE, 0), Int(255), Int(4),
                                                  format})),
            "7-x-(null)-ff");
  EXPECT_EQ(Errors(), Strings{});

  // 21 arguments: all are popped, the first 20 are used.
  Values stack = {Int(99)};
  for (int k = 1; k <= 21; ++k) stack.push_back(Int(k));
  stack.push_back(Int(21));
  stack.push_back(Str("%d %d %d"));
  Values left = Execute(OP_FORMAT_STRING, stack);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], Int(99));
  EXPECT_EQ(Text(left[1].payload), "1 2 3");

  // A count beyond the stack takes what there is.
  EXPECT_EQ(ResultText(Execute(OP_FORMAT_STRING, {Int(5), Int(3), Str("%d")})), "5");
  EXPECT_EQ(Errors(), Strings{"Stack underflow"});

  // A null format gives an empty string along with the out-of-range message for handle 0.
  EXPECT_EQ(ResultText(Execute(OP_FORMAT_STRING, {Int(0), Typed(STRING_TYPE, 0)})), "");
  EXPECT_EQ(Errors(), Strings{OutOfRange(0)});
}

TEST_F(StringOpsTest, FormatString2SubstitutesByType) {
  // Each argument is rendered by its own type: a FLOAT with six decimals, a null string as (null),
  // and a non-string ANY as its number.
  EXPECT_EQ(ResultText(Execute(OP_FORMAT_STRING2, {Str("a"), Int(3), Int(2), Str("$1-$2$")})), "a-3$");
  EXPECT_EQ(ResultText(Execute(OP_FORMAT_STRING2, {Float(0.25f), Typed(STRING_TYPE, 0), Typed(ANY, 4), Int(3),
                                                   Str("$1|$2|$3")})),
            "0.250000|(null)|4");
  // Ten arguments: the tenth cannot be named and is dropped with the rest.
  Values stack;
  // Ten arguments with count 10: all are popped, and since $ names only 1 to 9 the pattern gives
  // "19".
  for (int k = 1; k <= 10; ++k) stack.push_back(Int(k));
  stack.push_back(Int(10));
  stack.push_back(Str("$1$9"));
  EXPECT_EQ(ResultText(Execute(OP_FORMAT_STRING2, stack)), "19");
  EXPECT_EQ(Errors(), Strings{});
}

}  // namespace
}  // namespace vorlax::test
