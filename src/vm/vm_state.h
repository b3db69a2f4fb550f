// The script machine's state: one object that owns everything the machine
// keeps between instructions, so that tests and the engine create it fresh.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vm/array_store.h"
#include "vm/class_table.h"
#include "vm/collector.h"
#include "vm/method_runner.h"
#include "vm/object_directory.h"
#include "vm/object_store.h"
#include "vm/operand_stack.h"
#include "vm/random_generator.h"
#include "vm/value.h"

namespace vorlax {

// What the native calls reach outside the machine (the engine, the assets);
// defined by the native-call glue, opaque to the machine.
struct NativeServices;

class VmState {
 public:
  explicit VmState(uint32_t random_seed = 1);
  VmState(const VmState&) = delete;
  VmState& operator=(const VmState&) = delete;

  // Debug mode: a debugger exists. Changes descriptions and shows
  // some warnings.
  bool debug_mode = false;
  // The collector's logging (the debugger's GC_LOG flag).
  bool collector_log = false;
  // Objects and arrays created since the last collection.
  uint32_t allocation_counter = 0;

  ArrayStore arrays;
  OperandStack stack;
  RandomGenerator random;
  // The object layer as the value layer sees it: the collector below,
  // unless a test installs another.
  ObjectDirectory* objects = nullptr;

  // Classes, objects and the collector; the collector is also `objects`.
  ClassTable classes;
  ObjectStore object_store;
  Collector collector;

  // The interpreter's side: running methods and starting threads, and the
  // frames of the script threads as collector roots. Installed by the
  // interpreter; null means nothing runs and there are no frames.
  MethodRunner* runner = nullptr;
  FrameRootSource* frame_roots = nullptr;
  // Handed to every native call; installed by the engine.
  NativeServices* native_services = nullptr;

  // --- Collector marking. MarkValue marks an array reference and queues the
  // array; TraceMarkedArrays then visits the elements of every queued array
  // (queued rather than recursed, so that long chains cannot exhaust the
  // machine's own stack). ANY Values keep nothing alive.
  void MarkValue(const Value& value, const char* place);
  void TraceMarkedArrays();
  // Clears the mark of every live array.
  void ClearArrayMarks();

 private:
  void MarkArrayElements(const ArrayRecord& array);

  std::vector<int32_t> marked_arrays_;
};

}  // namespace vorlax
