#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"

namespace vorlax {

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& lock_file_path) {
  Release();
  error_ = false;
  std::string native = platform::NativePath(ExpandPath(lock_file_path));
  int fd = native.empty() ? -1 : ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = true;
    return false;
  }
  // flock locks belong to the open file description, so a second open() of
  // the same file, even in this process, is refused while this one holds it.
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    error_ = errno != EWOULDBLOCK;
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (handle_ >= 0) {
    ::flock(static_cast<int>(handle_), LOCK_UN);
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
}

}  // namespace vorlax
