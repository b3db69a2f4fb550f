// A set of byte values, for the delimiter and trim sets of the string
// calls: membership is one table look-up, so scanning a long string against
// a long set stays linear.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace vorlax::scriptlib {

class ByteSet {
 public:
  explicit ByteSet(std::string_view members) {
    for (char c : members) bits_[static_cast<uint8_t>(c)] = true;
  }
  bool Has(uint8_t c) const { return bits_[c]; }

 private:
  std::array<bool, 256> bits_{};
};

}  // namespace vorlax::scriptlib
