/*
 * Keeps each document in a vector of owning slots and hands out slot index plus 1 as its handle,
 * so 0 and negative numbers never name a document. Find and Delete both go through Check first,
 * and slots are never removed, only emptied, so a handle keeps its slot for the life of the table.
 */
#include "prefs/prefs_table.h"

#include <limits>

namespace vorlax {

int32_t PrefsTable::Create() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = std::make_unique<PrefsDocument>();
      // With slots A, empty, C, the new document goes to index 1 and gets handle 2.
      return static_cast<int32_t>(i) + 1;
    }
  }
  // Handles are 32-bit: a table that full gives no new document.
  if (slots_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  slots_.push_back(std::make_unique<PrefsDocument>());
  return static_cast<int32_t>(slots_.size());
}

PrefsHandleCheck PrefsTable::Check(int32_t handle) const {
  if (handle < 1 || static_cast<size_t>(handle) > slots_.size()) return PrefsHandleCheck::kUnknown;
  return slots_[static_cast<size_t>(handle) - 1] ? PrefsHandleCheck::kValid : PrefsHandleCheck::kEmpty;
}

PrefsDocument* PrefsTable::Find(int32_t handle) const {
  if (Check(handle) != PrefsHandleCheck::kValid) return nullptr;
  return slots_[static_cast<size_t>(handle) - 1].get();
}

bool PrefsTable::Delete(int32_t handle) {
  if (Check(handle) != PrefsHandleCheck::kValid) return false;
  std::unique_ptr<PrefsDocument>& slot = slots_[static_cast<size_t>(handle) - 1];
  // Close runs while the document still exists, so any writing back happens before the slot
  // destroys it.
  slot->Close();
  slot.reset();
  return true;
}

void PrefsTable::DeleteAll() {
  for (size_t i = 0; i < slots_.size(); ++i) Delete(static_cast<int32_t>(i) + 1);
}

}  // namespace vorlax
