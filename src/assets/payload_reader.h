// Reading pack payloads into asset memory. The file is read in blocks that
// stay in the cache and each block is descrambled from there into the asset,
// so the asset's fresh memory is written once.
//
// Descrambling costs about as much as the read itself, so a large payload is
// split in two: a helper thread reads and descrambles the back half while the
// caller does the front half.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "assets/substitution_table.h"
#include "platform/threads.h"

namespace vorlax {

class FileStream;

// The thread that takes the back half of large payloads. It starts with the
// first payload it is given and ends with this object. One payload at a
// time: a caller that finds it busy does the whole payload itself.
class PayloadReadHelper {
 public:
  PayloadReadHelper() = default;
  ~PayloadReadHelper();
  PayloadReadHelper(const PayloadReadHelper&) = delete;
  PayloadReadHelper& operator=(const PayloadReadHelper&) = delete;

  // Starts reading `size` bytes at `offset` of the stream's file into `data`,
  // descrambled through the table. False when busy with another caller's
  // payload (or its thread cannot start); nothing is read then. After true,
  // the same caller must call Finish before anything the work uses goes.
  bool TryStart(const FileStream& stream, int64_t offset, uint8_t* data, size_t size, const SubstitutionTable& table);
  // Waits for the started work; true when every byte was read.
  bool Finish();

 private:
  enum State : uint32_t { kIdle, kStarted, kDone, kStopping };
  void Run();

  std::mutex caller_;  // held from TryStart to Finish by the caller it serves
  Thread thread_;
  std::atomic<uint32_t> state_{kIdle};
  // The payload; written by the caller before kStarted, read by the thread.
  const FileStream* stream_ = nullptr;
  int64_t offset_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  const SubstitutionTable* table_ = nullptr;
  bool complete_ = false;  // written by the thread before kDone
};

// Payloads of at least this many bytes are split when a helper is given.
constexpr size_t kSplitPayloadBytes = 512 * 1024;

// Reads size bytes from the stream's position into data, descrambling them
// through the table (with no table the bytes are only read). With a helper
// that is free, a large payload of a disk file is split with it. The stream
// ends after the payload either way. False on a short read.
bool ReadDescrambled(FileStream& stream, uint8_t* data, size_t size, const SubstitutionTable* table,
                     PayloadReadHelper* helper = nullptr);

}  // namespace vorlax
