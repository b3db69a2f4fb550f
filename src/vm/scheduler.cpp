/*
 * Runs the script machine's threads cooperatively: each live thread is a pooled record in a doubly
 * linked list from head_ to tail_, and the interpreter runs it from its bottom frame. StartThread
 * gives a new thread a handle, activates its entry and runs it at once. ScheduleFrame then runs
 * each ready thread once per tick, in the order of the threads' order values, and re-sorts only
 * when that order changed. Stop, suspend and goto requests only change fields of the matching
 * records. A stopped thread is marked dead and is unlinked later, by a tick walk or right after
 * its own run, and its freed record goes to free_records_ for TakeRecord to reuse.
 */
#include "vm/scheduler.h"

#include <algorithm>

#include "vm/debug_hooks.h"
#include "messages/messages.h"
#include "platform/clock.h"
#include "vm/interpreter.h"

namespace vorlax {

namespace {

constexpr const char* kBannerDashes = "---------------------------------------\n";

// Suspension is reported ahead of the state, and the state texts are padded to seven characters so
// the dump columns line up.
const char* StateText(const ScriptThread& thread) {
  if (thread.suspended) return "(SUSPEND)";
  switch (thread.state) {
    case ThreadState::kRunning:
      return "RUNNING";
    case ThreadState::kDead:
      return "DEAD   ";
    case ThreadState::kEnded:
      return "ENDED  ";
    default:
      return "UNKNOWN";
  }
}

}  // namespace

Scheduler::Scheduler(Interpreter& interpreter) : in_(interpreter) {}

// Frames of nested calls live on the native stack, so between runs a
// thread's chain is its bottom frame alone, which its pooled record owns.
Scheduler::~Scheduler() = default;

// --- Records and the list ------------------------------------------------------

ScriptThread* Scheduler::TakeRecord() {
  // A reused record is reset to a default ScriptThread before it is handed out; otherwise the pool
  // grows by one record.
  ScriptThread* thread = nullptr;
  if (!free_records_.empty()) {
    thread = free_records_.back();
    free_records_.pop_back();
    *thread = ScriptThread{};
  } else {
    thread = &pool_.emplace_back();
  }
  return thread;
}

void Scheduler::ReturnRecord(ScriptThread* thread) {
  // Drops the bottom frame's heap locals and locals pointer so a record waiting on the free list
  // keeps no storage of its old thread, and clears the list links.
  thread->bottom.heap_locals.reset();
  thread->bottom.locals = nullptr;
  thread->next = nullptr;
  thread->previous = nullptr;
  free_records_.push_back(thread);
}

// Links at the tail; an empty list (no tail) makes the thread the head as well.
void Scheduler::Append(ScriptThread* thread) {
  thread->next = nullptr;
  thread->previous = tail_;
  if (tail_) {
    tail_->next = thread;
  } else {
    head_ = thread;
  }
  tail_ = thread;
  ++thread_count_;
}

// Either neighbour may be missing: a thread without previous was the head and one without next was
// the tail, so those ends move instead.
void Scheduler::Unlink(ScriptThread* thread) {
  if (thread->previous) {
    thread->previous->next = thread->next;
  } else {
    head_ = thread->next;
  }
  if (thread->next) {
    thread->next->previous = thread->previous;
  } else {
    tail_ = thread->previous;
  }
  thread->next = nullptr;
  thread->previous = nullptr;
  --thread_count_;
}

// Unlinks first, then releases the bottom frame, then recycles the record; after this the pointer
// belongs to the free list and must not be used.
void Scheduler::Remove(ScriptThread* thread) {
  Unlink(thread);
  in_.ReleaseFrame(thread->bottom);
  ReturnRecord(thread);
}

bool Scheduler::InList(int32_t handle) const { return FindThread(handle) != nullptr; }

// Linear walk from the head; a handle that no live thread holds gives null.
ScriptThread* Scheduler::FindThread(int32_t handle) const {
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    if (thread->handle == handle) return thread;
  }
  return nullptr;
}

