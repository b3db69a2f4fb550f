// Object handles, creation, member access, locking and deletion.
#include "vm/object_store.h"

#include "messages/messages.h"
#include "vm/class_table.h"
#include "vm/collector.h"
#include "vm/method_runner.h"
#include "vm/vm_state.h"

namespace vorlax {

namespace {

constexpr int kRingSize = 255;

}  // namespace

ObjectStore::ObjectStore(VmState& vm, int32_t highest_handle)
    : vm_(vm), table_("Objects", kRingSize, kObjectHandleBase, highest_handle) {}

ObjectStore::~ObjectStore() {
  for (int32_t slot = 1; slot < table_.slot_count(); ++slot) pool_.Give(table_.AtSlot(slot));
}

void ObjectStore::FreeRecord(ObjectRecord* record) { pool_.Give(record); }

int32_t ObjectStore::CreateObject(int32_t class_handle) {
  ClassRecord* cls = vm_.classes.Lookup(class_handle);
  if (!cls) return 0;
  ObjectRecord* object = pool_.Take();
  ++vm_.allocation_counter;
  object->class_name = &cls->name;
  object->class_handle = class_handle;
  object->mark = mark_new_records;
  const int32_t count = cls->MemberCount();
  object->member_count = count;
  if (count >= ObjectRecord::kInlineMembers) object->member_block = std::make_unique<Value[]>(static_cast<size_t>(count) + 1);
  Value* members = object->members();
  for (int32_t m = 1; m <= count; ++m) {
    const Value& initial = cls->members[static_cast<size_t>(m)];
    if (!IsLegalVariableType(initial.type)) FatalError("Illegal variable type");
    members[m] = initial;
  }
  int32_t handle = table_.Allocate(object);
  if (handle == 0) {
    FatalError("Out of Object handles (%d..%d)", table_.base(), table_.highest_handle());
    FreeRecord(object);
    return 0;
  }
  object->handle = handle;
  return handle;
}

int32_t ObjectStore::NewObject(int32_t class_handle) {
  int32_t handle = CreateObject(class_handle);
  if (handle == 0) return 0;
  const ClassRecord* cls = vm_.classes.Find(class_handle);
  int32_t constructor = cls ? vm_.classes.FindMethodRef(*cls, kConstructorName) : 0;
  if (constructor != 0) vm_.classes.CallMethod(class_handle, constructor, handle, kModeCall, false, false);
  return handle;
}

ObjectRecord* ObjectStore::LookupObject(int32_t handle) {
  if (ObjectRecord* object = table_.Find(handle)) return object;
  if (!table_.InRange(handle))
    FatalError("Object handle %d out of range (%d..%d)", handle, table_.base(), table_.highest_handle());
  else
    FatalError("Object handle %d was deleted", handle);
  return nullptr;
}

void ObjectStore::DeleteObject(int32_t handle, bool run_destructor) {
  if (handle == 0) return;
  ObjectRecord* object = table_.Find(handle);
  if (!object) {
    // Destructors run by the collector may delete objects its sweep meets later.
    if (vm_.debug_mode && !vm_.collector.running()) FatalError("Object %d already deleted", handle);
    return;
  }
  // A destructor or stop handler that deletes its own object again must not
  // run the destructor twice or free the record under the running code.
  if (object->being_deleted) return;
  object->being_deleted = true;

  int32_t destructor_thread = 0;
  if (run_destructor && vm_.runner) {
    const ClassRecord* cls = vm_.classes.Find(object->class_handle);
    int32_t destructor = cls ? vm_.classes.FindMethodRef(*cls, kDestructorName) : 0;
    if (destructor != 0) {
      if (vm_.runner->MethodRunning())
        vm_.classes.CallMethod(object->class_handle, destructor, handle, kModeCall, false, false);
      else
        vm_.classes.StartMethodOf(handle, kDestructorName, &destructor_thread);
    }
  }
  // The destructor's own thread, if it yielded, goes on: it was started by
  // this deletion to run to its end.
  if (vm_.runner) vm_.runner->KillThreadsOf(handle, 0, destructor_thread);

  // The record stayed in its slot throughout (deletions of it were refused).
  object = table_.Find(handle);
  if (!object) return;
  table_.Free(handle);
  FreeRecord(object);
}

Value* ObjectStore::MemberSlot(ObjectRecord& object, int32_t entry_index, int32_t words) {
  ClassRecord* cls = vm_.classes.Lookup(object.class_handle);
  if (!cls) return nullptr;
  const int32_t index = entry_index & 0xFFFF;
  const int32_t count = cls->RefCount();
  if (index > count) {
    FatalError("Member ref %d out of range (%d..%d)\n", index, 0, count);
    return nullptr;
  }
  const RefEntry* ref = index == 0 ? nullptr : &cls->refs[static_cast<size_t>(index)];
  if (!ref || ref->type != REF_MEMBER) {
    FatalError("Member ref %d does not contains a valid Member\n", index);
    return nullptr;
  }
  if (ref->flags & VAR_STATIC) {
    FatalError("Member access to static variable @%d", index);
    return nullptr;
  }
  // A structure move reaches words - 1 members past the slot: all of them
  // must lie in the block.
  const int32_t slot = ref->dataI;
  const int64_t last = static_cast<int64_t>(slot) + (words < 1 ? 1 : words) - 1;
  if (slot < 0 || last > object.member_count) {
    FatalError("Member index %d out of range (%d..%d)\n", slot, 1, object.member_count);
    return nullptr;
  }
  return &object.members()[slot];
}

int32_t ObjectStore::LockObject(int32_t handle, bool lock) {
  ObjectRecord* object = table_.Find(handle);
  if (!object) return 0;
  if (lock) {
    ++object->lock_count;
  } else if (object->lock_count == 0) {
    FatalError("Object %d unlocked too many times", handle);
  } else {
    --object->lock_count;
  }
  return 1;
}

}  // namespace vorlax
