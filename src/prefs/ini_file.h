// Whole-file reads and safe replacement of INI files, through the platform
// file layer (paths may start with a "$" path variable).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vorlax {

// Every byte of the file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes `bytes` to a temporary file beside `path` ("<path>.tmp") and only
// then puts it in the old file's place, so that a failed write never costs
// the old file. On failure the temporary file is removed, the old file is
// left as it was and false is returned.
bool ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace vorlax
