/*
 * Bridges engine paths to POSIX calls: ResolvePath and ResolveParentOnly expand path variables and
 * match letter case through NativePath, and the stat helpers and CopyNativeFile then work on the
 * native strings those return.
 */
#include "platform/posix/native_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace vorlax::platform {

std::string ResolvePath(const std::string& path) { return NativePath(ExpandPath(path)); }

std::string ResolveParentOnly(const std::string& path) {
  std::string expanded = ExpandPath(path);
  std::string folder = PathPart(expanded, kPartDriveAndFolder);
  std::string name = PathPart(expanded, kPartNameAndExtension);
  std::string native_folder = NativePath(folder);
  // A separator goes between folder and name unless the folder already ends in one; an empty
  // folder leaves just the name, relative to the current folder.
  if (!native_folder.empty() && native_folder.back() != '/') native_folder += '/';
  return native_folder + name;
}

// An empty path fails without calling stat; stat follows symbolic links, so a link reports its
// target and a dangling link fails.
bool StatPath(const std::string& native, struct stat& info) {
  return !native.empty() && ::stat(native.c_str(), &info) == 0;
}

bool IsFolder(const std::string& native) {
  struct stat info;
  return StatPath(native, info) && S_ISDIR(info.st_mode);
}

bool CopyNativeFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat source;
  if (::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
    ::close(in);
    return false;
  }
  // Truncating the destination would destroy the source when both are one file.
  struct stat existing;
  if (::stat(to.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    ::close(in);
    return false;
  }
  // The source's permission bits apply only when the destination is created; an existing
  // destination keeps its own mode and is truncated.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, source.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    // The copy moves 64 KiB at a time; an interrupted read or write is repeated, and a short write
    // continues from where it stopped.
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    ssize_t done = 0;
    while (done < got) {
      ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  ::close(in);
  if (ok) {
    // Access and modification times come from the source's stat; failing to set them fails the
    // whole copy.
    struct timespec times[2] = {source.st_atim, source.st_mtim};
    ok = ::futimens(out, times) == 0;
  }
  // A failed close also counts as a failed copy, and any failure removes the destination,
  // including an existing file that was already truncated.
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace vorlax::platform
