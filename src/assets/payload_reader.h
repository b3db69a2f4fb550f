// Reading pack payloads into asset memory. The file is read in blocks that
// stay in the cache and each block is descrambled from there into the asset,
// so the asset's fresh memory is written once.
//
// Descrambling costs about as much as the read itself, so the blocks of a
// large payload are shared out between the caller and a helper thread, each
// taking the next block not yet taken until none is left; the last blocks
// are smaller, so that both end at about the same time.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "assets/substitution_table.h"
#include "platform/threads.h"

namespace vorlax {

class FileStream;

// A payload whose blocks two threads take in turn, each reading at its own
// file position.
struct SharedPayload {
  const FileStream* stream = nullptr;
  int64_t offset = 0;  // of the payload in the file
  uint8_t* data = nullptr;
  size_t size = 0;
  const SubstitutionTable* table = nullptr;
  std::atomic<size_t> taken{0};  // bytes from the start that a thread has taken
};

// The thread that helps with large payloads. It starts with the first
// payload it is given and ends with this object. One payload at a time: a
// caller that finds it busy does the whole payload itself.
class PayloadReadHelper {
 public:
  PayloadReadHelper() = default;
  ~PayloadReadHelper();
  PayloadReadHelper(const PayloadReadHelper&) = delete;
  PayloadReadHelper& operator=(const PayloadReadHelper&) = delete;

  // Starts taking blocks of the payload. False when busy with another
  // caller's payload (or its thread cannot start). After true, the same
  // caller must call Finish before the payload or anything it names goes.
  bool TryStart(SharedPayload& payload);
  // Waits until the helper has let go of the payload; true unless one of the
  // blocks it took came up short.
  bool Finish();

 private:
  // kStarted: a payload waits for the thread; kWorking: the thread has it.
  enum State : uint32_t { kIdle, kStarted, kWorking, kDone, kStopping };
  void Run();

  std::mutex caller_;  // held from TryStart to Finish by the caller it serves
  Thread thread_;
  std::atomic<uint32_t> state_{kIdle};
  SharedPayload* payload_ = nullptr;  // written by the caller before kStarted
  bool complete_ = false;             // written by the thread before kDone
};

// The largest block read at once, and the smallest payload shared with a
// helper (taken then as two smaller blocks).
constexpr size_t kPayloadBlockBytes = 256 * 1024;
constexpr size_t kSplitPayloadBytes = 128 * 1024;

// Reads size bytes from the stream's position into data, descrambling them
// through the table (with no table the bytes are only read). With a helper
// that is free, a large payload of a disk file is shared with it. The stream
// ends after the payload either way. False on a short read.
bool ReadDescrambled(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable* table,
                     PayloadReadHelper* helper = nullptr);

}  // namespace vorlax
