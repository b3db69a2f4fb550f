// The recycle bin on POSIX desktops: the freedesktop.org trash in the user's
// data folder. Each trashed entry has a NAME.trashinfo record holding its
// original path and deletion date, so file managers can restore it.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/posix/native_files.h"

namespace vorlax {
namespace {

// Percent-encodes a path for the Path key as the trash specification asks
// (a URL path: unreserved characters and '/' stay as they are).
std::string EncodeTrashPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool RecycleFile(const std::string& path) {
  std::optional<std::string> absolute = FullPath(path);
  if (!absolute) return false;
  std::string source = *absolute;
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  struct stat info;
  if (source == "/" || ::lstat(source.c_str(), &info) != 0) return false;

  std::optional<std::string> data = UserDataFolder();
  if (!data) return false;
  std::string trash = *data + "/Trash";
  std::string files = trash + "/files";
  std::string infos = trash + "/info";
  if (!MakeFolder(trash) || !MakeFolder(files) || !MakeFolder(infos)) return false;

  std::string base = source.substr(source.rfind('/') + 1);
  time_t now = ::time(nullptr);
  struct tm local;
  char date[32] = "";
  if (::localtime_r(&now, &local)) ::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::string record = "[Trash Info]\nPath=" + EncodeTrashPath(source) + "\nDeletionDate=" + date + "\n";

  // The info file is created exclusively first: it claims the name, so two
  // trashings of files with one name never take the same slot.
  for (int attempt = 1; attempt < 10000; ++attempt) {
    std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
    std::string info_path = infos + "/" + name + ".trashinfo";
    std::string target = files + "/" + name;
    int fd = ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool written = WriteAll(fd, record);
    if (::close(fd) != 0) written = false;
    struct stat existing;
    if (!written || ::lstat(target.c_str(), &existing) == 0) {
      ::unlink(info_path.c_str());
      if (!written) return false;
      continue;
    }
    if (::rename(source.c_str(), target.c_str()) == 0) return true;
    // Another file system: copy a plain file across, then remove the original.
    bool moved = errno == EXDEV && S_ISREG(info.st_mode) && platform::CopyNativeFile(source, target);
    if (moved && ::unlink(source.c_str()) != 0) {
      ::unlink(target.c_str());
      moved = false;
    }
    if (!moved) ::unlink(info_path.c_str());
    return moved;
  }
  return false;
}

}  // namespace vorlax
