#include "assets/payload_reader.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/file_stream.h"

namespace vorlax {

namespace {

// Each block is a system call; at 16 KB their cost showed in the pack
// benchmark, 64 KB still fits the second-level cache.
constexpr size_t kBlock = 64 * 1024;

// Reads through a block that stays in the cache and descrambles from there
// into the asset: the asset's fresh memory is written once, instead of being
// written by the read and then read and written again by the descrambling.
// `read(staging, n, done)` reads the n bytes that follow the first `done`.
template <typename ReadFunction>
bool ReadThroughStaging(ReadFunction read, uint8_t* data, size_t size, const SubstitutionTable& table) {
  uint8_t staging[kBlock];
  for (size_t done = 0; done < size;) {
    size_t n = std::min(size - done, kBlock);
    int64_t wanted = static_cast<int64_t>(n);
    if (read(staging, wanted, done) != wanted) return false;
    DescrambleInto(table, staging, data + done, n);
    done += n;
  }
  return true;
}

bool ReadBlocksAt(const FileStream& stream, int64_t offset, uint8_t* data, size_t size,
                  const SubstitutionTable& table) {
  auto read = [&](uint8_t* staging, int64_t n, size_t done) {
    return stream.ReadAt(offset + static_cast<int64_t>(done), staging, n);
  };
  return ReadThroughStaging(read, data, size, table);
}

bool ReadBlocks(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable& table) {
  auto read = [&](uint8_t* staging, int64_t n, size_t) { return stream.Read(staging, n); };
  return ReadThroughStaging(read, data, size, table);
}

// Loads come in runs, and waking a sleeping thread can take longer than half
// a payload takes to read (on a virtual machine, tens of microseconds). So
// the helper watches for the next payload, and the caller for the helper's
// half, for a while before sleeping. Returns the state once it is neither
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

bool PayloadReadHelper::TryStart(const FileStream& stream, int64_t offset, uint8_t* data, size_t size,
                                 const SubstitutionTable& table) {
  if (!caller_.try_lock()) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = Thread(&PayloadReadHelper::Run, this);
    } catch (const std::system_error&) {
      caller_.unlock();
      return false;
    }
  }
  stream_ = &stream;
  offset_ = offset;
  data_ = data;
  size_ = size;
  table_ = &table;
  state_.store(kStarted, std::memory_order_release);
  state_.notify_one();
  return true;
}

bool PayloadReadHelper::Finish() {
  WatchWhile(state_, kStarted, kStarted);
  while (state_.load(std::memory_order_acquire) == kStarted) state_.wait(kStarted, std::memory_order_acquire);
  bool complete = complete_;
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
    complete_ = ReadBlocksAt(*stream_, offset_, data_, size_, *table_);
    state_.store(kDone, std::memory_order_release);
    state_.notify_all();
  }
}

bool ReadDescrambled(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable* table,
                     PayloadReadHelper* helper) {
  if (!table) return size == 0 || stream.Read(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
  if (helper && size >= kSplitPayloadBytes && !stream.IsMemory()) {
    int64_t start = stream.Tell();
    size_t front = size / 2;
    if (start >= 0 && helper->TryStart(stream, start + static_cast<int64_t>(front), data + front, size - front,
                                       *table)) {
      bool front_complete = ReadBlocksAt(stream, start, data, front, *table);
      bool back_complete = helper->Finish();
      if (!front_complete || !back_complete) return false;
      return stream.Seek(start + static_cast<int64_t>(size), SeekOrigin::kStart) >= 0;
    }
  }
  return ReadBlocks(stream, data, size, *table);
}

}  // namespace vorlax
