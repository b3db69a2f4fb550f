// The integer geometry's arithmetic: 64-bit, wrapping instead of
// overflowing. The rules multiply products of coordinates by coordinate
// differences, which 32 bits hold only for coordinates up to about 1300;
// 64 bits hold them exactly well past +-46000, and for coordinates beyond
// any sense wrapping keeps the result a plain value, never undefined
// behaviour.
#pragma once
#include <cstdint>

namespace vorlax::wide {

inline int64_t Add(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t Sub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
inline int64_t Mul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
inline int64_t Neg(int64_t a) { return Sub(0, a); }
inline int64_t Abs(int64_t a) { return a < 0 ? Neg(a) : a; }
// Truncating division; the divisor must not be 0.
inline int64_t Div(int64_t a, int64_t b) { return b == -1 ? Neg(a) : a / b; }
// Back to 32 bits, modulo 2^32.
inline int32_t Narrow(int64_t a) { return static_cast<int32_t>(a); }

}  // namespace vorlax::wide
