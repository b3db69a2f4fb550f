// The process's environment: variables, its own executable, per-user folders, memory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vorlax {

std::optional<std::string> GetEnvironmentVariable(const std::string& name);
// Sets a variable for this process and the programs it starts; nullopt
// removes it. False for an empty name or one holding '='.
bool SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

// The executable as it was invoked (argv[0] resolved against the current
// folder, symlinks not followed, so a link named after a game selects it).
void SetExecutablePath(const char* argv0);
std::string ExecutablePath();

// Per-user application-data folder ($XDG_DATA_HOME or ~/.local/share on POSIX);
// created when missing. nullopt when it cannot be found or created.
std::optional<std::string> UserDataFolder();
// The desktop folder ($XDG_DESKTOP_DIR, else ~/Desktop when it exists).
std::optional<std::string> DesktopFolder();
// Fallback base for per-user data when the query above fails (the Windows
// folder on Windows, the home folder on POSIX).
std::string SystemFolder();

uint64_t PhysicalMemoryBytes();

}  // namespace vorlax
