// Integer and float arithmetic, comparisons, structures, the random
// generator and the number conversions, one instruction at a time.
#include <cmath>
#include <limits>

#include "ops_test_support.h"
#include "platform/clock.h"

namespace vorlax::test {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// The exact text logged when an integer instruction meets a FLOAT operand; other refused types
// give the same sentence with their own type name.
const std::string kRefusedFloat = "Can't preform computations on FLOAT variables";

// One instruction run: stack lists the operands deepest first, so sub with {3, 5} computes 3 - 5,
// and expected is the whole stack afterwards; errors defaults to empty, so every case also asserts
// that nothing was logged.
struct Case {
  const char* what;
  uint8_t opcode;
  Values stack;
  Values expected;
  Strings errors = {};
};

class ArithmeticTest : public OpsTest {
 protected:
  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(Execute(c.opcode, c.stack), c.expected);
      // Errors() drains the log when read, so messages from one case cannot reach the next.
      EXPECT_EQ(Errors(), c.errors);
    }
  }
};

TEST_F(ArithmeticTest, IntegerArithmeticWrapsAndNeverTraps) {
  // Integer results wrap modulo 2^32, so INT32_MAX + 1 gives INT32_MIN and 65536 * 65536 gives 0.
  // Division by 0 divides by 1, modulo by 0 gives 0, and INT_MIN / -1 stays INT_MIN. FLOAT
  // payloads are added as plain integers without a message: two 1.0 patterns of 0x3F800000 sum to
  // 0x7F000000. A missing operand reads as 0 after an underflow message, so a lone 5 gives 0 + 5.
  RunCases({
      {"add", OP_ADD_INT, {Int(2), Int(3)}, {Int(5)}},
      {"add wraps", OP_ADD_INT, {Int(kMax), Int(1)}, {Int(kMin)}},
      {"add of floats adds bit patterns", OP_ADD_INT, {Float(1.0f), Float(1.0f)}, {Int(0x7F000000)}},
      {"sub", OP_SUB_INT, {Int(3), Int(5)}, {Int(-2)}},
      {"sub wraps", OP_SUB_INT, {Int(kMin), Int(1)}, {Int(kMax)}},
      {"mul wraps", OP_MUL_INT, {Int(65536), Int(65536)}, {Int(0)}},
      {"mul signs", OP_MUL_INT, {Int(-3), Int(4)}, {Int(-12)}},
      {"div by zero divides by 1", OP_DIV_INT, {Int(7), Int(0)}, {Int(7)}},
      {"div truncates toward zero", OP_DIV_INT, {Int(-7), Int(2)}, {Int(-3)}},
      {"div by -1", OP_DIV_INT, {Int(7), Int(-1)}, {Int(-7)}},
      {"div INT_MIN by -1", OP_DIV_INT, {Int(kMin), Int(-1)}, {Int(kMin)}},
      {"mod by zero", OP_MOD, {Int(7), Int(0)}, {Int(0)}},
      {"mod takes the dividend's sign", OP_MOD, {Int(-7), Int(2)}, {Int(-1)}},
      {"mod by a negative divisor", OP_MOD, {Int(7), Int(-2)}, {Int(1)}},
      {"mod INT_MIN by -1", OP_MOD, {Int(kMin), Int(-1)}, {Int(0)}},
      {"results are INT32", OP_ADD_INT, {Typed(INT16, 1), Typed(BYTE, 2)}, {Int(3)}},
      {"one operand short", OP_ADD_INT, {Int(5)}, {Int(5)}, {"Stack underflow"}},
      {"no operands", OP_SUB_INT, {}, {Int(0)}, {"Stack underflow", "Stack underflow"}},
  });
}

