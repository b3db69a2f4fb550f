// Little-endian numbers appended to a byte list, for tests that build file
// contents by hand.
#pragma once
#include <cstdint>
#include <vector>

namespace vorlax::testing {

inline void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace vorlax::testing
