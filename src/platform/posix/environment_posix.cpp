/*
 * Answers environment and location questions on POSIX: reads and sets environment variables,
 * records the executable path in the shared process state, and finds the user's home, data and
 * desktop folders. HomeFolder prefers HOME and falls back to the password database; UserDataFolder
 * builds on it and creates the folder when missing. SetExecutablePath turns argv[0] into an
 * absolute path the way the shell found it, and ExecutablePath returns that, or the /proc/self/exe
 * link when nothing was stored.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/posix/native_files.h"
#include "platform/process_state.h"

namespace vorlax {
namespace {

std::optional<std::string> HomeFolder() {
  std::optional<std::string> home = GetEnvironmentVariable("HOME");
  if (home && !home->empty()) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  // getpwuid_r keeps the entry's strings in this buffer; an entry too large for it makes the call
  // fail, which gives nullopt.
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0]) {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

// Creates every missing folder of an absolute native path (private to the user).
bool MakeFolders(const std::string& path) {
  // Stops at each '/' and at the end: for "/a/b" the prefixes tried are "/a" and "/a/b"; starting
  // at 1 skips the root.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (platform::IsFolder(prefix)) continue;
    // EEXIST also covers a folder made meanwhile by another process; a file of that name gives
    // EEXIST as well, which the final IsFolder check catches.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return platform::IsFolder(path);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  // Folders also pass access with X_OK, so the S_ISREG test keeps a PATH lookup from returning
  // one.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Joins a relative path to the current folder; "." components are dropped but
// nothing is resolved, so a symbolic link keeps its own name.
std::string MakeAbsolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string result = CurrentFolder();
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    // Empty parts from doubled or trailing slashes are dropped like "."; ".." is kept as written,
    // so "../x" in "/home/u" gives "/home/u/../x".
    if (!part.empty() && part != ".") {
      if (result.empty() || result.back() != '/') result += '/';
      result += part;
    }
    start = slash + 1;
  }
  return result;
}

// The program as the shell found it: a bare name was looked up along PATH.
std::string FindInSearchPath(const std::string& name) {
  std::optional<std::string> search = GetEnvironmentVariable("PATH");
  // Without PATH nothing is searched, and SetExecutablePath falls back to MakeAbsolute on the bare
  // name.
  if (!search) return {};
  size_t start = 0;
  while (start <= search->size()) {
    size_t end = search->find(':', start);
    if (end == std::string::npos) end = search->size();
    // An empty entry stands for the current folder.
    std::string candidate = end > start ? search->substr(start, end - start) : std::string(1, '.');
    candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return MakeAbsolute(candidate);
    start = end + 1;
  }
  return {};
}

}  // namespace

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

bool SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
  if (name.empty() || name.find('=') != std::string::npos) return false;
  // A nullopt value removes the variable rather than setting it to empty text.
  if (!value) return ::unsetenv(name.c_str()) == 0;
  return ::setenv(name.c_str(), value->c_str(), 1) == 0;
}

void SetExecutablePath(const char* argv0) {
  std::string path;
  if (argv0 && argv0[0]) {
    std::string invoked = argv0;
    // A name without a slash was found along PATH, so it is looked up the same way; a name with
    // one is taken relative to the current folder unless absolute.
    if (invoked.find('/') == std::string::npos) path = FindInSearchPath(invoked);
    if (path.empty()) path = MakeAbsolute(invoked);
  }
  auto& state = platform::ProcessState::Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  // An empty or null argv0 stores an empty path, which makes ExecutablePath fall back to the
  // kernel's link.
  state.executable_path = path;
}

std::string ExecutablePath() {
  auto& state = platform::ProcessState::Instance();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.executable_path.empty()) return state.executable_path;
  }
  // Not told how the program was invoked: the kernel's view of it.
  std::vector<char> buffer(4096);
  // readlink adds no terminating NUL, so the string is built from the returned length.
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::optional<std::string> UserDataFolder() {
  std::string folder;
  std::optional<std::string> data_home = GetEnvironmentVariable("XDG_DATA_HOME");
  // The base directory specification ignores relative values.
  if (data_home && !data_home->empty() && (*data_home)[0] == '/') {
    folder = *data_home;
  } else {
    std::optional<std::string> home = HomeFolder();
    if (!home) return std::nullopt;
    folder = *home + "/.local/share";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!MakeFolders(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> DesktopFolder() {
  std::optional<std::string> desktop = GetEnvironmentVariable("XDG_DESKTOP_DIR");
  // The variable counts only when it names an existing folder; otherwise the Desktop folder under
  // home is tried.
  if (desktop && !desktop->empty() && platform::IsFolder(*desktop)) return desktop;
  std::optional<std::string> home = HomeFolder();
  if (home && platform::IsFolder(*home + "/Desktop")) return *home + "/Desktop";
  return std::nullopt;
}

std::string SystemFolder() {
  std::optional<std::string> home = GetEnvironmentVariable("HOME");
  // Falls back to /tmp when HOME is unset or empty; the password database is not consulted here.
  return (home && !home->empty()) ? *home : std::string("/tmp");
}

uint64_t PhysicalMemoryBytes() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long page_size = ::sysconf(_SC_PAGE_SIZE);
  // Either sysconf value being unavailable makes the total 0.
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

}  // namespace vorlax