TEST_F(ArithmeticTest, UnaryAndBitOperationsCheckTheirOperandTypes) {
  // neg and abs leave INT_MIN unchanged. A refused operand type logs the message but the result is
  // still computed with the operand's type, as FLOAT 5 negated to FLOAT -5 shows; bitwise results
  // take the left operand's type. Shift counts keep their low five bits, so 33 shifts by 1 and -1
  // by 31, and right shifts copy the sign bit.
  RunCases({
      {"neg", OP_NEG_INT, {Int(5)}, {Int(-5)}},
      {"neg INT_MIN", OP_NEG_INT, {Int(kMin)}, {Int(kMin)}},
      {"neg keeps the type", OP_NEG_INT, {Typed(INT16, 3)}, {Typed(INT16, -3)}},
      {"neg of a FLOAT", OP_NEG_INT, {Typed(FLOAT, 5)}, {Typed(FLOAT, -5)}, {kRefusedFloat}},
      {"neg of an array", OP_NEG_INT, {Typed(INT32 | ARRAY_FLAG, 0)}, {Typed(INT32 | ARRAY_FLAG, 0)},
       {"Can't preform computations on INT32[] variables"}},
      {"abs", OP_ABS_INT, {Int(-5)}, {Int(5)}},
      {"abs INT_MIN", OP_ABS_INT, {Int(kMin)}, {Int(kMin)}},
      {"bnot", OP_BNOT, {Int(0)}, {Int(-1)}},
      {"band keeps the left type", OP_BAND, {Typed(INT16, 0xFF0F), Int(0x0FF0)}, {Typed(INT16, 0x0F00)}},
      {"bor", OP_BOR, {Int(0x0F00), Int(0x00F0)}, {Int(0x0FF0)}},
      {"band tests the top first", OP_BAND, {Typed(OBJECT, 6), Typed(FLOAT, 3)}, {Typed(OBJECT, 2)}, {kRefusedFloat}},
      {"band with a FLOAT on the left", OP_BAND, {Typed(FLOAT, 6), Int(3)}, {Typed(FLOAT, 2)}, {kRefusedFloat}},
      {"lshf by 33 shifts by 1", OP_LSHF_INT, {Int(1), Int(33)}, {Int(2)}},
      {"lshf into the sign", OP_LSHF_INT, {Int(1), Int(31)}, {Int(kMin)}},
      {"lshf of a negative value", OP_LSHF_INT, {Int(-1), Int(4)}, {Int(-16)}},
      {"rshf keeps the sign", OP_RSHF_INT, {Int(-8), Int(1)}, {Int(-4)}},
      {"rshf by 31", OP_RSHF_INT, {Int(-1), Int(31)}, {Int(-1)}},
      {"rshf by -1 shifts by 31", OP_RSHF_INT, {Int(kMin), Int(-1)}, {Int(-1)}},
  });
}

TEST_F(ArithmeticTest, LogicAndComparisons) {
  // not, and, or test only whether payloads are zero, so a FLOAT with payload 0 is false and an
  // OBJECT handle is true; results are INT32 0 or 1. Comparisons are signed. min and max keep the
  // left type but push 0 when refused, unlike the bitwise operators. between takes value, low and
  // high, deepest first, and includes both bounds.
  RunCases({
      {"not of 0", OP_NOT_INT, {Typed(FLOAT, 0)}, {Int(1)}},
      {"not of 7", OP_NOT_INT, {Int(7)}, {Int(0)}},
      {"and", OP_AND, {Int(2), Typed(OBJECT, 3000001)}, {Int(1)}},
      {"and with 0", OP_AND, {Int(2), Int(0)}, {Int(0)}},
      {"or", OP_OR, {Int(0), Int(-1)}, {Int(1)}},
      {"or of zeros", OP_OR, {Int(0), Int(0)}, {Int(0)}},
      {"eq", OP_EQ_INT, {Int(4), Int(4)}, {Int(1)}},
      {"neq", OP_NEQ_INT, {Int(4), Int(4)}, {Int(0)}},
      {"leq is signed", OP_LEQ_INT, {Int(-1), Int(1)}, {Int(1)}},
      {"geq", OP_GEQ_INT, {Int(-1), Int(1)}, {Int(0)}},
      {"lt", OP_LT_INT, {Int(-1), Int(1)}, {Int(1)}},
      {"gt", OP_GT_INT, {Int(kMax), Int(kMin)}, {Int(1)}},
      {"min keeps the left type", OP_MIN_INT, {Typed(INT16, 3), Int(5)}, {Typed(INT16, 3)}},
      {"max", OP_MAX_INT, {Int(-3), Int(5)}, {Int(5)}},
      {"min of a FLOAT", OP_MIN_INT, {Int(3), Float(1.0f)}, {Int(0)}, {kRefusedFloat}},
      {"between inside", OP_BETWEEN_INT, {Int(5), Int(1), Int(10)}, {Int(1)}},
      {"between at the bounds", OP_BETWEEN_INT, {Int(10), Int(1), Int(10)}, {Int(1)}},
      {"between below", OP_BETWEEN_INT, {Int(0), Int(1), Int(10)}, {Int(0)}},
      {"between is signed", OP_BETWEEN_INT, {Int(-1), Int(-5), Int(0)}, {Int(1)}},
  });
}

