/*
 * Maps a regular file read-only into memory, so its bytes stay readable through data_ and size_
 * until Close or the destructor unmaps them. Open first closes any earlier mapping, and a failed
 * Open leaves the object closed.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/mapped_file.h"

namespace vorlax::platform {

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& path) {
  Close();
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  void* mapped = nullptr;
  // An empty file is not mapped: it opens with data_ null, size_ 0 and open_ true, and Close
  // unmaps only when data_ is set.
  if (info.st_size > 0) {
    mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
      ::close(fd);
      return false;
    }
  }
  // The mapping keeps the file; the descriptor is not needed.
  ::close(fd);
  data_ = static_cast<const uint8_t*>(mapped);
  size_ = info.st_size;
  open_ = true;
  return true;
}

void MappedFile::Close() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_));
  data_ = nullptr;
  size_ = 0;
  open_ = false;
}

}  // namespace vorlax::platform
