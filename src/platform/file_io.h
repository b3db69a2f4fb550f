// Operating-system file handles: the service under FileStream and the path
// helpers. Paths given here are already expanded; on POSIX a backslash is a
// folder separator and a path that does not exist as written is looked up
// component by component without regard to letter case.
#pragma once
#include <cstdint>
#include <string>

namespace vorlax::platform {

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
  bool Open(const std::string& path, int mode);
  int64_t Read(void* buffer, int64_t n);
  int64_t Write(const void* buffer, int64_t n);
  // origin: 0 start, 1 end, 2 current (FileStream's numbering). Returns the new position or -1.
  int64_t Seek(int64_t distance, int origin);
  int64_t Tell() const;
  int64_t Size() const;
  bool Truncate(int64_t length);

 private:
  // A file descriptor on POSIX, a HANDLE on Windows.
  static constexpr intptr_t kNone = -1;
  intptr_t native_ = kNone;
};

// Maps an engine path (backslashes, any letter case) to the path that exists on
// disk; when nothing matches, the path with separators converted.
std::string NativePath(const std::string& path);

}  // namespace vorlax::platform