TEST_F(ArithmeticTest, FloatArithmeticInSinglePrecision) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Payload bits are read as single floats whatever the type, and sums round to single precision,
  // so 2^24 + 1 stays 2^24. Division by 0.0 or -0.0 returns the dividend. Comparisons follow IEEE
  // rules: 0.0 equals -0.0 and NaN compares false except under neq. A refused min pushes FLOAT 0,
  // and between pushes FLOAT 1.0 or 0.0 rather than an INT32 flag.
  RunCases({
      {"add", OP_ADD_FLOAT, {Float(1.5f), Float(2.25f)}, {Float(3.75f)}},
      {"add rounds to single precision", OP_ADD_FLOAT, {Float(16777216.0f), Float(1.0f)}, {Float(16777216.0f)}},
      {"sub", OP_SUB_FLOAT, {Float(1.0f), Float(3.0f)}, {Float(-2.0f)}},
      {"mul", OP_MUL_FLOAT, {Float(1.5f), Float(-2.0f)}, {Float(-3.0f)}},
      {"div", OP_DIV_FLOAT, {Float(3.0f), Float(2.0f)}, {Float(1.5f)}},
      {"div by 0.0", OP_DIV_FLOAT, {Float(3.0f), Float(0.0f)}, {Float(3.0f)}},
      {"div by -0.0", OP_DIV_FLOAT, {Float(1.0f), Float(-0.0f)}, {Float(1.0f)}},
      {"payloads are read as floats", OP_ADD_FLOAT, {Int(0x3F800000), Int(0x3F800000)}, {Float(2.0f)}},
      {"neg flips the sign of zero", OP_NEG_FLOAT, {Float(0.0f)}, {Float(-0.0f)}},
      {"abs", OP_ABS_FLOAT, {Float(-2.5f)}, {Float(2.5f)}},
      {"eq", OP_EQ_FLOAT, {Float(0.0f), Float(-0.0f)}, {Int(1)}},
      {"eq of NaN", OP_EQ_FLOAT, {Float(nan), Float(nan)}, {Int(0)}},
      {"neq of NaN", OP_NEQ_FLOAT, {Float(nan), Float(nan)}, {Int(1)}},
      {"lt of NaN", OP_LT_FLOAT, {Float(nan), Float(1.0f)}, {Int(0)}},
      {"geq of NaN", OP_GEQ_FLOAT, {Float(1.0f), Float(nan)}, {Int(0)}},
      {"leq", OP_LEQ_FLOAT, {Float(-1.0f), Float(1.0f)}, {Int(1)}},
      {"gt", OP_GT_FLOAT, {Float(-1.0f), Float(1.0f)}, {Int(0)}},
      {"min", OP_MIN_FLOAT, {Float(2.0f), Float(-1.0f)}, {Float(-1.0f)}},
      {"max", OP_MAX2_FLOAT, {Float(2.0f), Float(-1.0f)}, {Float(2.0f)}},
      {"min wants FLOAT operands", OP_MIN_FLOAT, {Float(2.0f), Int(1)}, {Typed(FLOAT, 0)},
       {"Can't preform computations on INT32 variables"}},
      {"between inside", OP_BETWEEN_FLOAT, {Float(1.5f), Float(1.0f), Float(2.0f)}, {Float(1.0f)}},
      {"between outside", OP_BETWEEN_FLOAT, {Float(2.5f), Float(1.0f), Float(2.0f)}, {Float(0.0f)}},
  });
}

