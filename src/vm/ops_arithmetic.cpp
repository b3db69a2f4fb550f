// Integer and float arithmetic, comparisons and logic, the random generator
// and the conversions between numbers and strings.
//
// Integer results wrap around in 32 bits: the sums, differences and products
// are taken on unsigned values, so that no operation depends on signed
// overflow. Float results are rounded to single precision.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "messages/messages.h"
#include "platform/clock.h"
#include "text/format.h"
#include "vm/interpreter.h"
#include "vm/ops_string_util.h"
#include "vm/value_rules.h"

namespace vorlax {
namespace {

constexpr uint32_t U(int32_t n) { return static_cast<uint32_t>(n); }
constexpr int32_t S(uint32_t n) { return static_cast<int32_t>(n); }

// Replaces the two top Values by combine(deeper, top). The common case works
// in place; with fewer than two Values the pops report the underflow and the
// result is pushed all the same.
template <typename Combine>
inline void CombineTopTwo(OperandStack& stack, Combine combine) {
  if (stack.depth() >= 2) [[likely]] {
    Value& deeper = stack.Peek(1);
    deeper = combine(deeper, stack.Peek(0));
    stack.Pop();
    return;
  }
  Value top = stack.Pop();
  Value deeper = stack.Pop();
  stack.Push(combine(deeper, top));
}

// --- Integer operations without type tests; the left operand is the deeper.

template <int32_t (*Op)(int32_t, int32_t)>
void ExecuteIntBinary(Interpreter& in) {
  CombineTopTwo(in.stack, [](const Value& i, const Value& j) { return Value{INT32, Op(i.payload, j.payload)}; });
}

int32_t Add(int32_t i, int32_t j) { return S(U(i) + U(j)); }
int32_t Sub(int32_t i, int32_t j) { return S(U(i) - U(j)); }
int32_t Mul(int32_t i, int32_t j) { return S(U(i) * U(j)); }

// A divisor of 0 counts as 1. The quotient is truncated toward zero and the
// remainder takes the dividend's sign; -2147483648 / -1 gives -2147483648
// (the wrapped quotient) and remainder 0 instead of trapping.
int32_t Div(int32_t i, int32_t j) {
  if (j == 0) j = 1;
  if (j == -1) return S(0u - U(i));
  return i / j;
}
int32_t Mod(int32_t i, int32_t j) {
  if (j == 0 || j == -1) return 0;
  return i % j;
}

int32_t And(int32_t i, int32_t j) { return i != 0 && j != 0; }
int32_t Or(int32_t i, int32_t j) { return i != 0 || j != 0; }
int32_t Eq(int32_t i, int32_t j) { return i == j; }
int32_t Neq(int32_t i, int32_t j) { return i != j; }
int32_t Leq(int32_t i, int32_t j) { return i <= j; }
int32_t Geq(int32_t i, int32_t j) { return i >= j; }
int32_t Lt(int32_t i, int32_t j) { return i < j; }
int32_t Gt(int32_t i, int32_t j) { return i > j; }

void ExecuteNotInt(Interpreter& in) { in.stack.PushInt(in.stack.PopPayload() == 0); }

// --- Integer operations whose operands must be integer kinds (whole type
// code at most INT32). A failing operand is reported and the operation goes
// on with the payloads it has.

bool IsIntegerKind(const Value& v) { return v.type <= INT32; }

void RefuseComputation(const Value& v) {
  FatalError("Can't preform computations on %s variables", TypeName(v.type));
}

template <int32_t (*Op)(int32_t)>
void ExecuteIntUnary(Interpreter& in) {
  Value v = in.stack.Pop();
  if (!IsIntegerKind(v)) [[unlikely]]
    RefuseComputation(v);
  in.stack.Push(v.type, Op(v.payload));
}

int32_t Neg(int32_t i) { return S(0u - U(i)); }
// |-2147483648| stays itself.
int32_t Abs(int32_t i) { return i < 0 ? S(0u - U(i)) : i; }
int32_t Bnot(int32_t i) { return ~i; }

// The top operand is tested first; the result has the left operand's type.
template <int32_t (*Op)(int32_t, int32_t)>
void ExecuteIntBits(Interpreter& in) {
  CombineTopTwo(in.stack, [](const Value& i, const Value& j) {
    if (!IsIntegerKind(j)) [[unlikely]]
      RefuseComputation(j);
    else if (!IsIntegerKind(i)) [[unlikely]]
      RefuseComputation(i);
    return Value{i.type, Op(i.payload, j.payload)};
  });
}

int32_t Band(int32_t i, int32_t j) { return i & j; }
int32_t Bor(int32_t i, int32_t j) { return i | j; }
// Shift counts use their low five bits; the right shift keeps the sign.
int32_t Lshf(int32_t i, int32_t j) { return S(U(i) << (j & 31)); }
int32_t Rshf(int32_t i, int32_t j) { return i >> (j & 31); }

template <Value (*Op)(const Value&, const Value&)>
void ExecutePairRule(Interpreter& in) {
  CombineTopTwo(in.stack, [](const Value& deeper, const Value& top) { return Op(deeper, top); });
}

void ExecuteBetweenInt(Interpreter& in) {
  int32_t k = in.stack.PopPayload();
  int32_t j = in.stack.PopPayload();
  int32_t i = in.stack.PopPayload();
  in.stack.PushInt(j <= i && i <= k);
}

// --- Float operations: payloads read as floats whatever their types.

template <float (*Op)(float, float)>
void ExecuteFloatBinary(Interpreter& in) {
  CombineTopTwo(in.stack, [](const Value& f, const Value& g) {
    return FloatValue(Op(PayloadAsFloat(f.payload), PayloadAsFloat(g.payload)));
  });
}

float AddF(float f, float g) { return f + g; }
float SubF(float f, float g) { return f - g; }
float MulF(float f, float g) { return f * g; }
// A divisor of 0.0 (either sign) counts as 1.0.
float DivF(float f, float g) { return g == 0.0f ? f : f / g; }

template <float (*Op)(float)>
void ExecuteFloatUnary(Interpreter& in) {
  in.stack.PushFloat(Op(in.stack.PopFloat()));
}

float NegF(float f) { return -f; }
float AbsF(float f) { return std::fabs(f); }

// Ordered comparisons: any comparison with a NaN is false, so neq is true.
template <bool (*Op)(float, float)>
void ExecuteFloatCompare(Interpreter& in) {
  CombineTopTwo(in.stack, [](const Value& f, const Value& g) {
    return Value{INT32, Op(PayloadAsFloat(f.payload), PayloadAsFloat(g.payload)) ? 1 : 0};
  });
}

bool EqF(float f, float g) { return f == g; }
bool NeqF(float f, float g) { return !(f == g); }
bool LeqF(float f, float g) { return f <= g; }
bool GeqF(float f, float g) { return f >= g; }
bool LtF(float f, float g) { return f < g; }
bool GtF(float f, float g) { return f > g; }

void ExecuteBetweenFloat(Interpreter& in) {
  float h = in.stack.PopFloat();
  float g = in.stack.PopFloat();
  float f = in.stack.PopFloat();
  in.stack.PushFloat(g <= f && f <= h ? 1.0f : 0.0f);
}

// --- Structures: n words of the second structure on top of n of the first.

template <bool kEqual>
void ExecuteStructCompare(Interpreter& in) {
  int32_t n = in.FetchByte();
  OperandStack& stack = in.stack;
  if (stack.depth() < 2 * n) {
    FatalError("Stack underflow");
    stack.Clear();
    stack.PushInt(0);
    return;
  }
  bool equal = true;
  for (int32_t k = 0; k < n && equal; ++k) equal = stack.Peek(k).payload == stack.Peek(n + k).payload;
  for (int32_t k = 0; k < 2 * n; ++k) stack.Pop();
  stack.PushInt(equal == kEqual ? 1 : 0);
}

// --- The random generator.

void ExecuteRandInt(Interpreter& in) {
  Value top = in.stack.Pop();
  Value deeper = in.stack.Pop();
  in.stack.Push(RandomRangeInt(in.vm.random, deeper, top));
}

void ExecuteRandFloat(Interpreter& in) {
  Value g = in.stack.Pop();
  Value f = in.stack.Pop();
  // The bounds are ordered by their bit patterns read as integers.
  int32_t lo_bits = f.payload < g.payload ? f.payload : g.payload;
  int32_t hi_bits = f.payload < g.payload ? g.payload : f.payload;
  double lo = PayloadAsFloat(lo_bits);
  double hi = PayloadAsFloat(hi_bits);
  int32_t r1 = in.vm.random.Next();
  int32_t r2 = in.vm.random.Next();
  double r = static_cast<double>(r2) + static_cast<double>(r1) * 65536.0;
  double result = lo + r * (1.0 / 2147483648.0) * (hi - lo);
  in.stack.Push(f.type, FloatAsPayload(static_cast<float>(result)));
}

void ExecuteRandSetSeed(Interpreter& in) {
  Value v = in.stack.Pop();
  if (!IsIntegerKind(v)) [[unlikely]]
    RefuseComputation(v);
  uint32_t seed = U(v.payload);
  if (seed == 0) seed = static_cast<uint32_t>(WallClockSeconds());
  in.vm.random.set_seed(seed);
}

void ExecuteRandGetSeed(Interpreter& in) { in.stack.PushInt(S(in.vm.random.seed())); }

// --- Conversions.

void ExecuteItof(Interpreter& in) { in.stack.PushFloat(static_cast<float>(in.stack.PopPayload())); }

// Truncation toward zero. NaN and values outside the 32-bit range give
// -2147483648, the value the processor's conversion has always produced
// there, instead of an undefined conversion.
int32_t FloatToInt(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(f);
}

void ExecuteFtoi(Interpreter& in) { in.stack.PushInt(FloatToInt(in.stack.PopFloat())); }

void ExecuteItos(Interpreter& in) { in.stack.PushString(FormatText("%d", in.stack.PopPayload())); }

void ExecuteFtos(Interpreter& in) {
  in.stack.PushString(FormatText("%f", static_cast<double>(in.stack.PopFloat())));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading blanks, an optional sign and decimal digits; 0 when the text does
// not start with a number. Values beyond the 32-bit range saturate.
int32_t ReadInteger(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && IsBlank(text[k])) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  int64_t value = 0;
  for (; k < text.size() && IsDigit(text[k]); ++k) {
    value = value * 10 + (text[k] - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// Leading blanks, an optional sign, digits with an optional decimal point
// and an optional exponent; 0 when the text does not start with a number.
// Only plain decimal notation is read (no hexadecimal, "inf" or "nan"),
// independently of the process's locale.
float ReadFloat(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && IsBlank(text[k])) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  size_t start = k;
  size_t digits = 0;
  while (k < text.size() && IsDigit(text[k])) ++k, ++digits;
  if (k < text.size() && text[k] == '.') {
    ++k;
    while (k < text.size() && IsDigit(text[k])) ++k, ++digits;
  }
  if (digits == 0) return 0.0f;
  size_t end = k;
  if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    size_t e = k + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && IsDigit(text[e])) {
      while (e < text.size() && IsDigit(text[e])) ++e;
      end = e;
    }
  }
  std::string number(text.substr(start, end - start));
  double value = 0.0;
  const char* first = number.data();
  const char* last = first + number.size();
  std::from_chars_result parsed = std::from_chars(first, last, value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: which one shows in the exponent.
    size_t e = number.find_first_of("eE");
    bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  // Beyond the float range the conversion gives an infinity (IEEE rounding).
  float result = static_cast<float>(value);
  return negative ? -result : result;
}

void ExecuteStoi(Interpreter& in) {
  int32_t handle = in.stack.PopPayload();
  in.stack.PushInt(ReadInteger(StringHandleChars(in.vm.arrays, handle)));
}

void ExecuteStof(Interpreter& in) {
  int32_t handle = in.stack.PopPayload();
  in.stack.PushFloat(ReadFloat(StringHandleChars(in.vm.arrays, handle)));
}

}  // namespace

void RegisterArithmeticOps(Interpreter& in) {
  in.SetOpcode(OP_ADD_INT, ExecuteIntBinary<Add>);
  in.SetOpcode(OP_SUB_INT, ExecuteIntBinary<Sub>);
  in.SetOpcode(OP_MUL_INT, ExecuteIntBinary<Mul>);
  in.SetOpcode(OP_DIV_INT, ExecuteIntBinary<Div>);
  in.SetOpcode(OP_MOD, ExecuteIntBinary<Mod>);
  in.SetOpcode(OP_NEG_INT, ExecuteIntUnary<Neg>);
  in.SetOpcode(OP_ABS_INT, ExecuteIntUnary<Abs>);
  in.SetOpcode(OP_BNOT, ExecuteIntUnary<Bnot>);
  in.SetOpcode(OP_BAND, ExecuteIntBits<Band>);
  in.SetOpcode(OP_BOR, ExecuteIntBits<Bor>);
  in.SetOpcode(OP_LSHF_INT, ExecuteIntBits<Lshf>);
  in.SetOpcode(OP_RSHF_INT, ExecuteIntBits<Rshf>);
  in.SetOpcode(OP_MIN_INT, ExecutePairRule<MinInt>);
  in.SetOpcode(OP_MAX_INT, ExecutePairRule<MaxInt>);
  in.SetOpcode(OP_NOT_INT, ExecuteNotInt);
  in.SetOpcode(OP_AND, ExecuteIntBinary<And>);
  in.SetOpcode(OP_OR, ExecuteIntBinary<Or>);
  in.SetOpcode(OP_EQ_INT, ExecuteIntBinary<Eq>);
  in.SetOpcode(OP_NEQ_INT, ExecuteIntBinary<Neq>);
  in.SetOpcode(OP_LEQ_INT, ExecuteIntBinary<Leq>);
  in.SetOpcode(OP_GEQ_INT, ExecuteIntBinary<Geq>);
  in.SetOpcode(OP_LT_INT, ExecuteIntBinary<Lt>);
  in.SetOpcode(OP_GT_INT, ExecuteIntBinary<Gt>);
  in.SetOpcode(OP_BETWEEN_INT, ExecuteBetweenInt);

  in.SetOpcode(OP_ADD_FLOAT, ExecuteFloatBinary<AddF>);
  in.SetOpcode(OP_SUB_FLOAT, ExecuteFloatBinary<SubF>);
  in.SetOpcode(OP_MUL_FLOAT, ExecuteFloatBinary<MulF>);
  in.SetOpcode(OP_DIV_FLOAT, ExecuteFloatBinary<DivF>);
  in.SetOpcode(OP_NEG_FLOAT, ExecuteFloatUnary<NegF>);
  in.SetOpcode(OP_ABS_FLOAT, ExecuteFloatUnary<AbsF>);
  in.SetOpcode(OP_MIN_FLOAT, ExecutePairRule<MinFloat>);
  in.SetOpcode(OP_MAX2_FLOAT, ExecutePairRule<MaxFloat>);
  in.SetOpcode(OP_EQ_FLOAT, ExecuteFloatCompare<EqF>);
  in.SetOpcode(OP_NEQ_FLOAT, ExecuteFloatCompare<NeqF>);
  in.SetOpcode(OP_LEQ_FLOAT, ExecuteFloatCompare<LeqF>);
  in.SetOpcode(OP_GEQ_FLOAT, ExecuteFloatCompare<GeqF>);
  in.SetOpcode(OP_LT_FLOAT, ExecuteFloatCompare<LtF>);
  in.SetOpcode(OP_GT_FLOAT, ExecuteFloatCompare<GtF>);
  in.SetOpcode(OP_BETWEEN_FLOAT, ExecuteBetweenFloat);

  in.SetOpcode(OP_EQ_STRUCT, ExecuteStructCompare<true>);
  in.SetOpcode(OP_NEQ_STRUCT, ExecuteStructCompare<false>);

  in.SetOpcode(OP_RAND_INT, ExecuteRandInt);
  in.SetOpcode(OP_RAND_FLOAT, ExecuteRandFloat);
  in.SetOpcode(OP_RAND_SET_SEED, ExecuteRandSetSeed);
  in.SetOpcode(OP_RAND_GET_SEED, ExecuteRandGetSeed);

  in.SetOpcode(OP_ITOF, ExecuteItof);
  in.SetOpcode(OP_FTOI, ExecuteFtoi);
  in.SetOpcode(OP_ITOS, ExecuteItos);
  in.SetOpcode(OP_FTOS, ExecuteFtos);
  in.SetOpcode(OP_STOI, ExecuteStoi);
  in.SetOpcode(OP_STOF, ExecuteStof);
}

}  // namespace vorlax
