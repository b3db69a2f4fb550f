// Drives on POSIX: the mounted file systems.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "platform/posix/mounts.h"
#include "text/text_compare.h"

namespace vorlax {
namespace {

// A file that cannot be read yields empty text, which callers take as no answer.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  // Symbolic links are resolved; an empty result means the path could not be resolved.
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Whether the block device (or the disk a partition lies on) is removable.
bool IsRemovable(const std::string& device) {
  std::string real = RealPath(device);
  // Links such as those under /dev/disk are followed first, so the name looked up under
  // /sys/class/block is the kernel's own, for example "sda1".
  if (real.rfind("/dev/", 0) != 0) return false;
  std::string name = real.substr(5);
  std::string sys = RealPath("/sys/class/block/" + name);
  if (sys.empty()) return false;
  // A whole disk carries its own removable flag while a partition's lies on its parent, one level
  // up; the first readable flag decides.
  for (const std::string& candidate : {sys + "/removable", sys + "/../removable"}) {
    std::string flag = ReadWholeFile(candidate);
    if (!flag.empty()) return flag[0] == '1';
  }
  return false;
}

int KindOf(const platform::MountEntry& entry) {
  // Only devices under /dev are checked for removability; any other mount is classified with the
  // flag false.
  bool block = entry.device.rfind("/dev/", 0) == 0;
  return platform::DriveKind(entry.type, entry.device, block && IsRemovable(entry.device));
}

}  // namespace

std::vector<DriveInfo> ListDrives() {
  std::vector<DriveInfo> drives;
  for (const platform::MountEntry& entry : platform::ParseMounts(ReadWholeFile("/proc/self/mounts"))) {
    // Every mount entry is listed, with its mount point as the root.
    drives.push_back({entry.mount_point, KindOf(entry)});
  }
  return drives;
}

bool FindDriveByVolume(const std::string& label, int kind, const std::string& variable) {
  const std::string folder = "/dev/disk/by-label";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  // Devices whose label matches, resolved to their real device paths.
  std::vector<std::string> devices;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Entry names are passed through DecodeLabelName before the comparison, which ignores case.
    if (!EqualNoCase(platform::DecodeLabelName(name), label)) continue;
    std::string device = RealPath(folder + "/" + name);
    if (!device.empty()) devices.push_back(device);
  }
  ::closedir(dir);
  if (devices.empty()) return false;
  for (const platform::MountEntry& entry : platform::ParseMounts(ReadWholeFile("/proc/self/mounts"))) {
    if (entry.device.rfind("/dev/", 0) != 0) continue;
    std::string device = RealPath(entry.device);
    bool labelled = false;
    // A mount matches when its device resolves to the same path as one of the labelled devices.
    for (const std::string& candidate : devices) labelled = labelled || candidate == device;
    // The first mount of a labelled device whose kind also matches wins; later mounts are not
    // looked at.
    if (!labelled || KindOf(entry) != kind) continue;
    std::string root = entry.mount_point;
    if (root.empty() || root.back() != '/') root += '/';
    SetPathVariable(variable, root);
    return true;
  }
  return false;
}

}  // namespace vorlax
