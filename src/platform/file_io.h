// Operating-system file handles: the service under FileStream and the path
// helpers. Paths given here are already expanded; on POSIX a backslash is a
// folder separator and a path that does not exist as written is looked up
// component by component without regard to letter case.
#pragma once
#include <cstdint>
#include <string>

namespace vorlax::platform {

// Where a seek distance counts from. The numbering is the scripts' (start,
// end, current), which differs from the C library's SEEK_SET, SEEK_CUR,
// SEEK_END; an enum class keeps the two from being mixed up.
enum class SeekOrigin : int { kStart = 0, kEnd = 1, kCurrent = 2 };

// An open OS file. Movable, closes itself.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool IsOpen() const { return native_ != kNone; }
  void Close();

  // Mode as FileStream takes it (0/1 read, 2 create/truncate write, 3 read/write, created if missing).
  // Goes through NativePath; files are created 0644 (less the umask) and not
  // inherited by programs the engine starts. A folder is not a file: refused.
  bool Open(const std::string& path, int mode);
  int64_t Read(void* buffer, int64_t n);
  // Reads up to n bytes starting at `offset` without moving the position;
  // several threads may read one handle this way at once.
  int64_t ReadAt(int64_t offset, void* buffer, int64_t n) const;
  int64_t Write(const void* buffer, int64_t n);
  // Returns the new position, or -1 (also for an origin outside the enum).
  int64_t Seek(int64_t distance, SeekOrigin origin);
  int64_t Tell() const;
  int64_t Size() const;
  bool Truncate(int64_t length);

 private:
  // A file descriptor on POSIX, a HANDLE on Windows.
  static constexpr intptr_t kNone = -1;
  intptr_t native_ = kNone;
};

// Maps an engine path (backslashes, any letter case) to the path that exists on
// disk. A leading drive prefix ("c:") is dropped. A component that does not
// exist as written takes the folder's entry equal to it without regard to
// case (of several, the first in case-insensitive order). From the first
// component that matches nothing (a file about to be created) the rest is
// kept as written, separators converted.
std::string NativePath(const std::string& path);

}  // namespace vorlax::platform
