// The queue of typed engine keys: up to 1001 one-byte codes, taken newest
// first (last in, first out); codes beyond that are dropped.
#pragma once
#include <array>
#include <cstdint>

namespace vorlax {

class KeyQueue {
 public:
  static constexpr int32_t kCapacity = 1001;

  void Push(int32_t code) {
    if (top_ >= kCapacity - 1) return;
    codes_[++top_] = static_cast<uint8_t>(code);
  }
  // 0 when empty.
  int32_t Pop() { return top_ < 0 ? 0 : codes_[top_--]; }
  void Clear() { top_ = -1; }
  int32_t size() const { return top_ + 1; }

 private:
  std::array<uint8_t, kCapacity> codes_{};
  int32_t top_ = -1;
};

}  // namespace vorlax