// Handles count up one at a time to kThreadHandleLimit. After the overflow last_handle_ stays at
// the limit, so every later start reports again and scans. With live handles base+1, base+2 and
// base+4, the candidate climbs to base+3 and stops at base+4, giving base+3. A result of 0 means
// every handle in the range is held.
int32_t Scheduler::NextHandle() {
  if (last_handle_ < kThreadHandleLimit) return ++last_handle_;
  // Past the range a handle would read as a file stream or sprite: report,
  // then take the lowest handle no thread holds.
  FatalError("Thread handle %d overflow (%d..%d)", last_handle_ + 1, kThreadHandleBase, kThreadHandleLimit);
  std::vector<int32_t> used;
  used.reserve(static_cast<size_t>(thread_count_));
  for (ScriptThread* thread = head_; thread; thread = thread->next) used.push_back(thread->handle);
  std::sort(used.begin(), used.end());
  int32_t candidate = kThreadHandleBase + 1;
  for (int32_t handle : used) {
    if (handle < candidate) continue;
    if (handle > candidate) break;
    ++candidate;
  }
  return candidate <= kThreadHandleLimit ? candidate : 0;
}

void Scheduler::WriteBanner(const ScriptThread& thread) {
  DumpLine("%s", kBannerDashes);
  // Shows the handle relative to kThreadHandleBase.
  DumpLine("Thread %d id %d\n", thread.handle - kThreadHandleBase, thread.id);
  DumpLine("%s", kBannerDashes);
}

bool Scheduler::DebuggerEnabled() const { return in_.debugger && in_.debugger->enabled(); }

FrameStatus Scheduler::RunBottom(ScriptThread* thread) { return in_.Run(thread->bottom, *thread); }

// --- Starting ------------------------------------------------------------------

int32_t Scheduler::StartThread(int32_t class_handle, int32_t me, int32_t code) {
  int32_t handle = NextHandle();
  if (handle == 0) {
    // Every handle of the range is held by a live thread: nothing can start.
    // The arguments stay where the activation would have taken them.
    return 0;
  }
  ScriptThread* thread = TakeRecord();
  thread->handle = handle;
  // The id starts equal to the handle, so id-based stop, running and goto requests reach the
  // thread until its id is set.
  thread->id = handle;

  // Under trace or break-next the banner is written before the entry is activated, and break-next
  // breaks right here.
  if (in_.debugger) {
    uint32_t flags = in_.DebugFlags();
    if (flags & (DebugHooks::TRACE | DebugHooks::BREAK_NEXT)) {
      WriteBanner(*thread);
      if (flags & DebugHooks::BREAK_NEXT) in_.Break();
    }
  }

  // On failure the record never reached the list, so thread_count_ is untouched; only the frame
  // and the record are given back.
  if (!in_.Activate(thread->bottom, class_handle, me, code)) {
    // The entry cannot run (the message is out): no thread exists.
    in_.ReleaseFrame(thread->bottom);
    ReturnRecord(thread);
    return 0;
  }

  // order_changed_ makes the next tick sort the new thread into place. Marking it as run keeps a
  // ScheduleFrame walk in progress from running it a second time this tick, since it runs below.
  Append(thread);
  order_changed_ = true;
  thread->ran_this_tick = true;

  // Step over: the step and watch flags are cleared while the new thread runs its first slice, and
  // BREAK_NEXT is set afterwards so the debugger stops once control comes back.
  bool step_over = false;
  if (DebuggerEnabled() && (in_.debugger->flags() & DebugHooks::STEP_OVER)) {
    in_.debugger->set_flags(in_.debugger->flags() & ~(DebugHooks::STEP_OVER | DebugHooks::WATCH_LINES));
    step_over = true;
  }

  FrameStatus status = RunBottom(thread);

  if (step_over && in_.debugger) in_.debugger->set_flags(in_.debugger->flags() | DebugHooks::BREAK_NEXT);

  // A thread that finished or stopped itself in its first run is removed at once, and the caller
  // gets 0 rather than a handle that no longer exists.
  if (status == FrameStatus::kDone || thread->state == ThreadState::kDead) {
    Remove(thread);
    return 0;
  }
  return handle;
}

// --- The frame tick --------------------------------------------------------------

