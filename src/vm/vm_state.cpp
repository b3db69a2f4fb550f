/*
 * Builds the machine's state and carries out the array half of collector marking. MarkValue passes
 * object references to the installed object directory; for an array reference it sets the array's
 * mark and pushes the handle onto a work list. TraceMarkedArrays pops handles and has
 * MarkArrayElements mark each element, which can push further arrays, until the list is empty. A
 * marked array is never queued again, so ClearArrayMarks has to run before the roots of a new
 * collection are marked.
 */
#include "vm/vm_state.h"

#include "messages/messages.h"
#include "text/format.h"

namespace vorlax {

// Members are initialised in declaration order, so allocation_counter exists before arrays and
// arrays exists before stack. classes, object_store and collector receive a state that is still
// being built.
VmState::VmState(uint32_t random_seed)
    : arrays(allocation_counter),
      stack(arrays),
      random(random_seed),
      classes(*this),
      object_store(*this),
      collector(*this) {
  // The collector is the default object directory, and a test may swap in another.
  objects = &collector;
}

void VmState::MarkValue(const Value& value, const char* place) {
  // A zero payload is no reference at all, whatever the value's type.
  if (value.payload == 0) return;
  if (value.type == OBJECT) {
    // With no directory installed, an object reference can only be reported in the log.
    if (objects)
      objects->MarkObject(*this, value.payload, place);
    else if (collector_log)
      LogPlain("Deleted Object %d found %s\n", value.payload, place);
    return;
  }
  // Only object and array types can reach anything, so every other type stops here.
  if (!(value.type & ARRAY_FLAG)) return;
  ArrayRecord* array = arrays.FindArray(value.payload);
  if (!array) {
    if (collector_log) LogPlain("Deleted Array %d found %s\n", value.payload, place);
    return;
  }
  // Stopping on an existing mark ends cycles and shared references, so each array is queued at
  // most once per collection.
  if (array->mark) return;
  array->mark = true;
  // The handle is queued rather than scanned here, so that a long chain of arrays cannot deepen
  // the native call stack.
  marked_arrays_.push_back(value.payload);
}

void VmState::TraceMarkedArrays() {
  while (!marked_arrays_.empty()) {
    int32_t handle = marked_arrays_.back();
    marked_arrays_.pop_back();
    // An array that has disappeared since it was queued is skipped.
    if (const ArrayRecord* array = arrays.FindArray(handle)) MarkArrayElements(*array);
  }
}

void VmState::ClearArrayMarks() {
  const auto& table = arrays.table();
  // The walk starts at slot 1, so slot 0 is never visited.
  for (int32_t slot = 1; slot < table.slot_count(); ++slot)
    if (ArrayRecord* array = table.AtSlot(slot)) array->mark = false;
}

void VmState::MarkArrayElements(const ArrayRecord& array) {
  ValueType type = array.element_type;
  bool structures = !(type & ARRAY_FLAG) && BaseCode(type) == STRUCT;
  // Only struct, object and array element types can hold references, so arrays of other element
  // types are not scanned.
  if (!structures && type != OBJECT && !(type & ARRAY_FLAG)) return;
  // The place text is only ever printed by the collector's log.
  std::string place = collector_log ? FormatText("looking in Array %d", array.handle) : std::string();
  // Two-dimensional arrays are scanned from the start over rows times count elements, and other
  // arrays skip front_slack elements. For example, front_slack 2, count 3 and element_size 8 give
  // per 2, so k runs from 4 to 9, which is the six words of elements 2 to 4.
  int64_t first = array.dimensions == 2 ? 0 : array.front_slack;
  int64_t count = array.dimensions == 2 ? array.rows() * array.count() : array.count();
  int64_t per = array.element_size / 4;
  // The scan also stops at the end of data, in case the computed range reaches past the stored
  // words.
  for (int64_t k = first * per; k < (first + count) * per && k < static_cast<int64_t>(array.data.size()); ++k) {
    int32_t word = array.data[static_cast<size_t>(k)];
    // A zero word holds no reference.
    if (word == 0) continue;
    if (structures) {
      // Structure words carry no types: only live handles count. Both
      // shapes are searched, or a two-dimensional structure array would
      // not keep the objects it holds alive.
      if (arrays.IsLiveArray(word))
        MarkValue(Value{ARRAY_FLAG, word}, place.c_str());
      else if (objects && objects->IsLiveObject(word))
        MarkValue(Value{OBJECT, word}, place.c_str());
    } else {
      // Typed elements are marked with the array's element type, which can lead back into
      // MarkValue's queue.
      MarkValue(Value{type, word}, place.c_str());
    }
  }
}

}  // namespace vorlax
