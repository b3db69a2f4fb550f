#include "assets/payload_reader.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>

#include "platform/file_stream.h"

namespace vorlax {

namespace {

// Each block is a system call, which costs microseconds on a virtual
// machine: at 64 KB that was a fifth of the read. 256 KB still leaves the
// block in the second-level cache for the descrambling.
constexpr size_t kBlock = kPayloadBlockBytes;

// One block per thread, kept for the thread's life: too large for some
// threads' stacks, and too large to allocate for every payload without the
// allocator asking the system for fresh pages each time.
uint8_t* StagingBlock() {
  thread_local std::unique_ptr<uint8_t[]> block(new uint8_t[kBlock]);
  return block.get();
}

// Reads through a block that stays in the cache and descrambles from there
// into the asset: the asset's fresh memory is written once, instead of being
// written by the read and then read and written again by the descrambling.
bool ReadBlocks(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable& table) {
  uint8_t* staging = StagingBlock();
  for (size_t done = 0; done < size;) {
    size_t n = std::min(size - done, kBlock);
    if (stream.Read(staging, static_cast<int64_t>(n)) != static_cast<int64_t>(n)) return false;
    DescrambleInto(table, staging, data + done, n);
    done += n;
  }
  return true;
}

// The next block to take when `left` bytes are not yet taken: whole blocks
// while there are plenty, then half of what is left, so that the two threads
// end close together instead of one waiting out the other's last block.
size_t NextBlockSize(size_t left) {
  constexpr size_t kSmallest = 32 * 1024;
  return std::min(left, std::min(kBlock, std::max(kSmallest, left / 2)));
}

// Takes the payload's next block until none is left. Whichever thread is
// quicker takes more. False when a read came up short; the blocks are then
// left to the other thread, whose result no longer matters.
bool ReadSharedBlocks(SharedPayload& payload) {
  uint8_t* staging = StagingBlock();
  for (;;) {
    size_t done = payload.taken.load(std::memory_order_relaxed);
    size_t n;
    do {
      if (done >= payload.size) return true;
      n = NextBlockSize(payload.size - done);
    } while (!payload.taken.compare_exchange_weak(done, done + n, std::memory_order_relaxed));
    int64_t wanted = static_cast<int64_t>(n);
    if (payload.stream->ReadAt(payload.offset + static_cast<int64_t>(done), staging, wanted) != wanted) return false;
    DescrambleInto(*payload.table, staging, payload.data + done, n);
  }
}

// Loads come in runs, and waking a sleeping thread can take longer than a
// block takes to read (on a virtual machine, tens of microseconds). So the
// helper watches for the next payload, and the caller for the helper's last
// block, for a while before sleeping. Returns the state once it is neither
// `a` nor `b`, or when the time is up.
uint32_t WatchWhile(const std::atomic<uint32_t>& state, uint32_t a, uint32_t b) {
  constexpr auto kWatch = std::chrono::microseconds(500);
  const auto until = std::chrono::steady_clock::now() + kWatch;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      uint32_t now = state.load(std::memory_order_acquire);
      if (now != a && now != b) return now;
      CpuRelax();
    }
    if (std::chrono::steady_clock::now() >= until) return state.load(std::memory_order_acquire);
  }
}

}  // namespace

PayloadReadHelper::~PayloadReadHelper() {
  // A caller still between TryStart and Finish holds the lock until its
  // payload is done; only then may the thread be told to stop.
  std::lock_guard<std::mutex> lock(caller_);
  if (!thread_.joinable()) return;
  state_.store(kStopping, std::memory_order_release);
  state_.notify_all();
  thread_.join();
}

bool PayloadReadHelper::TryStart(SharedPayload& payload) {
  if (!caller_.try_lock()) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = Thread(&PayloadReadHelper::Run, this);
    } catch (const std::system_error&) {
      caller_.unlock();
      return false;
    }
  }
  payload_ = &payload;
  state_.store(kStarted, std::memory_order_release);
  state_.notify_one();
  return true;
}

bool PayloadReadHelper::Finish() {
  // A helper that has not woken up yet is told not to: the caller has taken
  // every block by now, and the payload is not the helper's to touch.
  uint32_t state = kStarted;
  if (!state_.compare_exchange_strong(state, kIdle, std::memory_order_acq_rel)) {
    WatchWhile(state_, kWorking, kWorking);
    while (state_.load(std::memory_order_acquire) == kWorking) state_.wait(kWorking, std::memory_order_acquire);
  }
  bool complete = state == kStarted || complete_;
  state_.store(kIdle, std::memory_order_relaxed);
  caller_.unlock();
  return complete;
}

void PayloadReadHelper::Run() {
  for (;;) {
    uint32_t state = WatchWhile(state_, kIdle, kDone);
    while (state == kIdle || state == kDone) {
      state_.wait(state, std::memory_order_acquire);
      state = state_.load(std::memory_order_acquire);
    }
    if (state == kStopping) return;
    // Claim the payload, unless its caller has finished without us.
    if (!state_.compare_exchange_strong(state, kWorking, std::memory_order_acq_rel)) continue;
    complete_ = ReadSharedBlocks(*payload_);
    state_.store(kDone, std::memory_order_release);
    state_.notify_all();
  }
}

bool ReadDescrambled(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable* table,
                     PayloadReadHelper* helper) {
  if (!table) return size == 0 || stream.Read(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
  if (helper && size >= kSplitPayloadBytes && !stream.IsMemory()) {
    SharedPayload payload;
    payload.stream = &stream;
    payload.offset = stream.Tell();
    payload.data = data;
    payload.size = size;
    payload.table = table;
    if (payload.offset >= 0 && helper->TryStart(payload)) {
      bool own_complete = ReadSharedBlocks(payload);
      bool helper_complete = helper->Finish();
      if (!own_complete || !helper_complete) return false;
      return stream.Seek(payload.offset + static_cast<int64_t>(size), SeekOrigin::kStart) >= 0;
    }
  }
  return ReadBlocks(stream, data, size, *table);
}

}  // namespace vorlax