bool Scheduler::ScheduleFrame() {
  // Collection trigger (the setting and counters live in the collector).
  in_.vm.collector.CollectIfDue();

  // Frame number; a break request stops before the frame.
  ++tick_number_;
  // The instruction count is per frame and starts again at zero each tick.
  in_.frame_instruction_count = 0;
  if (in_.debugger && (in_.DebugFlags() & (DebugHooks::BREAK_NEXT | DebugHooks::BREAK_FRAME))) {
    DumpLine("Break before frame %d\n", static_cast<int>(tick_number_));
    in_.Break();
  }

  // Fresh marks, and the thread order when it changed.
  for (ScriptThread* thread = head_; thread; thread = thread->next) thread->ran_this_tick = false;
  // Sorting happens before the walk so the walk never meets links being rearranged.
  if (order_changed_) {
    SortByOrder();
    order_changed_ = false;
  }

  // Thread walk: threads may start, stop or end others while it runs, so each
  // successor is read only once its thread has been handled.
  ScriptThread* thread = head_;
  while (thread) {
    // Threads stopped by others are only marked dead; they leave the list here, without running.
    if (thread->state == ThreadState::kDead) {
      ScriptThread* next = thread->next;
      Remove(thread);
      thread = next;
      continue;
    }
    if (!ReadyToRun(*thread)) {
      thread = thread->next;
      continue;
    }

    if (in_.debugger) {
      uint32_t flags = in_.DebugFlags();
      if (flags & DebugHooks::TRACE) WriteBanner(*thread);
      if (flags & DebugHooks::BREAK_NEXT) in_.Break();
    }
    // Each thread starts on an empty operand stack: leftovers from the previous thread are
    // dropped, with a warning in debug mode.
    if (!in_.stack.empty()) {
      if (in_.vm.debug_mode) Warning("Stack not empty between threads");
      in_.stack.Clear();
    }

    thread->ran_this_tick = true;
    FrameStatus status = RunBottom(thread);
    // next is read only after the run, since the run may append threads or end this one; threads
    // appended during the run carry ran_this_tick and are skipped.
    ScriptThread* next = thread->next;
    if (status == FrameStatus::kDone || thread->state == ThreadState::kDead) Remove(thread);
    thread = next;
  }
  // True while the list still holds any thread, waiting or suspended ones included.
  return head_ != nullptr;
}

// The checks stop at the first one that holds the thread back, so a suspended thread's wait_frames
// does not count down. With wait_frames 2 the thread is held back for two ticks (2 to 1, then 1 to
// 0) and runs on the third. A passed wake_time or an awaited thread that has left the list is
// cleared so it is not checked again.
bool Scheduler::ReadyToRun(ScriptThread& thread) {
  if (thread.ran_this_tick || thread.suspended) return false;
  if (thread.wait_frames != 0) {
    --thread.wait_frames;
    return false;
  }
  if (thread.wake_time != 0) {
    // The interpreter's clock hook is used when it is set, otherwise the platform millisecond
    // clock.
    uint32_t now = in_.millisecond_clock ? in_.millisecond_clock() : static_cast<uint32_t>(MillisecondClock());
    if (now < thread.wake_time) return false;
    thread.wake_time = 0;
  }
  if (thread.wait_thread != 0) {
    if (InList(thread.wait_thread)) return false;
    thread.wait_thread = 0;
  }
  return true;
}

// Bubble sort on the links: after an exchange the same thread is compared with its new successor.
// Orders 3, 1, 2 become 1, 3, 2 and then 1, 2, 3, and a last pass with no exchange ends the loop.
void Scheduler::SortByOrder() {
  // Exchanges of neighbours only, so threads of equal order keep their
  // places relative to each other.
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    ScriptThread* thread = head_;
    while (thread && thread->next) {
      ScriptThread* next = thread->next;
      if (thread->order > next->order) {
        // Move `next` in front of `thread`.
        ScriptThread* before = thread->previous;
        ScriptThread* after = next->next;
        if (before) {
          before->next = next;
        } else {
          head_ = next;
        }
        next->previous = before;
        next->next = thread;
        thread->previous = next;
        thread->next = after;
        if (after) {
          after->previous = thread;
        } else {
          tail_ = thread;
        }
        exchanged = true;
      } else {
        thread = next;
      }
    }
  }
}

// --- Stopping ------------------------------------------------------------------

void Scheduler::StopThread(ScriptThread* thread) {
  // A thread already dead has ended (or was stopped): its handler must not
  // run on a finished frame.
  if (thread->state == ThreadState::kDead) return;
  // Jump target 0 is the stop handler. It is cleared before it runs, so it runs at most once, and
  // the bottom frame restarts at it straight away. The thread is marked dead whatever the handler
  // did.
  int32_t handler = thread->jump_targets[0];
  if (handler != 0) {
    thread->jump_targets[0] = 0;
    thread->bottom.pc = handler;
    RunBottom(thread);
  }
  thread->state = ThreadState::kDead;
}

