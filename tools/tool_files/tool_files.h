// File helpers the tools share. Paths are engine paths (path variables,
// backslashes as separators).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlax {

// False when the file cannot be opened or read in full, or is over 2 GB.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// Creates or replaces the file; false when it cannot be written in full.
bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size);
// The folder part with its final separator ("" without one).
std::string FolderOf(const std::string& path);
// Whether a name stands on its own rather than relative to a folder: a root,
// a path variable or a drive.
bool IsAbsolute(const std::string& path);

}  // namespace vorlax
