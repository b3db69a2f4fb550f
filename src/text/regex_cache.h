// The compiled patterns the scripts used last, so that a pattern tested every
// frame is compiled once. One owner object: the virtual machine holds one.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/regex.h"

namespace vorlax {

class RegexCache {
 public:
  static constexpr int kSlotCount = 10;

  // 1 when the whole subject matches the pattern, else 0 (also for a pattern
  // that does not compile). Both texts end at their first NUL.
  int MatchPattern(std::string_view subject, std::string_view pattern);
  // The text group `number` captured in the most recent MatchPattern, at most
  // 1023 characters; none for a number out of range or when that pattern
  // did not compile.
  std::optional<std::string> GroupText(int number) const;
  // Frees every cached pattern.
  void FreePatternCache();

  // For inspection: the pattern a slot holds (null when empty), its use
  // stamp, and the slot used last.
  const CompiledPattern* SlotPattern(int slot) const { return slots_[static_cast<size_t>(slot)].pattern.get(); }
  uint32_t SlotStamp(int slot) const { return slots_[static_cast<size_t>(slot)].stamp; }
  int LastSlot() const { return last_slot_; }

 private:
  struct Slot {
    std::unique_ptr<CompiledPattern> pattern;
    uint32_t stamp = 0;
  };

  int FindOrCompile(std::string_view pattern);

  std::array<Slot, kSlotCount> slots_;
  uint32_t use_counter_ = 0;
  int last_slot_ = 0;
};

}  // namespace vorlax
