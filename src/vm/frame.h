// Frames and thread records of the interpreter: plain records, owned by the
// scheduler's pools (bottom frames live inside their thread's record) or by
// the native stack (the frames of nested calls).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vm/value.h"

namespace vorlax {

struct ClassRecord;
struct CVorlaThread;

// Frame status after a run of the interpreter loop.
inline constexpr int32_t STATUS_CONTINUE = 0;
inline constexpr int32_t STATUS_DONE = 4;
inline constexpr int32_t STATUS_YIELD = 5;

// Thread states.
inline constexpr int32_t THREAD_RUNNING = 1;
inline constexpr int32_t THREAD_DEAD = 3;
inline constexpr int32_t THREAD_ENDED = 4;

// Slots kept inside the frame: up to 48 locals plus me need no allocation.
inline constexpr int32_t kInlineSlots = 49;
// A frame with this many slots or more takes them from the heap.
inline constexpr int32_t kHeapSlotThreshold = 50;

// One executing script method.
struct CVorlaMethod {
  CVorlaThread* thread = nullptr;
  // The defining class's record (class records never move or go away).
  // The receiver is kept as a handle only: an instruction may delete the
  // object, so its record is looked up whenever it is needed.
  ClassRecord* class_record = nullptr;
  int32_t class_handle = 0;
  int32_t me = 0;
  int32_t method_id = 0;
  int32_t status = STATUS_CONTINUE;
  // The callee's frame while a nested call runs.
  CVorlaMethod* next = nullptr;
  // Offset of the next code byte; exact whenever the frame is not running.
  int32_t pc = 0;
  uint8_t* code_base = nullptr;
  // The length of the code block (without the padding behind it).
  size_t code_size = 0;
  int32_t slot_count = 0;
  int32_t local_count() const { return slot_count - 1; }
  Value* locals = nullptr;
  // Raw storage for the slots of small frames: activation constructs every
  // slot it uses, so a call does not pay for clearing all of them first.
  alignas(Value) unsigned char inline_storage[kInlineSlots * sizeof(Value)];
  std::unique_ptr<Value[]> heap_locals;
};

// Jump targets a thread can be sent to; target 0 is its stop handler.
inline constexpr int32_t kJumpTargets = 8;

// One script thread.
struct CVorlaThread {
  int32_t handle = 0;
  int32_t id = 0;
  int32_t order = 0;
  int32_t wait_thread = 0;
  int32_t wait_frames = 0;
  uint32_t wake_time = 0;
  int32_t state = THREAD_RUNNING;
  bool suspended = false;
  bool ran_this_tick = false;
  CVorlaMethod bottom;
  CVorlaThread* next = nullptr;
  CVorlaThread* previous = nullptr;
  // Code offsets; 0 is undefined.
  int32_t jump_targets[kJumpTargets] = {};
};

}  // namespace vorlax
