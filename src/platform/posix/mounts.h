// Mounted file systems, as /proc/self/mounts lists them: the drives of POSIX.
#pragma once
#include <string>
#include <vector>

namespace vorlax::platform {

struct MountEntry {
  std::string device;       // "/dev/sda1", "tmpfs", "server:/share"
  std::string mount_point;  // octal escapes such as \040 decoded
  std::string type;         // "ext4", "iso9660", "nfs4", ...
};

// Parses the text of /proc/self/mounts (or /etc/mtab); malformed lines are skipped.
std::vector<MountEntry> ParseMounts(const std::string& text);
// The drive kind: 3 iso9660/udf, 4 network file systems, 5 tmpfs/ramfs, 1 or
// 2 for a block device (removable or not), 0 for everything else.
int DriveKind(const std::string& type, const std::string& device, bool removable);
// Decodes a label name under /dev/disk/by-label ("My\x20Disk" is "My Disk").
std::string DecodeLabelName(const std::string& name);

}  // namespace vorlax::platform
