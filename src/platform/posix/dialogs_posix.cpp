// The open and save dialogs on POSIX. SDL has no file dialog, so the
// desktop's dialog program is run: zenity, else kdialog. It is started
// directly (no shell: the title is one argument, never parsed), its answer
// read from its standard output. Without a display, or without either
// program, the dialog counts as cancelled. The child cannot change this
// process's current folder, so the dialogs always keep it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/message_box.h"
#include "platform/paths.h"

extern char** environ;

namespace vorlax {
namespace {

// The program's full path when an executable of that name is on PATH.
std::optional<std::string> FindProgram(const std::string& name) {
  const std::string path = GetEnvironmentVariable("PATH").value_or("/usr/bin:/bin");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry stands for the current folder.
    const std::string candidate = (end > start ? path.substr(start, end - start) : std::string(1, '.')) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Name and pattern of the filter an extension asks for; none without one.
std::optional<std::pair<std::string, std::string>> FilterOf(const std::string& extension) {
  if (extension.empty()) return std::nullopt;
  const std::string list = DialogFilter(extension, true);
  const size_t split = list.find('\0');
  if (split == std::string::npos) return std::nullopt;
  const size_t end = list.find('\0', split + 1);
  return std::make_pair(list.substr(0, split), list.substr(split + 1, end - split - 1));
}

std::vector<std::string> DialogArguments(const std::string& program, const std::string& title,
                                         const std::string& extension, bool save) {
  const auto filter = FilterOf(extension);
  const bool zenity = program.size() >= 6 && program.compare(program.size() - 6, 6, "zenity") == 0;
  std::vector<std::string> words{program};
  if (zenity) {
    words.insert(words.end(), {"--file-selection", "--title=" + title});
    if (save) words.insert(words.end(), {"--save", "--confirm-overwrite"});
    if (filter) words.push_back("--file-filter=" + filter->first + " | " + filter->second);
  } else {
    // kdialog asks before overwriting on its own.
    words.insert(words.end(), {"--title", title, save ? "--getsavefilename" : "--getopenfilename",
                               CurrentFolder()});
    if (filter) words.push_back(filter->second + "|" + filter->first);
  }
  return words;
}

// Runs the program and gives its standard output when it ends with status 0.
std::optional<std::string> RunForAnswer(const std::vector<std::string>& words) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  // The toolkits' warnings are no concern of the game's output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  std::string answer;
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      answer.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(pipe_ends[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  if (answer.empty()) return std::nullopt;
  return answer;
}

std::optional<std::string> RunDialog(const std::string& title, const std::string& extension, bool save) {
  if (!HasDisplay()) return std::nullopt;
  std::optional<std::string> program = FindProgram("zenity");
  if (!program) program = FindProgram("kdialog");
  if (!program) return std::nullopt;
  return RunForAnswer(DialogArguments(*program, title, extension, save));
}

}  // namespace

std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& extension, bool) {
  // One file is chosen even when more are allowed: the answer is one path.
  return RunDialog(title, extension, false);
}

std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& extension) {
  return RunDialog(title, extension, true);
}

}  // namespace vorlax
