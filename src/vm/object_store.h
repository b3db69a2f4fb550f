// Script objects: the object handle table, creation from a class's member
// defaults, member access through member references, locking, and deletion
// with the "_delete_()V" destructor.
//
// Every check reports through FatalError; when that returns (debug mode
// without a front-end) the operation completes with 0 or does nothing.
#pragma once
#include <cstdint>

#include "vm/handle_table.h"
#include "vm/object_record.h"
#include "vm/object_pool.h"
#include "vm/value.h"

namespace vorlax {

class VmState;

class ObjectStore {
 public:
  // The highest handle is 3999999; a lower one lets tests reach the end.
  explicit ObjectStore(VmState& vm, int32_t highest_handle = kObjectHandleLimit);
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  HandleTable<ObjectRecord>& table() { return table_; }
  const HandleTable<ObjectRecord>& table() const { return table_; }
  const RecordPool<ObjectRecord>& pool() const { return pool_; }
  int32_t live_count() const { return table_.live_count(); }

  // Set by the collector while it sweeps: objects created by destructors
  // are born marked, so that the sweep under way leaves them alone.
  bool mark_new_records = false;

  // A new object with the class's member defaults, or 0. No constructor runs.
  int32_t CreateObject(int32_t class_handle);
  // CreateObject, then "_new_()V" as a nested call when the class itself
  // defines it.
  int32_t NewObject(int32_t class_handle);

  // Raises "Object handle %d out of range (%d..%d)" or "... was deleted".
  ObjectRecord* LookupObject(int32_t handle);
  // Without messages.
  ObjectRecord* FindObject(int32_t handle) const { return table_.Find(handle); }
  bool IsLiveObject(int32_t handle) const { return table_.Find(handle) != nullptr; }

  // Runs the destructor when asked, ends the object's threads and frees it.
  // 0 does nothing.
  void DeleteObject(int32_t handle, bool run_destructor);

  // The member that entry `entry_index` of the object's own class names,
  // followed by words - 1 further Values for a structure move; null after a
  // failed check. The whole run must lie inside the member block.
  Value* MemberSlot(ObjectRecord& object, int32_t entry_index, int32_t words = 1);

  // Adds or removes one lock; 0 for a handle that names no object, else 1.
  int32_t LockObject(int32_t handle, bool lock);

 private:
  void FreeRecord(ObjectRecord* record);

  VmState& vm_;
  RecordPool<ObjectRecord> pool_{kObjectPoolChunk};
  HandleTable<ObjectRecord> table_;
};

}  // namespace vorlax
