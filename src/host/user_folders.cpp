#include "host/user_folders.h"

#include "platform/environment.h"
#include "platform/paths.h"
#include "text/text_compare.h"

namespace vorlax {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The folder with exactly one trailing backslash, the form every folder
// variable takes.
std::string WithBackslash(std::string folder) {
  if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  return folder + "\\";
}

}  // namespace

FolderSources FolderSources::Standard() {
  FolderSources sources;
  sources.executable_path = ExecutablePath();
  sources.user_data_folder = UserDataFolder();
  sources.desktop_folder = DesktopFolder();
  sources.system_folder = SystemFolder();
  return sources;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

UserFolders SetUpUserFolders(const FolderSources& sources, const std::string& company_name,
                             const std::string& base_name) {
  UserFolders folders;
  std::string game = FolderOf(sources.executable_path);
  // An executable invoked without a folder lives in the current one.
  folders.game = WithBackslash(game.empty() ? CurrentFolder() : game);

  if (sources.user_data_folder) {
    folders.userdata = WithBackslash(*sources.user_data_folder) + company_name + "\\";
    if (sources.desktop_folder) folders.desktop = WithBackslash(*sources.desktop_folder);
  } else {
    // Without the per-user folder there is no desktop either.
    folders.userdata = WithBackslash(sources.system_folder) + company_name + "\\";
  }
  folders.user = folders.userdata + base_name + "\\";
  CreateFolders(folders.userdata);
  CreateFolders(folders.user);
  folders.user_ini = folders.user + base_name + ".ini";

  SetPathVariable("game", folders.game);
  SetPathVariable("userdata", folders.userdata);
  SetPathVariable("user", folders.user);
  if (folders.desktop) SetPathVariable("desktop", *folders.desktop);
  SetPathVariable("userINI", folders.user_ini);
  return folders;
}

std::string CoreDumpPath(const std::string& configured, const UserFolders& folders) {
  // A drive letter means nothing here; the Windows default lands in the user folder.
  if (configured.empty() || EqualsIgnoringCase(configured, "c:\\TBCoreDump.txt"))
    return folders.user + "TBCoreDump.txt";
  return configured;
}

}  // namespace vorlax
