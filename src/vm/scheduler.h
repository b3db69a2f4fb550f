// Script threads: the thread list and its order, starting threads, the
// per-tick scheduler, stopping, suspending and redirecting threads, the
// collector's walk over thread frames, and the thread dumps.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "vm/frame.h"

namespace vorlax {

class Interpreter;
class VmState;

// Thread handles: 5000001 for the first thread, at most 6999999.
inline constexpr int32_t kThreadHandleBase = 5000000;
inline constexpr int32_t kThreadHandleLimit = 6999999;

class Scheduler {
 public:
  explicit Scheduler(Interpreter& interpreter);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Creates a thread on code entry `code` of `class_handle` (receiver `me`,
  // 0 for a static script), pops its arguments and runs it until it first
  // yields or ends. The new thread's handle, or 0 when it already ended.
  int32_t StartThread(int32_t class_handle, int32_t me, int32_t code);
  // One frame tick; true while any thread exists.
  bool ScheduleFrame();
  // The stop instruction: an object handle stops that object's threads,
  // any other value the threads whose id or handle equals it. Threads whose
  // id is `caller` are spared.
  void StopThreads(int32_t h, int32_t caller);
  // Stops every thread whose bottom frame runs on `object`, except those
  // whose id is `spared_id` (0 spares none) and the thread `spared_thread`.
  void KillThreadsOf(int32_t object, int32_t spared_id, int32_t spared_thread = 0);

  int32_t CountThreadsWithId(int32_t id) const;
  // The id of the thread with that handle, 0 when absent.
  int32_t IdOfThread(int32_t handle) const;
  ScriptThread* FindThread(int32_t handle) const;
  // Target t (0..7) of `thread` becomes `offset` (0 clears it).
  void DefineJumpTarget(ScriptThread& thread, int32_t t, int32_t offset);
  // Sends every thread with that id (all when id is 0) to its target t.
  void JumpThreads(int32_t id, int32_t t);
  // id >= 0: threads with that id; negative: all, -2 sparing `caller`.
  void SuspendThreads(int32_t id, int32_t caller, bool suspend);
  // The thread's order changed: the list is sorted before the next tick.
  void OrderChanged() { order_changed_ = true; }

  // The collector's root walk over the frames of every thread not dead.
  void MarkThreads(VmState& vm);
  // One line per thread to the diagnostic output, optionally with locals.
  void DumpThreads(bool with_locals);

  ScriptThread* head() const { return head_; }
  int32_t thread_count() const { return thread_count_; }
  uint32_t tick_number() const { return tick_number_; }
  int32_t last_handle() const { return last_handle_; }
  // Where the handle counter stands (tests reach the end of the range).
  void set_last_handle(int32_t handle) { last_handle_ = handle; }
  // High-water marks of the pools, for the profiler's report.
  size_t thread_pool_size() const { return pool_.size(); }

 private:
  ScriptThread* TakeRecord();
  void ReturnRecord(ScriptThread* thread);
  void Append(ScriptThread* thread);
  void Unlink(ScriptThread* thread);
  // Unlinks the thread, releases its frames and returns its record.
  void Remove(ScriptThread* thread);
  void SortByOrder();
  // Runs the stop handler (target 0) once when it is defined, then marks
  // the thread dead.
  void StopThread(ScriptThread* thread);
  void WriteBanner(const ScriptThread& thread);
  // The next thread handle; past the range, after the overflow message, the
  // lowest handle no thread holds (0 when every one is held).
  int32_t NextHandle();
  bool InList(int32_t handle) const;
  bool DebuggerEnabled() const;
  FrameStatus RunBottom(ScriptThread* thread);
  // The thread walk's waits (suspension, another thread, frames, wake
  // time), which count down as they are tested.
  bool ReadyToRun(ScriptThread& thread);

  Interpreter& in_;
  ScriptThread* head_ = nullptr;
  ScriptThread* tail_ = nullptr;
  int32_t thread_count_ = 0;
  bool order_changed_ = false;
  int32_t last_handle_ = kThreadHandleBase;
  uint32_t tick_number_ = 0;
  // Records never move: the deque only grows at its end.
  std::deque<ScriptThread> pool_;
  std::vector<ScriptThread*> free_records_;
};

}  // namespace vorlax
