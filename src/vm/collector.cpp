// Mark and sweep. Marking is iterative: objects and arrays reached are queued
// and their contents visited later, so long chains cannot exhaust the
// machine's own stack.
#include "vm/collector.h"

#include "messages/messages.h"
#include "text/format.h"
#include "vm/class_table.h"
#include "vm/method_runner.h"
#include "vm/object_store.h"
#include "vm/vm_state.h"

namespace vorlax {

namespace {

const char kDashes[] = "-------------------------------------------------\n";

}  // namespace

Collector::Collector(VmState& vm) : vm_(vm) {}

bool Collector::IsValidClass(int32_t handle) const { return vm_.classes.IsClassHandle(handle); }

bool Collector::IsLiveObject(int32_t handle) const { return vm_.object_store.IsLiveObject(handle); }

std::string Collector::ObjectClassName(int32_t handle) const {
  const ObjectRecord* object = vm_.object_store.FindObject(handle);
  return object ? object->ClassName() : std::string();
}

void Collector::MarkObject(VmState& vm, int32_t handle, const char* place) {
  ObjectRecord* object = vm.object_store.FindObject(handle);
  if (!object) {
    if (vm.collector_log) LogPlain("Deleted Object %d found %s\n", handle, place);
    return;
  }
  if (object->mark) return;
  object->mark = true;
  marked_objects_.push_back(handle);
}

// --- Schedule ----------------------------------------------------------------

void Collector::CollectIfDue() {
  ++frame_counter_;
  bool due = false;
  if (setting_ == kCollectByAllocations)
    due = vm_.allocation_counter > kAllocationsPerCollection;
  else if (setting_ > 0)
    due = frame_counter_ > setting_;
  if (!due) return;
  CollectGarbage();
  frame_counter_ = 0;
}

void Collector::SetCollectorSetting(int32_t setting) {
  if (setting == kCollectNow)
    CollectGarbage();
  else
    setting_ = setting;
}

// --- Collection --------------------------------------------------------------

void Collector::CollectGarbage() {
  if (running_) return;
  running_ = true;
  ++collections_;
  if (vm_.debug_mode && setting_ == kCollectByAllocations)
    LogColoured(kColourWarning, "Garbage Collecting %d items\n", static_cast<int>(vm_.allocation_counter));
  if (vm_.collector_log) {
    LogPlain("%s", kDashes);
    LogPlain("Start Garbage collecting\n");
    LogPlain("%s", kDashes);
  }
  ClearMarks();
  MarkRoots();
  TraceReachable();
  // Destructors run during the sweep and may create objects and arrays:
  // those are born marked so that this sweep leaves them alone.
  SetMarkNewRecords(true);
  SweepObjects();
  SweepArrays();
  SetMarkNewRecords(false);
  if (vm_.collector_log) {
    LogPlain("%s", kDashes);
    LogPlain("Done Garbage collecting\n");
    LogPlain("%s", kDashes);
  }
  vm_.allocation_counter = 0;
  running_ = false;
}

void Collector::MarkRoots() {
  // 1. Locked objects: their members. The object itself stays because it is
  //    locked, but it is marked too so that its members are visited once.
  const auto& objects = vm_.object_store.table();
  for (int32_t slot = 1; slot < objects.slot_count(); ++slot) {
    ObjectRecord* object = objects.AtSlot(slot);
    if (object && object->lock_count > 0 && !object->mark) {
      object->mark = true;
      MarkMembers(*object);
    }
  }
  // 2. Locked arrays: their elements.
  const auto& arrays = vm_.arrays.table();
  for (int32_t slot = 1; slot < arrays.slot_count(); ++slot) {
    ArrayRecord* array = arrays.AtSlot(slot);
    if (array && array->lock_count > 0) vm_.MarkValue(Value{ARRAY_FLAG, array->handle}, "locked arrays");
  }
  // 3. The statics of every class.
  vm_.classes.MarkClassStatics();
  // 4. The frames of every script thread that is not dead.
  if (vm_.frame_roots) vm_.frame_roots->MarkFrames(vm_);
  // 5. The operand stack.
  vm_.stack.MarkStack(vm_);
}

void Collector::MarkMembers(const ObjectRecord& object) {
  const Value* members = object.members();
  for (int32_t m = 1; m <= object.member_count; ++m) {
    if (members[m].payload == 0) continue;
    if (vm_.debug_mode) {
      std::string place = FormatText("in object %d member %d", object.handle, m);
      vm_.MarkValue(members[m], place.c_str());
    } else {
      vm_.MarkValue(members[m], "objects");
    }
  }
}

void Collector::TraceReachable() {
  do {
    while (!marked_objects_.empty()) {
      int32_t handle = marked_objects_.back();
      marked_objects_.pop_back();
      if (const ObjectRecord* object = vm_.object_store.FindObject(handle)) MarkMembers(*object);
    }
    vm_.TraceMarkedArrays();
  } while (!marked_objects_.empty());
}

void Collector::ClearMarks() {
  const auto& objects = vm_.object_store.table();
  for (int32_t slot = 1; slot < objects.slot_count(); ++slot)
    if (ObjectRecord* object = objects.AtSlot(slot)) object->mark = false;
  vm_.ClearArrayMarks();
  marked_objects_.clear();
}

void Collector::SweepObjects() {
  // The table may grow while destructors run; new objects are marked.
  const auto& objects = vm_.object_store.table();
  for (int32_t slot = 1; slot < objects.slot_count(); ++slot) {
    ObjectRecord* object = objects.AtSlot(slot);
    if (!object || object->mark || object->lock_count > 0) continue;
    int32_t handle = object->handle;
    if (vm_.collector_log) LogPlain("Deleting Object %d\n", handle);
    vm_.object_store.DeleteObject(handle, true);
  }
}

void Collector::SweepArrays() {
  auto& arrays = vm_.arrays.table();
  for (int32_t slot = 1; slot < arrays.slot_count(); ++slot) {
    ArrayRecord* array = arrays.AtSlot(slot);
    if (!array || array->mark || array->lock_count > 0) continue;
    int32_t handle = array->handle;
    if (vm_.collector_log) LogPlain("Deleting Array %d\n", handle);
    // A string constant nobody refers to any more goes like any array; the
    // const mark only guards it against scripts.
    array->is_const = false;
    vm_.arrays.DeleteArray(handle);
  }
}

void Collector::SetMarkNewRecords(bool marked) {
  vm_.object_store.mark_new_records = marked;
  vm_.arrays.mark_new_records = marked;
}

}  // namespace vorlax
