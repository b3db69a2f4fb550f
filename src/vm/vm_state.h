// The script machine's state: one object that owns everything the machine
// keeps between instructions, so that tests and the engine create it fresh.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vm/array_store.h"
#include "vm/operand_stack.h"
#include "vm/random_generator.h"
#include "vm/value.h"

namespace vorlax {

class VmState;

// The object and class tables as the value layer sees them: descriptions
// name an object's class, the collector follows object references, and bare
// payloads are classified by handle. Implemented by the object layer.
class ObjectDirectory {
 public:
  virtual ~ObjectDirectory() = default;
  // A handle above the class base that names a class in the class table.
  virtual bool IsValidClass(int32_t handle) const = 0;
  virtual bool IsLiveObject(int32_t handle) const = 0;
  // The class name of a live object; empty when the handle names none.
  virtual std::string ObjectClassName(int32_t handle) const = 0;
  // The collector's visit of an OBJECT Value with a non-zero payload: mark
  // the object and its members (through VmState::MarkValue), or log a
  // reference to a deleted object.
  virtual void MarkObject(VmState& vm, int32_t handle, const char* place) = 0;
};

class VmState {
 public:
  explicit VmState(uint32_t random_seed = 1);
  VmState(const VmState&) = delete;
  VmState& operator=(const VmState&) = delete;

  // Debug mode: a DebugController exists. Changes descriptions and shows
  // some warnings.
  bool debug_mode = false;
  // The collector's logging (the debugger's GC_LOG flag).
  bool collector_log = false;
  // Objects and arrays created since the last collection.
  uint32_t allocation_counter = 0;

  ArrayStore arrays;
  OperandStack stack;
  RandomGenerator random;
  // The object layer, once it exists; null means there are no objects.
  ObjectDirectory* objects = nullptr;

  // --- Collector marking. MarkValue marks an array reference and queues the
  // array; TraceMarkedArrays then visits the elements of every queued array
  // (queued rather than recursed, so that long chains cannot exhaust the
  // machine's own stack). ANY Values keep nothing alive.
  void MarkValue(const Value& value, const char* place);
  void TraceMarkedArrays();
  // Clears the mark of every live array.
  void ClearArrayMarks();

 private:
  void MarkArrayElements(const CVorlaArray& array);

  std::vector<int32_t> marked_arrays_;
};

}  // namespace vorlax