TEST_F(ArithmeticTest, StructureComparisonsPopBothStructures) {
  struct StructCase {
    const char* what;
    uint8_t opcode;
    // The byte operand counts words per structure; both structures are popped, the first one
    // deepest, and only the 0 or 1 result is pushed, so a value below them such as the 9 survives.
    uint8_t words;
    Values stack;
    Values expected;
  };
  const std::vector<StructCase> cases = {
      {"eq of 0 words pops nothing", OP_EQ_STRUCT, 0, {Int(9)}, {Int(9), Int(1)}},
      {"neq of 0 words pops nothing", OP_NEQ_STRUCT, 0, {Int(9)}, {Int(9), Int(0)}},
      {"eq equal", OP_EQ_STRUCT, 2, {Int(9), Int(1), Int(2), Int(1), Int(2)}, {Int(9), Int(1)}},
      {"eq last word differs", OP_EQ_STRUCT, 2, {Int(1), Int(2), Int(1), Int(3)}, {Int(0)}},
      {"eq first word differs", OP_EQ_STRUCT, 2, {Int(0), Int(2), Int(1), Int(2)}, {Int(0)}},
      {"neq differs", OP_NEQ_STRUCT, 2, {Int(1), Int(2), Int(1), Int(3)}, {Int(1)}},
      {"neq equal", OP_NEQ_STRUCT, 2, {Int(1), Int(2), Int(1), Int(2)}, {Int(0)}},
      {"types are not compared", OP_EQ_STRUCT, 1, {Typed(FLOAT, 5), Int(5)}, {Int(1)}},
  };
  for (const StructCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Execute(Bytes{c.opcode, c.words}, c.stack), c.expected);
    // An offset of 2 shows the opcode and its one operand byte were consumed.
    EXPECT_EQ(ip_offset, 2);
    EXPECT_EQ(Errors(), Strings{});
  }
  // Three values for two two-word structures: one underflow message, and the compare still pops
  // everything and pushes 0.
  EXPECT_EQ(Execute(Bytes{OP_EQ_STRUCT, 2}, {Int(1), Int(2), Int(3)}), Values{Int(0)});
  EXPECT_EQ(Errors(), Strings{"Stack underflow"});
}

TEST_F(ArithmeticTest, RandomIntegersFollowTheGenerator) {
  vm.random.set_seed(1);
  // Seed 1 and bounds 0..99 give 41 and leave the seed at 2745024; these numbers pin the
  // generator's exact step.
  EXPECT_EQ(Execute(OP_RAND_INT, {Int(0), Int(99)}), Values{Int(41)});
  EXPECT_EQ(vm.random.seed(), 2745024u);
  vm.random.set_seed(1);
  EXPECT_EQ(Execute(OP_RAND_INT, {Typed(INT16, 99), Int(0)}), Values{Typed(INT16, 41)}) << "bounds in either order";
  // A FLOAT bound is refused and 0 is pushed.
  EXPECT_EQ(Execute(OP_RAND_INT, {Int(0), Float(1.0f)}), Values{Int(0)});
  EXPECT_EQ(Errors(), Strings{kRefusedFloat});
}

TEST_F(ArithmeticTest, RandomFloatsTakeTwoSteps) {
  vm.random.set_seed(1);
  // Outputs 41 then 18467: r = 18467 + 41 * 65536.
  float expected = static_cast<float>((18467.0 + 41.0 * 65536.0) / 2147483648.0);
  // The two outputs make a 31-bit fraction: (18467 + 41 * 65536) / 2^31 = 2705443 / 2147483648,
  // about 0.00126, which the bounds 0.0..1.0 leave unchanged.
  EXPECT_EQ(Execute(OP_RAND_FLOAT, {Float(0.0f), Float(1.0f)}), Values{Float(expected)});
  vm.random.set_seed(1);
  EXPECT_EQ(Execute(OP_RAND_FLOAT, {Typed(ANY, FloatAsPayload(1.0f)), Float(0.0f)}),
            Values{Typed(ANY, FloatAsPayload(expected))})
      << "ordered by bit pattern; the type is the left operand's";
  vm.random.set_seed(1);
  Values same = Execute(OP_RAND_FLOAT, {Float(2.5f), Float(2.5f)});
  // Equal bounds leave no room, so the bound itself comes back.
  EXPECT_EQ(same, Values{Float(2.5f)});
}

TEST_F(ArithmeticTest, SeedsAreSetAndRead) {
  // -2 is stored as the unsigned 0xFFFFFFFE and read back as INT32 -2.
  EXPECT_EQ(Execute(OP_RAND_SET_SEED, {Int(-2)}), Values{});
  EXPECT_EQ(vm.random.seed(), 0xFFFFFFFEu);
  EXPECT_EQ(Execute(OP_RAND_GET_SEED), Values{Int(-2)});

  int64_t before = WallClockSeconds();
  // Seed 0 means the wall clock in seconds, so the stored seed must lie between the two readings;
  // the comparison is unsigned to match the unsigned seed.
  Execute(OP_RAND_SET_SEED, {Int(0)});
  int64_t after = WallClockSeconds();
  Values seed = Execute(OP_RAND_GET_SEED);
  ASSERT_EQ(seed.size(), 1u);
  EXPECT_GE(static_cast<uint32_t>(seed[0].payload), static_cast<uint32_t>(before));
  EXPECT_LE(static_cast<uint32_t>(seed[0].payload), static_cast<uint32_t>(after));

  Execute(OP_RAND_SET_SEED, {Typed(FLOAT, 5)});
  EXPECT_EQ(Errors(), Strings{kRefusedFloat});
}

