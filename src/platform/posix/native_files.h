// Helpers shared by the POSIX file-system code. Native paths here are the
// results of NativePath: POSIX separators, letter case already resolved.
#pragma once
#include <sys/stat.h>

#include <string>

namespace vorlax::platform {

// An engine path (path variables, backslashes, any case) as a native path.
std::string ResolvePath(const std::string& path);
// Like ResolvePath, but the last component is kept as written: the name a
// file is to be given, even when an entry differing only in case exists.
std::string ResolveParentOnly(const std::string& path);
// Copies a regular file, overwriting, and gives the copy the source's access
// and modification times. A copy onto the source itself is refused; a copy
// that fails part-way is removed.
bool CopyNativeFile(const std::string& from, const std::string& to);
bool StatPath(const std::string& native, struct stat& info);
bool IsFolder(const std::string& native);

}  // namespace vorlax::platform
