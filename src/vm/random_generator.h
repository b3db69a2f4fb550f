// The script machine's one random generator: a linear congruential step with
// a 15-bit output, shared by the random instructions, random array elements
// and the mathematics library.
#pragma once
#include <cstdint>

namespace vorlax {

class RandomGenerator {
 public:
  // The engine seeds it with the calendar time in seconds when it starts.
  explicit RandomGenerator(uint32_t seed = 1) : seed_(seed) {}

  uint32_t seed() const { return seed_; }
  void set_seed(uint32_t seed) { seed_ = seed; }

  // One step; returns 0..32767.
  int32_t Next() {
    seed_ = seed_ * 214013u + 2531011u;
    return static_cast<int32_t>((seed_ >> 16) & 0x7FFF);
  }

  // A random integer between a and b inclusive, in either order. The span is
  // taken in 64 bits: a 32-bit span wraps to 0 or goes negative when the
  // bounds are far apart.
  int32_t Range(int32_t a, int32_t b);

 private:
  uint32_t seed_;
};

}  // namespace vorlax
