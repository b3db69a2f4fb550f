#include "text/regex_cache.h"

namespace vorlax {

int RegexCache::FindOrCompile(std::string_view pattern) {
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& slot = slots_[static_cast<size_t>(i)];
    if (slot.pattern && slot.pattern->text() == pattern) {
      slot.stamp = use_counter_++;
      last_slot_ = i;
      return i;
    }
  }
  // The first empty slot, else the least recently used one (the first of
  // equal stamps).
  int chosen = -1;
  for (int i = 0; i < kSlotCount && chosen < 0; ++i) {
    if (!slots_[static_cast<size_t>(i)].pattern) chosen = i;
  }
  if (chosen < 0) {
    chosen = 0;
    for (int i = 1; i < kSlotCount; ++i) {
      if (slots_[static_cast<size_t>(i)].stamp < slots_[static_cast<size_t>(chosen)].stamp) chosen = i;
    }
  }
  Slot& slot = slots_[static_cast<size_t>(chosen)];
  slot.pattern.reset();
  // An invalid pattern leaves its slot empty; its error text is not shown
  // anywhere, the match simply fails.
  slot.pattern = CompilePattern(pattern, nullptr);
  slot.stamp = use_counter_++;
  last_slot_ = chosen;
  return chosen;
}

int RegexCache::MatchPattern(std::string_view subject, std::string_view pattern) {
  size_t nul = pattern.find('\0');
  if (nul != std::string_view::npos) pattern = pattern.substr(0, nul);
  CompiledPattern* compiled = slots_[static_cast<size_t>(FindOrCompile(pattern))].pattern.get();
  if (!compiled) return 0;
  return compiled->Match(subject) ? 1 : 0;
}

std::optional<std::string> RegexCache::GroupText(int number) const {
  const CompiledPattern* pattern = slots_[static_cast<size_t>(last_slot_)].pattern.get();
  if (!pattern || number < 0 || number >= pattern->group_count()) return std::nullopt;
  const std::string& text = pattern->groups()[static_cast<size_t>(number)].text;
  return text.substr(0, kRegexMaxGroupText);
}

void RegexCache::FreePatternCache() {
  for (Slot& slot : slots_) {
    slot.pattern.reset();
    slot.stamp = 0;
  }
}

}  // namespace vorlax
