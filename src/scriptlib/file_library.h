// The file library's calls on paths, folders, drives and dialogs, as the
// scripts see their results. Every path is expanded (path variables) and,
// on POSIX, looked up without regard to letter case by the platform layer.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace vorlax {

// 1 for an existing path that is not a folder.
int32_t IsFileResult(const std::string& path);
// Always -1, whatever happened.
int32_t DeleteResult(const std::string& path);
// Always 0. An existing file other than the source is never replaced.
int32_t MoveResult(const std::string& from, const std::string& to);
// 0 on success, 1 on failure. The copy replaces the target and takes the
// source's modification time; a copy onto the source itself fails.
int32_t CopyResult(const std::string& from, const std::string& to);
// 1 when the path is a folder afterwards.
int32_t MakePathResult(const std::string& path);
int32_t SetCurrentDirectoryResult(const std::string& path);

// Drive, folder, name and extension of the expanded path.
std::array<std::string, 4> SplitPathParts(const std::string& path);

// kind 1: files only; any other kind: folders only. Names without their
// folder, "." and ".." left out.
std::vector<std::string> ListFiles(int32_t kind, const std::string& pattern);

// what 1: attribute bits (0 when missing); 2: modification time in seconds
// since 1970; 3: size in bytes (0 when it cannot be opened); none for any
// other what.
std::optional<int32_t> FileInfo(int32_t what, const std::string& path);

// Only what 1 changes anything.
void SetAttributesOf(int32_t what, const std::string& path, int32_t flags);

// The type of each drive letter A..Z: 1 removable, 2 fixed, 3 CD-ROM,
// 4 remote, 5 RAM disk, -1 other, 0 absent. POSIX has no letters: the root
// file system is C, and the mounts under /media, /mnt and /run/media (where
// removable, optical and network volumes are mounted) follow from D in the
// order of the mount table, as many as there are letters. A root whose kind
// is unknown (an overlay, say) counts as fixed.
std::array<int32_t, 26> DriveTypes(const std::vector<DriveInfo>& mounts);

// The drive types script numbers as the platform's kinds: 1..5 as they
// are, -1 the platform's "other" (0); none for any other number.
std::optional<int> PlatformDriveKind(int32_t drive_type);
// 1 when a drive of the type has the label (ignoring case) and its root now
// expands "$alias".
int32_t AliasVolumeResult(const std::string& label, int32_t drive_type, const std::string& alias);

// The longest paths the dialogs hand back; longer ones count as cancelled.
inline constexpr size_t kSaveDialogPathLimit = 260;
inline constexpr size_t kOpenDialogPathLimit = 10000;
// The chosen path, or none when cancelled. No file-type filter is offered.
std::optional<std::string> ChooseFile(const std::string& title, bool save);
// The limit applied to a dialog's answer.
std::optional<std::string> WithinDialogLimit(std::optional<std::string> chosen, bool save);

}  // namespace vorlax
