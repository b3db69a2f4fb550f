// FileStream: a disk file or a caller-owned memory block, read and written
// little-endian. Failures never throw: they leave the failed flag set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "text/format.h"

namespace vorlax {

using platform::SeekOrigin;

// Open modes as scripts and the engine pass them.
enum FileMode : int {
  kModeRead = 0,       // 0 and 1 open an existing file for reading
  kModeReadToo = 1,
  kModeWrite = 2,      // create or truncate for writing
  kModeReadWrite = 3,  // open or create for reading and writing
};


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

  // Reads up to n bytes; returns the count. Reading nothing sets failed (a
  // request for n <= 0 bytes reads nothing and leaves the flag alone).
  int64_t Read(void* buffer, int64_t n);
  // Reads up to n bytes of a disk file at `offset`, leaving the position, the
  // read-ahead and the failed flag as they are, so other threads may read
  // other parts of the file this way while this stream is in use. Memory and
  // closed streams read nothing.
  int64_t ReadAt(int64_t offset, void* buffer, int64_t n) const;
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

  // Reads a line ending at CR, LF or CR LF, at most 1023 characters; a CR
  // followed by anything but LF leaves that character unread. Returns nullptr
  // when the stream has failed, or when it fails now before reading anything
  // (so a file ending in a line end gives no extra empty line); a last line
  // without an end is returned and the next call gives nullptr. Without a
  // buffer (capacity kLineCapacity) the line is kept in this stream's own
  // line buffer, so streams on different threads do not share one.
  const char* ReadLine(char* buffer = nullptr);
  // Reads characters up to (not including) a NUL, at most size - 1; the NUL
  // is consumed. size 0 means 1024; a negative size reads nothing (nullptr).
  // Without a buffer, uses the stream's own buffer (1024 bytes; a larger size
  // is cut to it). nullptr as for ReadLine.
  const char* ReadString(char* buffer = nullptr, int size = 0);

  // Returns the new position,
  // or -1 (position unchanged) when it would lie before the start or the
  // origin is unknown. From the end, a disk file goes to size + distance and
  // a memory stream to last index - distance. A successful seek clears the
  // failed flag of an open stream, so a stream read to its end can be
  // rewound and read again. A memory stream may be placed past its end
  // from the start or the current position (reads there give nothing), but
  // from the end only on its data or just after its last byte.
  int64_t Seek(int64_t distance, SeekOrigin origin);
  void Rewind();
  // Disk: at the size. Memory: at the last index.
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
  const char* ReadUntil(char* buffer, int max_chars, bool line);
  int64_t ReadDisk(void* buffer, int64_t n);
  // Gives the read-ahead back to the file so that its position is the
  // stream's position again (before a seek, write or truncate).
  void DropReadAhead();
  int64_t WriteConverted(const std::string& text);

  platform::FileHandle file_;
  const uint8_t* memory_ = nullptr;
  int64_t position_ = 0;
  int64_t last_index_ = -1;
  std::string full_name_;
  int mode_ = 0;
  bool failed_ = true;
  char line_buffer_[kLineCapacity] = {};
  // Read-ahead of a disk stream: lines are read byte by byte.
  std::vector<uint8_t> read_ahead_;
  size_t read_ahead_pos_ = 0;
};

}  // namespace vorlax