void Scheduler::StopThreads(int32_t h, int32_t caller) {
  // Handles in this range go to KillThreadsOf, which stops the threads whose bottom frame's me is
  // h and spares a thread whose id equals caller.
  if (h >= 3000000 && h <= 3999999) {
    KillThreadsOf(h, caller, 0);
    return;
  }
  // Stop handlers may start threads (appended at the tail) but remove
  // none, so the walk stays on the list.
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    // A thread matches by id or by handle; any thread whose id equals caller is left running.
    if ((thread->id == h || thread->handle == h) && thread->id != caller) StopThread(thread);
  }
}

// A spared value of 0 spares nothing by that field.
void Scheduler::KillThreadsOf(int32_t object, int32_t spared_id, int32_t spared_thread) {
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    if (thread->bottom.me != object) continue;
    if (spared_id != 0 && thread->id == spared_id) continue;
    if (spared_thread != 0 && thread->handle == spared_thread) continue;
    StopThread(thread);
  }
}

// --- Queries and redirection ------------------------------------------------------

int32_t Scheduler::CountThreadsWithId(int32_t id) const {
  int32_t count = 0;
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    if (thread->id == id) ++count;
  }
  return count;
}

// 0 when no thread has that handle.
int32_t Scheduler::IdOfThread(int32_t handle) const {
  ScriptThread* thread = FindThread(handle);
  return thread ? thread->id : 0;
}

void Scheduler::DefineJumpTarget(ScriptThread& thread, int32_t t, int32_t offset) {
  if (t < 0 || t >= kJumpTargets) {
    FatalError("define goto %d out of range (1...%d)", t, kJumpTargets - 1);
    return;
  }
  // An offset of 0 means no target, and JumpThreads skips such threads.
  thread.jump_targets[t] = offset;
}

// Id 0 addresses every thread. A jumping thread also loses its frame and time waits, so it runs
// from the target on its next turn; suspension and wait_thread are kept.
void Scheduler::JumpThreads(int32_t id, int32_t t) {
  if (t < 0 || t >= kJumpTargets) {
    FatalError("thread goto %d out of range (1...%d)", t, kJumpTargets - 1);
    return;
  }
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    if (id != 0 && thread->id != id) continue;
    int32_t target = thread->jump_targets[t];
    if (target == 0) continue;
    thread->bottom.pc = target;
    thread->wait_frames = 0;
    thread->wake_time = 0;
  }
}

void Scheduler::SuspendThreads(int32_t id, int32_t caller, bool suspend) {
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    // A negative id matches every thread, and -2 also leaves the caller's own thread alone.
    if (id >= 0 && thread->id != id) continue;
    if (id == -2 && thread->handle == caller) continue;
    thread->suspended = suspend;
  }
}

// --- Collector and dumps -----------------------------------------------------------

void Scheduler::MarkThreads(VmState& vm) {
  // Dead threads are skipped; for the rest, each frame reached from the bottom through next is
  // marked.
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    if (thread->state == ThreadState::kDead) continue;
    if (vm.collector_log) LogPlain("Garbage collecting thread %d\n", thread->handle);
    for (const CallFrame* frame = &thread->bottom; frame; frame = frame->next) in_.MarkFrame(*frame, vm);
  }
}

// Writes one line per thread: handle, id, order, frames to wait, wake time, awaited thread, state,
// then the class and method of the bottom frame.
void Scheduler::DumpThreads(bool with_locals) {
  VmState& vm = in_.vm;
  for (ScriptThread* thread = head_; thread; thread = thread->next) {
    const CallFrame& bottom = thread->bottom;
    DumpLine("%d (%d): ", thread->handle, thread->id);
    DumpLine("%02d %02d %02.02f %d ", thread->order, thread->wait_frames, static_cast<double>(thread->wake_time),
             thread->wait_thread);
    DumpLine("%s ", StateText(*thread));
    // Shows the class of me when that object still exists, otherwise the class stored in the
    // bottom frame.
    const ObjectRecord* object = bottom.me != 0 ? vm.object_store.FindObject(bottom.me) : nullptr;
    if (object) {
      DumpLine("%s.", vm.classes.ClassNameOf(object->class_handle));
    } else {
      DumpLine("%s:", vm.classes.ClassNameOf(bottom.class_handle));
    }
    DumpLine("%s ", in_.MethodName(bottom).c_str());
    DumpLine("\n");
    if (!with_locals) continue;
    int depth = 0;
    // Locals are dumped frame by frame from the bottom, with the depth counting up from 0.
    for (const CallFrame* frame = &bottom; frame; frame = frame->next) in_.DumpLocals(*frame, depth++);
  }
}

}  // namespace vorlax