TEST_F(ArithmeticTest, NumberConversions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // itof rounds to the nearest single, so 16777217 = 2^24 + 1 becomes 2^24. ftoi truncates toward
  // zero, and NaN or a value outside INT32 such as 3e9 gives INT_MIN, the same result an exact
  // -2^31 converts to.
  RunCases({
      {"itof", OP_ITOF, {Int(-3)}, {Float(-3.0f)}},
      {"itof rounds", OP_ITOF, {Int(16777217)}, {Float(16777216.0f)}},
      {"ftoi truncates toward zero", OP_FTOI, {Float(-2.7f)}, {Int(-2)}},
      {"ftoi positive", OP_FTOI, {Float(2.7f)}, {Int(2)}},
      {"ftoi of NaN", OP_FTOI, {Float(nan)}, {Int(kMin)}},
      {"ftoi beyond the range", OP_FTOI, {Float(3e9f)}, {Int(kMin)}},
      {"ftoi of the lowest value", OP_FTOI, {Float(-2147483648.0f)}, {Int(kMin)}},
  });
}

TEST_F(ArithmeticTest, NumbersBecomeStrings) {
  Values itos = Execute(OP_ITOS, {Int(-42)});
  ASSERT_EQ(itos.size(), 1u);
  EXPECT_EQ(itos[0].type, STRING_TYPE);
  EXPECT_EQ(Text(itos[0].payload), "-42");
  Values ftos = Execute(OP_FTOS, {Float(1.5f)});
  ASSERT_EQ(ftos.size(), 1u);
  // Six decimals, as printf's %f gives.
  EXPECT_EQ(Text(ftos[0].payload), "1.500000");
}

TEST_F(ArithmeticTest, StringsBecomeNumbers) {
  struct TextCase {
    const char* text;
    int32_t integer;
    float real;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // stoi skips blanks and tabs, takes one sign and digits up to the first other character, and
  // saturates at INT32_MAX or INT32_MIN; a 0x prefix or a blank after the sign gives 0. stof also
  // reads a fraction and exponent, ignores an exponent with no digits, overflows to infinity or
  // underflows to 0, and gives 0 for "0x10" and "inf".
  const std::vector<TextCase> cases = {
      {"  42abc", 42, 42.0f},        {"-17", -17, -17.0f},          {"+5", 5, 5.0f},
      {"abc", 0, 0.0f},              {"", 0, 0.0f},                 {"\t 7", 7, 7.0f},
      {"99999999999", kMax, 1e11f},  {"-99999999999", kMin, -1e11f}, {"2.5e2x", 2, 250.0f},
      {"-.5", 0, -0.5f},             {".", 0, 0.0f},                {"1e", 1, 1.0f},
      {"1e50", 1, inf},              {"1e-50", 1, 0.0f},            {"0x10", 0, 0.0f},
      {"inf", 0, 0.0f},              {"- 5", 0, 0.0f},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t handle = vm.arrays.CreateString(c.text);
    EXPECT_EQ(Execute(OP_STOI, {Typed(STRING_TYPE, handle)}), Values{Int(c.integer)});
    EXPECT_EQ(Execute(OP_STOF, {Typed(INT32, handle)}), Values{Float(c.real)}) << "no type test";
  }
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(ArithmeticTest, StringConversionsOfDeadHandlesGiveZero) {
  int32_t numbers = IntArray({1, 2});
  for (uint8_t opcode : {OP_STOI, OP_STOF}) {
    SCOPED_TRACE(static_cast<int>(opcode));
    Values zero = opcode == OP_STOI ? Values{Int(0)} : Values{Float(0.0f)};
    // Handle 0 is out of range and an INT32 array is not a string; each logs its own message and
    // the result is 0 of the instruction's type.
    EXPECT_EQ(Execute(opcode, {Typed(STRING_TYPE, 0)}), zero);
    EXPECT_EQ(Errors(), Strings{OutOfRange(0)});
    EXPECT_EQ(Execute(opcode, {Typed(STRING_TYPE, numbers)}), zero);
    EXPECT_EQ(Errors(), Strings{FormatText("Array %d is not a string", numbers)});
  }
}

}  // namespace
}  // namespace vorlax::test
