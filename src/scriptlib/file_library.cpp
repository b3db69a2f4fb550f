/*
 * Turns platform calls on files, folders and drives into the numbers and texts scripts expect.
 * Delete and move give fixed results, the other calls give success flags of 1 or 0, and copy gives
 * 0 on success. File sizes are clamped, and drive letters are built from the mount table.
 * PlatformDriveKind maps a script drive type back to the platform's kind, so that
 * AliasVolumeResult can look a drive up by the type DriveTypes reported.
 */
#include "scriptlib/file_library.h"

#include <algorithm>
#include <climits>

namespace vorlax {
namespace {

// Indexes into the A..Z array, where A is 0.
constexpr int kLetterC = 2;
constexpr int kLetterD = 3;
constexpr int kFixed = 2;
constexpr int kOther = -1;

// Where desktops mount the volumes a user plugs in or connects to.
bool IsVolumeMount(const std::string& mount_point) {
  for (const char* folder : {"/media/", "/mnt/", "/run/media/"}) {
    const std::string prefix = folder;
    // The mount point must be longer than the folder, so "/media/" itself does not count as a
    // volume.
    if (mount_point.size() > prefix.size() && mount_point.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Kinds 1 to 5 already match the script numbers; every other kind, 0 included, becomes -1.
int32_t ScriptDriveType(int kind) { return kind >= 1 && kind <= 5 ? kind : kOther; }

}  // namespace

int32_t IsFileResult(const std::string& path) { return FileExists(path) ? 1 : 0; }

int32_t DeleteResult(const std::string& path) {
  DeleteFile(path);
  return -1;
}

int32_t MoveResult(const std::string& from, const std::string& to) {
  MoveFile(from, to);
  return 0;
}

int32_t CopyResult(const std::string& from, const std::string& to) { return CopyFile(from, to) ? 0 : 1; }

int32_t MakePathResult(const std::string& path) { return CreateFolders(path) ? 1 : 0; }

int32_t SetCurrentDirectoryResult(const std::string& path) { return SetCurrentFolder(path) ? 1 : 0; }

std::array<std::string, 4> SplitPathParts(const std::string& path) {
  const std::string expanded = ExpandPath(path);
  return {PathPart(expanded, kPartDrive), PathPart(expanded, kPartFolder), PathPart(expanded, kPartName),
          PathPart(expanded, kPartExtension)};
}

std::vector<std::string> ListFiles(int32_t kind, const std::string& pattern) {
  // The platform's kinds: 0 files, 1 folders.
  return ListFolder(pattern, kind == 1 ? 0 : 1, false);
}

std::optional<int32_t> FileInfo(int32_t what, const std::string& path) {
  switch (what) {
    case 1:
      return static_cast<int32_t>(GetAttributes(path).value_or(0));
    case 2:
      return static_cast<int32_t>(ModificationTime(path));
    case 3:
      // A size above INT32_MAX reads as INT32_MAX.
      return static_cast<int32_t>(std::min<int64_t>(FileSize(path), INT32_MAX));
    default:
      return std::nullopt;
  }
}

void SetAttributesOf(int32_t what, const std::string& path, int32_t flags) {
  if (what == 1) SetAttributes(path, static_cast<uint32_t>(flags));
}

std::array<int32_t, 26> DriveTypes(const std::vector<DriveInfo>& mounts) {
  // Letters that get no mount stay 0, meaning absent.
  std::array<int32_t, 26> types{};
  int next = kLetterD;
  for (const DriveInfo& mount : mounts) {
    if (mount.root == "/") {
      types[kLetterC] = mount.kind == 0 ? kFixed : ScriptDriveType(mount.kind);
    } else if (IsVolumeMount(mount.root) && next < 26) {
      types[next++] = ScriptDriveType(mount.kind);
    }
  }
  return types;
}

std::optional<int> PlatformDriveKind(int32_t drive_type) {
  if (drive_type >= 1 && drive_type <= 5) return drive_type;
  if (drive_type == -1) return 0;
  return std::nullopt;
}

int32_t AliasVolumeResult(const std::string& label, int32_t drive_type, const std::string& alias) {
  const std::optional<int> kind = PlatformDriveKind(drive_type);
  if (!kind || alias.empty()) return 0;
  return FindDriveByVolume(label, *kind, alias) ? 1 : 0;
}

std::optional<std::string> WithinDialogLimit(std::optional<std::string> chosen, bool save) {
  const size_t limit = save ? kSaveDialogPathLimit : kOpenDialogPathLimit;
  // An empty path counts as cancelled, just like a missing one.
  if (!chosen || chosen->empty() || chosen->size() > limit) return std::nullopt;
  return chosen;
}

std::optional<std::string> ChooseFile(const std::string& title, bool save) {
  std::optional<std::string> chosen = save ? ChooseSaveFile(title, "") : ChooseOpenFile(title, "", false);
  return WithinDialogLimit(std::move(chosen), save);
}

}  // namespace vorlax
