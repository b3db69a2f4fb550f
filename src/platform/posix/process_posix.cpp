#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/file_io.h"
#include "platform/process.h"

extern char** environ;

namespace vorlax {

namespace {

// Spawns argv[0] (searched on PATH) and returns its process id, or -1.
pid_t Spawn(const std::vector<std::string>& words) {
  if (words.empty() || words[0].empty()) return -1;
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// A started program is never waited for by the caller; a detached waiter
// collects its exit so that it does not linger as a zombie.
void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

void ExitProcess(int code) {
  std::fflush(nullptr);
  std::exit(code);
}

int RunCommandLine(const std::string& command_line) {
  pid_t pid = Spawn({"/bin/sh", "-c", command_line});
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

std::vector<std::string> SplitCommandLine(const std::string& command_line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

bool StartProcess(const std::string& command_line) {
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) return false;
  // The program may be named with the engine's path conventions.
  if (words[0].find_first_of("/\\") != std::string::npos) words[0] = platform::NativePath(words[0]);
  pid_t pid = Spawn(words);
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

bool OpenDocument(const std::string& path) {
  if (path.empty()) return false;
  pid_t pid = Spawn({"xdg-open", platform::NativePath(path)});
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

}  // namespace vorlax
