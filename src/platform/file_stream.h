// FileStream: a disk file or a caller-owned memory block, read and written
// little-endian. Failures never throw: they leave the failed flag set.
#pragma once
#include <cstdint>
#include <string>

#include "platform/file_io.h"
#include "platform/format.h"

namespace vorlax {

// Open modes as scripts and the engine pass them.
enum FileMode : int {
  kModeRead = 0,       // 0 and 1 open an existing file for reading
  kModeReadToo = 1,
  kModeWrite = 2,      // create or truncate for writing
  kModeReadWrite = 3,  // open or create for reading and writing
};

// Seek origins.
enum SeekOrigin : int { kSeekStart = 0, kSeekEnd = 1, kSeekCurrent = 2 };

class FileStream {
 public:
  // Capacity of a line or string buffer handed to ReadLine/ReadString (1023 characters and a NUL).
  static constexpr int kLineCapacity = 1024;

  FileStream() = default;
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Closes whatever was open, expands `name` (ExpandPath) and opens it; on
  // failure tries each folder of the ';'-separated `folder_list` joined to the
  // name with a backslash. The first success wins and its path is kept.
  bool Open(const char* folder_list, const char* name, int mode);
  // Reads from the caller's block (not copied; it must outlive the stream).
  // Modes 2 and 3 are refused.
  bool OpenMemory(const uint8_t* block, int64_t size, int mode);
  void Close();

  // Reads up to n bytes; returns the count. Reading nothing sets failed.
  int64_t Read(void* buffer, int64_t n);
  // n = 8, 16 or 32 bits little-endian; other n give 0.
  uint32_t ReadBits(int n);
  // Disk streams only.
  int64_t Write(const void* buffer, int64_t n);
  bool WriteBits(uint32_t value, int n);
  // Formats at most 1023 characters and writes them with every CR LF, lone CR
  // or lone LF turned into CR LF. Returns the bytes written.
  int64_t WriteText(const char* format, ...) VORLAX_PRINTF(2, 3);
  // The same for text that is not a format.
  int64_t WriteTextString(const std::string& text);

  // Reads a line ending at CR, LF or CR LF, at most 1023 characters. Returns
  // nullptr when the stream has failed. Without a buffer (capacity
  // kLineCapacity) the line is kept in this stream's own line buffer.
  const char* ReadLine(char* buffer = nullptr);
  // Reads characters up to (not including) a NUL, at most size - 1; size 0
  // means 1024. Without a buffer, uses the stream's own buffer (1024 bytes).
  const char* ReadString(char* buffer = nullptr, int size = 0);

  // Origin kSeekStart, kSeekEnd or kSeekCurrent; returns the new position.
  int64_t Seek(int64_t distance, int origin);
  void Rewind();
  void SeekEnd();
  int64_t Tell() const;
  int64_t Size() const;
  // Rewinds and cuts a disk file to length 0.
  bool Truncate();

  bool IsFailed() const { return failed_; }
  bool IsOpen() const;
  bool IsMemory() const { return memory_ != nullptr; }
  const std::string& FullName() const { return full_name_; }
  int Mode() const { return mode_; }

  // The asset id when the memory block is an asset, 0 otherwise.
  int32_t asset_id = 0;

 private:
  bool ReadByte(uint8_t& byte);
  void UnreadByte();

  platform::FileHandle file_;
  const uint8_t* memory_ = nullptr;
  int64_t position_ = 0;
  int64_t last_index_ = -1;
  std::string full_name_;
  int mode_ = 0;
  bool failed_ = true;
  char line_buffer_[kLineCapacity] = {};
};

}  // namespace vorlax
