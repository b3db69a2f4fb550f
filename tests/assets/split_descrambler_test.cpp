#include "assets/split_descrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorlax {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 99;
  for (uint8_t& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// Every size around the split threshold and the 64-byte cut, mapped by the
// two threads together, must equal the one-thread mapping byte for byte;
// the worker is reused from payload to payload.
TEST(SplitDescramblerTest, SplitMappingEqualsTheWholeMapping) {
  const SubstitutionTable table = MakeSubstitutionTable("game");
  SplitDescrambler descrambler;
  const size_t threshold = SplitDescrambler::kSplitFrom;
  for (size_t size : {size_t{0}, size_t{1}, threshold - 1, threshold, threshold + 1, threshold + 63,
                      size_t{3} * threshold + 37, size_t{4} << 20}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> scrambled = Pattern(size);
    std::vector<uint8_t> expected = scrambled;
    Descramble(table, expected.data(), expected.size());
    std::vector<uint8_t> out(size + 1, 0xEE);  // one guard byte past the end
    descrambler.Run(&table, scrambled.data(), out.data(), size);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    EXPECT_EQ(out[size], 0xEE) << "nothing written past the payload";
  }
}

TEST(SplitDescramblerTest, WithoutATableTheBytesAreCopied) {
  SplitDescrambler descrambler;
  const std::vector<uint8_t> bytes = Pattern(size_t{2} << 20);
  std::vector<uint8_t> out(bytes.size());
  descrambler.Run(nullptr, bytes.data(), out.data(), bytes.size());
  EXPECT_EQ(out, bytes);
}

}  // namespace
}  // namespace vorlax
