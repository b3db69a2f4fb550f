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
struct ScriptThread;

// Thread states.
enum class ThreadState : int32_t { kRunning = 1, kDead = 3, kEnded = 4 };

// What a run of the interpreter loop left the frame in. A frame whose thread
// stopped running takes the thread's state as its status, so the values
// follow the thread states'.
enum class FrameStatus : int32_t {
  kContinue = 0,
  kThreadDead = static_cast<int32_t>(ThreadState::kDead),
  kDone = static_cast<int32_t>(ThreadState::kEnded),
  kYield = 5,
};

// The status of a frame whose thread is no longer running.
inline FrameStatus StatusOfStoppedThread(ThreadState state) {
  return state == ThreadState::kDead ? FrameStatus::kThreadDead : FrameStatus::kDone;
}

// Slots kept inside the frame: up to 48 locals plus me need no allocation.
inline constexpr int32_t kInlineSlots = 49;
// A frame with this many slots or more takes them from the heap.
inline constexpr int32_t kHeapSlotThreshold = 50;

// One executing script method.
struct CallFrame {
  ScriptThread* thread = nullptr;
  // The defining class's record (class records never move or go away).
  // The receiver is kept as a handle only: an instruction may delete the
  // object, so its record is looked up whenever it is needed.
  ClassRecord* class_record = nullptr;
  int32_t class_handle = 0;
  int32_t me = 0;
  int32_t method_id = 0;
  FrameStatus status = FrameStatus::kContinue;
  // The callee's frame while a nested call runs.
  CallFrame* next = nullptr;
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
struct ScriptThread {
  int32_t handle = 0;
  int32_t id = 0;
  int32_t order = 0;
  int32_t wait_thread = 0;
  int32_t wait_frames = 0;
  uint32_t wake_time = 0;
  ThreadState state = ThreadState::kRunning;
  bool suspended = false;
  bool ran_this_tick = false;
  CallFrame bottom;
  ScriptThread* next = nullptr;
  ScriptThread* previous = nullptr;
  // Code offsets; 0 is undefined.
  int32_t jump_targets[kJumpTargets] = {};
};

}  // namespace vorlax
