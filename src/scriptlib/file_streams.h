// The scripts' open files and streams: one table per game, from handle to
// stream, and what the file library's stream calls do with them. Nothing
// here knows the script machine; the calls' glue converts the results.
//
// Handles count up from 7,000,000 and are never given out twice. A handle
// that names no open stream is ignored by every operation, which then gives
// its "nothing" result (0, -1 or none).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_stream.h"

namespace vorlax {

// What readBlock reads. Kind 1 makes a BYTE array, 2 an INT32 array and 4
// a CHAR array.
struct BlockRead {
  enum class Status {
    kNoStream,  // the handle names no stream
    kBadKind,   // a kind other than 1, 2 and 4
    kEmpty,     // a count of 0 or less: no array
    kArray,     // an array of `elements` elements, starting with `bytes`
  };
  Status status = Status::kNoStream;
  int32_t kind = 0;
  // Elements of the array to make (a CHAR array has one more, its end).
  int32_t elements = 0;
  // The bytes actually read; the rest of the array stays zero.
  std::vector<uint8_t> bytes;
};

class FileStreams {
 public:
  static constexpr int32_t kFirstHandle = 7000000;

  FileStreams() = default;
  // Closes what is still open, giving back the assets' uses.
  ~FileStreams();
  FileStreams(const FileStreams&) = delete;
  FileStreams& operator=(const FileStreams&) = delete;

  // mode 1: read and write (created when missing) at the end; mode 3: the
  // same at the start; any other mode: read an existing file. 0 on failure.
  int32_t Open(const std::string& path, int32_t mode);
  // A read stream over a copy of the first `length` bytes (no more than the
  // block holds), so it outlives the script's array. 0 for a negative length.
  int32_t OpenMemory(std::span<const uint8_t> block, int32_t length);
  // A read stream over bytes that stay put until `release` runs: when the
  // stream is closed, or when the table goes.
  int32_t OpenBlock(const uint8_t* bytes, int64_t size, int32_t asset_id, std::function<void()> release);
  void Close(int32_t handle);
  void CloseAll();

  // The next line without its end; none at the end or for a missing handle.
  std::optional<std::string> ReadLine(int32_t handle);
  // True at the end of the stream, after a read that found nothing, and for
  // a missing handle.
  bool IsEof(int32_t handle);
  // Writes the text, putting a CR before each LF that has none before it.
  void WriteString(int32_t handle, const std::string& text);
  void WriteBits(int32_t handle, int32_t bits, int32_t value);
  int32_t ReadBits(int32_t handle, int32_t bits);
  // origin 1 from the start, 2 from the end, 3 from the current position;
  // other origins and refused positions leave the stream as it was.
  void Seek(int32_t handle, int32_t offset, int32_t origin);
  // -1 for a missing handle.
  int32_t Tell(int32_t handle);
  // count -1 is the rest of the stream (whole elements only).
  BlockRead ReadBlock(int32_t handle, int32_t kind, int32_t count);
  void WriteBlock(int32_t handle, std::span<const uint8_t> bytes);

  // The stream of a handle, or null.
  FileStream* Find(int32_t handle);
  size_t OpenCount() const { return streams_.size(); }

 private:
  struct Entry {
    std::unique_ptr<FileStream> stream;
    // A memory stream's own copy of its bytes.
    std::vector<uint8_t> copy;
    std::function<void()> release;
  };

  int32_t Add(Entry entry);

  std::map<int32_t, Entry> streams_;
  int32_t next_handle_ = kFirstHandle;
};

// The bytes writeString writes for a text: a CR before every LF that does
// not already follow one.
std::string WithCarriageReturns(const std::string& text);

}  // namespace vorlax
