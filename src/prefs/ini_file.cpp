#include "prefs/ini_file.h"

#include <vector>

#include "platform/file_stream.h"
#include "platform/paths.h"

namespace vorlax {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  if (path.empty() || FolderExists(path)) return std::nullopt;
  FileStream stream;
  if (!stream.Open(nullptr, path.c_str(), kModeRead)) return std::nullopt;
  // Read to the end rather than trusting the size: the file may change or
  // report no size at all.
  std::string bytes;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    int64_t count = stream.Read(chunk.data(), static_cast<int64_t>(chunk.size()));
    if (count <= 0) break;
    bytes.append(chunk.data(), static_cast<size_t>(count));
  }
  return bytes;
}

bool ReplaceFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  // A read-only file is one the user wants kept as it is; opening it for
  // writing would fail, and the rename below must not get around that.
  std::optional<uint32_t> attributes = GetAttributes(path);
  if (attributes && (*attributes & kAttrReadOnly)) return false;
  const std::string fresh = path + ".tmp";
  const std::string old = path + ".old";
  {
    FileStream stream;
    if (!stream.Open(nullptr, fresh.c_str(), kModeWrite)) return false;
    int64_t size = static_cast<int64_t>(bytes.size());
    if (size > 0 && stream.Write(bytes.data(), size) != size) {
      stream.Close();
      DeleteFile(fresh);
      return false;
    }
  }
  if (!FileExists(path)) {
    if (MoveFile(fresh, path)) return true;
    DeleteFile(fresh);
    return false;
  }
  // A move never replaces a file, so the old file steps aside first and
  // comes back if the new one cannot take its place. At every moment one
  // complete copy of the user's file exists under a known name.
  DeleteFile(old);
  if (!MoveFile(path, old)) {
    DeleteFile(fresh);
    return false;
  }
  if (!MoveFile(fresh, path)) {
    MoveFile(old, path);
    DeleteFile(fresh);
    return false;
  }
  DeleteFile(old);
  return true;
}

}  // namespace vorlax
