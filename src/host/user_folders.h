// The per-user folders and the path variables start-up registers.
#pragma once
#include <optional>
#include <string>

namespace vorlax {

// Where the folders come from; Standard() asks the platform.
struct FolderSources {
  // The executable as it was invoked.
  std::string executable_path;
  // The per-user application-data folder, when the system offers one.
  std::optional<std::string> user_data_folder;
  std::optional<std::string> desktop_folder;
  // Used when there is no application-data folder.
  std::string system_folder;

  static FolderSources Standard();
};

// The values registered; folders end in a backslash, user_ini is a file.
struct UserFolders {
  std::string game;
  std::string userdata;
  std::string user;
  std::optional<std::string> desktop;
  std::string user_ini;
};

// The folder part of a path with its trailing separator ("" when there is none).
std::string FolderOf(const std::string& path);
// The file name without folder and extension.
std::string BaseNameOf(const std::string& path);

// Works out the folders, creates userdata and user, and registers the path
// variables game, userdata, user, desktop (when known) and userINI.
UserFolders SetUpUserFolders(const FolderSources& sources, const std::string& company_name,
                             const std::string& base_name);

// The core dump file to write: the Windows default "c:\TBCoreDump.txt" (or no
// name at all) means TBCoreDump.txt in the user folder.
std::string CoreDumpPath(const std::string& configured, const UserFolders& folders);

}  // namespace vorlax
