// The scripts' INIPrefs documents, known to scripts by handle: the slot
// index plus 1. A new document takes the first empty slot; deleting one
// empties its slot for reuse.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "prefs/prefs_document.h"

namespace vorlax {

enum class PrefsHandleCheck {
  kValid,
  kUnknown,  // outside 1..slot count
  kEmpty,    // a deleted document's slot
};

class PrefsTable {
 public:
  PrefsTable() = default;
  PrefsTable(const PrefsTable&) = delete;
  PrefsTable& operator=(const PrefsTable&) = delete;

  // A new document (no root yet) and its handle.
  int32_t Create();
  PrefsHandleCheck Check(int32_t handle) const;
  // The document of a valid handle, else null.
  PrefsDocument* Find(int32_t handle) const;
  // Closes the document (writing it back if modified) and empties its slot;
  // false when the handle names no document.
  bool Delete(int32_t handle);
  // Every document, as at shutdown.
  void DeleteAll();
  size_t slot_count() const { return slots_.size(); }

 private:
  std::vector<std::unique_ptr<PrefsDocument>> slots_;
};

}  // namespace vorlax
