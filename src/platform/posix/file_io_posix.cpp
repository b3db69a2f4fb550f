// FileHandle on POSIX file descriptors, and the mapping of engine paths
// (backslashes, drive prefixes, any letter case) onto the POSIX file system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "text/text_compare.h"

namespace vorlax::platform {
namespace {

int Fd(intptr_t native) { return static_cast<int>(native); }

bool PathExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case;
// when several do, the first in case-insensitive order, so the choice does
// not depend on the order the file system lists them in.
bool FindEntryNoCase(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (!EqualNoCase(candidate, name)) continue;
    if (!any || LessNoCase(candidate, found)) found.assign(candidate);
    any = true;
  }
  ::closedir(dir);
  return any;
}

}  // namespace

FileHandle::~FileHandle() { Close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept : native_(other.native_) { other.native_ = kNone; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    native_ = other.native_;
    other.native_ = kNone;
  }
  return *this;
}

void FileHandle::Close() {
  if (native_ != kNone) {
    ::close(Fd(native_));
    native_ = kNone;
  }
}

bool FileHandle::Open(const std::string& path, int mode) {
  Close();
  int flags = 0;
  switch (mode) {
    case 0:
    case 1:
      flags = O_RDONLY;
      break;
    case 2:
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 3:
      flags = O_RDWR | O_CREAT;
      break;
    default:
      return false;
  }
  if (path.empty()) return false;
  std::string native = NativePath(path);
  int fd;
  do {
    fd = ::open(native.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // A folder opens for reading on POSIX, but it is not a file.
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  native_ = fd;
  return true;
}

int64_t FileHandle::Read(void* buffer, int64_t n) {
  if (native_ == kNone || n <= 0 || !buffer) return 0;
  auto* bytes = static_cast<char*>(buffer);
  int64_t total = 0;
  while (total < n) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(n - total, INT_MAX));
    ssize_t got = ::read(Fd(native_), bytes + total, chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += got;
  }
  return total;
}

int64_t FileHandle::ReadAt(int64_t offset, void* buffer, int64_t n) const {
  if (native_ == kNone || n <= 0 || !buffer || offset < 0) return 0;
  auto* bytes = static_cast<char*>(buffer);
  int64_t total = 0;
  while (total < n) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(n - total, INT_MAX));
    ssize_t got = ::pread(Fd(native_), bytes + total, chunk, static_cast<off_t>(offset + total));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += got;
  }
  return total;
}

int64_t FileHandle::Write(const void* buffer, int64_t n) {
  if (native_ == kNone || n <= 0 || !buffer) return 0;
  const auto* bytes = static_cast<const char*>(buffer);
  int64_t total = 0;
  while (total < n) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(n - total, INT_MAX));
    ssize_t put = ::write(Fd(native_), bytes + total, chunk);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    total += put;
  }
  return total;
}

int64_t FileHandle::Seek(int64_t distance, SeekOrigin origin) {
  if (native_ == kNone) return -1;
  int whence;
  switch (origin) {
    case SeekOrigin::kStart:
      whence = SEEK_SET;
      break;
    case SeekOrigin::kEnd:
      whence = SEEK_END;
      break;
    case SeekOrigin::kCurrent:
      whence = SEEK_CUR;
      break;
    default:
      return -1;
  }
  off_t position = ::lseek(Fd(native_), static_cast<off_t>(distance), whence);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t FileHandle::Tell() const {
  if (native_ == kNone) return -1;
  off_t position = ::lseek(Fd(native_), 0, SEEK_CUR);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t FileHandle::Size() const {
  if (native_ == kNone) return 0;
  struct stat info;
  if (::fstat(Fd(native_), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_size);
}

bool FileHandle::Truncate(int64_t length) {
  if (native_ == kNone || length < 0) return false;
  return ::ftruncate(Fd(native_), static_cast<off_t>(length)) == 0;
}

std::string NativePath(const std::string& path) {
  std::string text = path;
  // A drive prefix names nothing on POSIX.
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    text.erase(0, 2);
  }
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.empty() || PathExists(text)) return text;

  // Walk the components, keeping each one that exists as written and
  // otherwise taking the folder's entry that matches without regard to case.
  // From the first component that matches nothing, the rest is kept as
  // written (a file or folders about to be created).
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    if (slash > start) parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  bool absolute = text[0] == '/';
  bool trailing = text.back() == '/';
  std::string result = absolute ? "/" : "";
  bool resolving = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string name = part;
    if (resolving && part != "." && part != "..") {
      std::string candidate = result + part;
      if (!PathExists(candidate)) {
        std::string found;
        if (FindEntryNoCase(result, part, found)) {
          name = found;
        } else {
          resolving = false;
        }
      }
    }
    result += name;
    if (i + 1 < parts.size() || trailing) result += '/';
  }
  return result;
}

}  // namespace vorlax::platform
