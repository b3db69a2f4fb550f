// Reading and writing one value of a settings file at a time, as the system
// library's readPref and writePref do: a named file is opened, changed and
// closed (written back when changed) within the call; without a file the
// engine's user settings are used.
#pragma once
#include <optional>
#include <string>

#include "prefs/prefs_document.h"

namespace vorlax {

// The path a settings file name stands for: the name as given when it
// starts with '.', '$', '\' or '/' or has a drive colon ("c:..."),
// otherwise the name in the game folder ("$game\NAME").
std::string SettingsFilePath(const std::string& file);

struct OneSetting {
  std::optional<std::string> file;  // none: the user settings
  std::string section;
  std::optional<std::string> key;
  bool scrambled = false;
};

// The value under the key, or `default_value`.
std::optional<std::string> ReadOneSetting(PrefsDocument& user_settings, const OneSetting& where,
                                          const std::optional<std::string>& default_value);
// Sets the key to the value (none deletes the key); without a key deletes
// the whole section.
void WriteOneSetting(PrefsDocument& user_settings, const OneSetting& where, const std::optional<std::string>& value);

}  // namespace vorlax
