// The path helpers on POSIX: files, folders, times and attributes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "platform/posix/native_files.h"
#include "text/text_compare.h"

namespace vorlax {
namespace {

using platform::IsFolder;
using platform::ResolvePath;
using platform::StatPath;

// The last component of a native path, trailing separators ignored.
std::string LastComponent(const std::string& native) {
  // Example: "/a/b//" gives "b"; a path of only separators, or an empty one, gives an empty name.
  size_t end = native.find_last_not_of('/');
  if (end == std::string::npos) return {};
  size_t start = native.rfind('/', end);
  start = (start == std::string::npos) ? 0 : start + 1;
  return native.substr(start, end + 1 - start);
}

// Removes "." and ".." and doubled separators from an absolute path without
// looking at the disk, as the original platform's full-path query does.
std::string NormalizeAbsolute(const std::string& path) {
  // The result is always absolute and ".." at the root is dropped: "/a/./b/../c//" gives "/a/c/",
  // keeping one trailing separator, and "/.." gives "/". The path must be non-empty, since
  // path.back() is read.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  if (result.empty()) return "/";
  if (path.back() == '/') result += '/';
  return result;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat info;
  // Anything that is not a folder counts as a file, devices and sockets included.
  return StatPath(ResolvePath(path), info) && !S_ISDIR(info.st_mode);
}

bool FolderExists(const std::string& path) { return IsFolder(ResolvePath(path)); }

std::optional<uint32_t> GetAttributes(const std::string& path) {
  std::string native = ResolvePath(path);
  struct stat info;
  if (!StatPath(native, info)) return std::nullopt;
  uint32_t flags = 0;
  // A path that cannot be examined gives no value; read-only reflects only the owner's write bit,
  // ignoring group and other.
  if ((info.st_mode & S_IWUSR) == 0) flags |= kAttrReadOnly;
  if (S_ISDIR(info.st_mode)) flags |= kAttrFolder;
  if (S_ISREG(info.st_mode)) flags |= kAttrArchive;
  std::string name = LastComponent(native);
  // A leading dot marks a hidden entry, but the "." and ".." names themselves are not hidden.
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") flags |= kAttrHidden;
  return flags;
}

bool SetAttributes(const std::string& path, uint32_t flags) {
  std::string native = ResolvePath(path);
  struct stat info;
  if (!StatPath(native, info)) return false;
  // Only read-only has a POSIX counterpart (the write bits); folder, archive,
  // hidden and system follow from what the entry is and are left alone.
  mode_t mode = info.st_mode & 07777;
  // Setting read-only clears all three write bits while clearing it restores only the owner's, so
  // group and other stay unable to write; masking with 07777 keeps the setuid, setgid and sticky
  // bits.
  if (flags & kAttrReadOnly) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else {
    mode |= S_IWUSR;
  }
  return ::chmod(native.c_str(), mode) == 0;
}

std::optional<std::string> FullPath(const std::string& path) {
  std::string native = ResolvePath(path);
  if (native.empty()) return std::nullopt;
  // A relative result is joined to the current folder; symbolic links are not followed, since
  // NormalizeAbsolute works only on the text.
  if (native[0] != '/') {
    std::string current = CurrentFolder();
    if (current.empty()) return std::nullopt;
    native = current + "/" + native;
  }
  return NormalizeAbsolute(native);
}

// Seconds since the epoch, or 0 when the path cannot be examined.
int64_t ModificationTime(const std::string& path) {
  struct stat info;
  if (!StatPath(ResolvePath(path), info)) return 0;
  return static_cast<int64_t>(info.st_mtime);
}

// The date fills the high 16 bits (years since 1980 in 7, month in 4, day in 5) and the time the
// low 16 (hour 5, minute 6, halved seconds 5). Example: 2024-03-15 14:30:45 gives date
// 44<<9|3<<5|15 = 22639 and time 14<<11|30<<5|22 = 29654, so an odd second is lost.
uint32_t GetFileDosTime(const std::string& path) {
  struct stat info;
  if (!StatPath(ResolvePath(path), info)) return 0;
  time_t seconds = info.st_mtime;
  struct tm local;
  if (!::localtime_r(&seconds, &local)) return 0;
  int year = local.tm_year + 1900;
  // MS-DOS times cover 1980 to 2107; clamp rather than wrap.
  if (year < 1980) return (0u << 9 | 1u << 5 | 1u) << 16;
  if (year > 2107) return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

bool SetFileDosTime(const std::string& path, uint32_t dos_time) {
  std::string native = ResolvePath(path);
  struct stat info;
  if (!StatPath(native, info)) return false;
  // The fields are unpacked as GetFileDosTime packs them; tm_isdst of -1 lets mktime decide
  // whether daylight saving applied on that date.
  uint32_t date = dos_time >> 16;
  uint32_t time = dos_time & 0xFFFF;
  struct tm local = {};
  local.tm_year = static_cast<int>((date >> 9) + 1980 - 1900);
  local.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  local.tm_mday = static_cast<int>(date & 31);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 63);
  local.tm_sec = static_cast<int>((time & 31) * 2);
  local.tm_isdst = -1;
  // Values no MS-DOS time can hold are refused rather than rolled over.
  if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 ||
      local.tm_min > 59 || local.tm_sec > 59) {
    return false;
  }
  time_t seconds = ::mktime(&local);
  if (seconds == static_cast<time_t>(-1)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time unchanged; only the modification time is set, in whole
  // seconds.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = seconds;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, native.c_str(), times, 0) == 0;
}

bool CopyFile(const std::string& from, const std::string& to) {
  // Both paths are case-resolved, so the destination takes the letter case of an existing entry
  // that differs only in case.
  return platform::CopyNativeFile(ResolvePath(from), ResolvePath(to));
}

bool DeleteFile(const std::string& path) {
  std::string native = ResolvePath(path);
  // unlink removes files and links but not folders, so deleting a folder fails.
  return !native.empty() && ::unlink(native.c_str()) == 0;
}

bool MoveFile(const std::string& from, const std::string& to) {
  std::string source = ResolvePath(from);
  struct stat source_info;
  // lstat is used so a symbolic link is moved as the link itself.
  if (source.empty() || ::lstat(source.c_str(), &source_info) != 0) return false;
  std::string target = ResolvePath(to);
  if (target.empty()) return false;
  struct stat target_info;
  if (::lstat(target.c_str(), &target_info) == 0) {
    if (target_info.st_dev != source_info.st_dev || target_info.st_ino != source_info.st_ino) {
      // The move never replaces another file: that file would be lost.
      return false;
    }
    // The same entry under another letter case: a rename of its case.
    target = platform::ResolveParentOnly(to);
  }
  // For a case-only change such as "save.dat" to "SAVE.DAT", ResolvePath(to) lands on save.dat
  // itself, so the target was replaced above by the name as written.
  if (::rename(source.c_str(), target.c_str()) == 0) return true;
  // Only a regular file is copied across file systems; a folder or link fails on EXDEV.
  if (errno != EXDEV || !S_ISREG(source_info.st_mode)) return false;
  // Across file systems: copy, then remove the original.
  if (!platform::CopyNativeFile(source, target)) return false;
  // If the original cannot be removed, the copy is removed too, so the move leaves only the
  // original.
  if (::unlink(source.c_str()) != 0) {
    ::unlink(target.c_str());
    return false;
  }
  return true;
}

bool SetCurrentFolder(const std::string& path) {
  std::string native = ResolvePath(path);
  return !native.empty() && ::chdir(native.c_str()) == 0;
}

std::string CurrentFolder() {
  std::vector<char> buffer(1024);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    // The buffer doubles from 1024 bytes while getcwd reports ERANGE; once past 1 MiB (the last
    // try uses 2 MiB), or on any other error, the result is empty.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool CreateFolders(const std::string& path) {
  std::string expanded = ExpandPath(path);
  if (expanded.empty()) return false;
  // Example: "Save\Games\Slot1" creates, in turn, "Save", "Save\Games" and "Save\Games\Slot1"; the
  // drive part and empty components from leading or doubled separators give no prefix.
  size_t start = PathPart(expanded, kPartDrive).size();
  for (size_t i = start; i <= expanded.size(); ++i) {
    if (i < expanded.size() && expanded[i] != '\\' && expanded[i] != '/') continue;
    // A prefix ending at a separator or at the end: one more component.
    if (i == start || expanded[i - 1] == '\\' || expanded[i - 1] == '/') continue;
    // Each prefix goes through NativePath, so an existing folder in another letter case is reused
    // instead of a twin being made.
    std::string native = platform::NativePath(expanded.substr(0, i));
    if (native.empty() || IsFolder(native)) continue;
    // EEXIST is tolerated even when the entry is a file; the final FolderExists check then reports
    // the failure.
    if (::mkdir(native.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return FolderExists(expanded);
}

int64_t FileSize(const std::string& path) {
  platform::FileHandle file;
  // FileHandle::Open refuses folders, so a folder, like a missing file, gives size 0.
  if (!file.Open(ExpandPath(path), kModeRead)) return 0;
  return file.Size();
}

std::vector<std::string> ListFolder(const std::string& pattern, int kind, bool with_folder) {
  std::vector<std::string> names;
  // kind 0 keeps only non-folders, 1 only folders, 2 both; any other value gives an empty list.
  if (kind < 0 || kind > 2) return names;
  std::string expanded = ExpandPath(pattern);
  std::string folder = PathPart(expanded, kPartDriveAndFolder);
  std::string wildcard = PathPart(expanded, kPartNameAndExtension);
  if (wildcard.empty()) return names;
  std::string native = platform::NativePath(folder);
  if (native.empty()) native.assign(1, '.');  // the current folder
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return names;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !WildcardMatch(wildcard, name)) continue;
    // Folder status follows symbolic links, and an entry that cannot be examined counts as a file.
    bool is_folder = IsFolder(native + "/" + name);
    if ((kind == 0 && is_folder) || (kind == 1 && !is_folder)) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  // Names are sorted case-insensitively rather than kept in listing order; with_folder prefixes
  // the folder part as given in the pattern, not its native form.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
  if (with_folder) {
    for (std::string& name : names) name = folder + name;
  }
  return names;
}

uint32_t PhysicalMemoryUnits() {
  uint64_t units = PhysicalMemoryBytes() / 1046512;
  // The quotient is clamped to UINT32_MAX rather than truncated.
  return units > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(units);
}

}  // namespace vorlax
