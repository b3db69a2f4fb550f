/*
 * Reads and writes whole files through the platform FileStream and checks engine path strings. The
 * file helpers open a stream, move every byte in one call, and treat a short transfer as failure.
 */
#include "tool_files/tool_files.h"

#include <cstdint>

#include "platform/file_stream.h"

namespace vorlax {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FileStream stream;
  if (!stream.Open("", path.c_str(), kModeRead)) return false;
  int64_t size = stream.Size();
  // A negative size is treated as failure, as is anything above INT32_MAX, before the buffer is
  // resized.
  if (size < 0 || size > INT32_MAX) return false;
  bytes.resize(static_cast<size_t>(size));
  // An empty file succeeds without a Read call. A short read fails, but bytes has already been
  // resized by then.
  return size == 0 || stream.Read(bytes.data(), size) == size;
}

bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size) {
  FileStream stream;
  if (!stream.Open("", path.c_str(), kModeWrite)) return false;
  bool written = size == 0 || stream.Write(bytes, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
  stream.Close();
  return written;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& path) {
  // A leading $ marks a path variable, and a ':' in second place marks a drive, as in C:.
  return !path.empty() && (path[0] == '/' || path[0] == '\\' || path[0] == '$' ||
                           (path.size() > 1 && path[1] == ':'));
}

}  // namespace vorlax
