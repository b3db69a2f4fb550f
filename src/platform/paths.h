// Path variables and the file-system helpers scripts and the engine use.
// Every path argument is expanded with ExpandPath first. Failures are false,
// 0 or an empty result; nothing here reports errors.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorlax {

// The process-wide table of path variables ("game", "user", "userINI", ...).
// One owner object; tests may Clear() it. Safe to use from preload threads.
class PathVariables {
 public:
  static PathVariables& Instance();
  void Set(const std::string& name, const std::string& value);  // enter or replace; names ignore case
  std::optional<std::string> Get(const std::string& name) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> entries_;
};

void SetPathVariable(const std::string& name, const std::string& folder);
// "$name\rest" becomes the value of name followed by rest; "$name" alone the
// value. The name ends at the first backslash (or slash, a separator too on
// POSIX). Values normally end in a separator; when one does not and a rest
// follows, a backslash is put between them rather than gluing the two names.
// An unknown name, or any path not starting with '$', is returned unchanged.
std::string ExpandPath(const std::string& path);

// Script attribute bits.
enum FileAttribute : uint32_t {
  kAttrReadOnly = 1,
  kAttrFolder = 2,
  kAttrArchive = 4,
  kAttrHidden = 8,
  kAttrSystem = 16,
};

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// nullopt for a missing path.
std::optional<uint32_t> GetAttributes(const std::string& path);
bool SetAttributes(const std::string& path, uint32_t flags);
std::optional<std::string> FullPath(const std::string& path);
int64_t ModificationTime(const std::string& path);  // seconds since 1970, 0 when missing
// Last-write time in local time packed as MS-DOS date (high 16 bits) and time (low 16 bits).
uint32_t GetFileDosTime(const std::string& path);
bool SetFileDosTime(const std::string& path, uint32_t dos_time);
bool CopyFile(const std::string& from, const std::string& to);  // keeps the source's last-write time
bool DeleteFile(const std::string& path);
bool MoveFile(const std::string& from, const std::string& to);
bool SetCurrentFolder(const std::string& path);
std::string CurrentFolder();
bool RecycleFile(const std::string& path);
bool CreateFolders(const std::string& path);
int64_t FileSize(const std::string& path);

enum PathPartKind : int {
  kPartDrive = 1,
  kPartFolder = 2,
  kPartName = 3,
  kPartExtension = 4,
  kPartDriveAndFolder = 5,
  kPartNameAndExtension = 6,
};
// Splits the text as written (not expanded, nothing looked up on disk), with
// '\' and '/' both separators:
//   drive      "X:" when the text starts with a letter and a colon, else "";
//   folder     everything after the drive up to and including the last
//              separator, separators kept as written ("" when there is none);
//   name       the rest up to its last dot;
//   extension  from that last dot on, the dot included ("" without a dot), so
//              ".profile" is all extension and "a.tar.gz" is "a.tar" + ".gz";
//   5 and 6    drive + folder and name + extension.
// Any other kind gives "".
std::string PathPart(const std::string& path, int kind);

// The entries of the pattern's folder (its drive and folder part, expanded)
// whose names match its name part, a wildcard with '*' and '?' compared
// without regard to case ("*.*" matches every name). kind 0 files, 1 folders,
// 2 both; with_folder prefixes each name with the pattern's drive and folder
// as written. "." and ".." are never listed. Sorted by name, case ignored.
std::vector<std::string> ListFolder(const std::string& pattern, int kind, bool with_folder);

struct DriveInfo {
  std::string root;  // upper-cased on Windows; the mount point on POSIX
  int kind = 0;      // 1 removable, 2 fixed, 3 CD-ROM, 4 remote, 5 RAM disk, 0 other
};
std::vector<DriveInfo> ListDrives();
// On POSIX the labels come from /dev/disk/by-label; the variable's value is
// the mount point followed by a '/'. False when no label is available.
bool FindDriveByVolume(const std::string& label, int kind, const std::string& variable);

// The filter list the open and save dialogs offer for an extension text:
// "*.EXT Files", NUL, "*.EXT", NUL; or "TEXT Files", NUL, "TEXT", NUL when
// the text already holds ';', '*' or '.'. The NULs are inside the string; its
// c_str() adds the second NUL that ends the list. Without an extension the
// open dialog offers "All Files" with "*.*" and the save dialog nothing ("").
std::string DialogFilter(const std::string& extension, bool open_dialog);
// The chosen path, or nullopt when cancelled. POSIX has no native file
// dialog: zenity or kdialog is run when a display exists; without a display
// or either program both give nullopt, as a cancelled dialog does.
std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& extension, bool allow_many);
std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& extension);

// Total physical memory in units of 1046512 bytes.
uint32_t PhysicalMemoryUnits();

// Each byte that does not begin or continue a valid UTF-8 sequence (overlong
// forms, surrogates, values past U+10FFFF, cut sequences) becomes U+FFFD.
std::u16string Utf8ToWide(const std::string& text);
std::string XorText(const std::string& text, uint8_t key);

}  // namespace vorlax
