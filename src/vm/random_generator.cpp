/*
 * Scales one 15-bit generator step into an inclusive range, swapping reversed bounds and reducing
 * modulo the span.
 */
#include "vm/random_generator.h"

namespace vorlax {

int32_t RandomGenerator::Range(int32_t a, int32_t b) {
  if (b < a) {
    int32_t swap = a;
    a = b;
    b = swap;
  }
  int64_t span = static_cast<int64_t>(b) - a + 1;
  int64_t output = Next();
  return static_cast<int32_t>(a + output % span);
}

}  // namespace vorlax
