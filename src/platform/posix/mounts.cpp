/*
 * Turns mount table text and disk label names into plain values: ParseMounts splits each line into
 * device, mount point and type and undoes the kernel's octal escapes, DriveKind sorts a mount into
 * a numbered kind, and DecodeLabelName undoes the \xHH escapes of label names.
 */
#include "platform/posix/mounts.h"

#include <cstdlib>
#include <sstream>

namespace vorlax::platform {
namespace {

// The value of one hexadecimal digit in either letter case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The kernel writes space, tab, newline and backslash in a field as \ooo.
std::string DecodeOctal(const std::string& field) {
  std::string result;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs a backslash and exactly three octal digits, the first at most 3 so the value
    // fits a byte; "a\040b" becomes "a b", while a short or malformed escape such as "\09" is
    // copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      result += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      result += field[i];
    }
  }
  return result;
}

}  // namespace

std::vector<MountEntry> ParseMounts(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mount_point, type;
    // Only the first three whitespace-separated fields are read; a line with fewer is skipped, and
    // the type is kept without decoding.
    if (!(fields >> device >> mount_point >> type)) continue;
    entries.push_back({DecodeOctal(device), DecodeOctal(mount_point), type});
  }
  return entries;
}

int DriveKind(const std::string& type, const std::string& device, bool removable) {
  // The type is tested before the device, so a disc, network or memory mount never counts as a
  // block device whatever its device field says.
  if (type == "iso9660" || type == "udf") return 3;
  if (type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb" || type == "smb3" || type == "smbfs" ||
      type == "sshfs" || type == "fuse.sshfs") {
    return 4;
  }
  if (type == "tmpfs" || type == "ramfs") return 5;
  // rfind from position 0 is a prefix test: only devices starting with "/dev/" count as block
  // devices.
  if (device.rfind("/dev/", 0) == 0) return removable ? 1 : 2;
  return 0;
}

std::string DecodeLabelName(const std::string& name) {
  std::string result;
  for (size_t i = 0; i < name.size(); ++i) {
    // Only a backslash, a lowercase x and two hex digits form an escape; "A\x2fB" becomes "A/B",
    // and anything else is copied unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexDigit(name[i + 2]) >= 0 &&
        HexDigit(name[i + 3]) >= 0) {
      result += static_cast<char>(HexDigit(name[i + 2]) * 16 + HexDigit(name[i + 3]));
      i += 3;
    } else {
      result += name[i];
    }
  }
  return result;
}

}  // namespace vorlax::platform
