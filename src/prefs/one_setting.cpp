#include "prefs/one_setting.h"

namespace vorlax {
namespace {

const char* OrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Runs `use` on the document the call names. The user settings keep their
// own scrambled flag afterwards, so that the engine's later reads and
// writes of its settings are not scrambled by a script's choice.
template <typename Use>
auto WithDocument(PrefsDocument& user_settings, const OneSetting& where, Use use) {
  if (!where.file) {
    const bool was_scrambled = user_settings.IsScrambled();
    user_settings.SetScrambled(where.scrambled);
    auto result = use(user_settings);
    user_settings.SetScrambled(was_scrambled);
    return result;
  }
  PrefsDocument document;
  document.LoadFile(SettingsFilePath(*where.file));
  document.SetScrambled(where.scrambled);
  auto result = use(document);
  document.Close();
  return result;
}

}  // namespace

std::string SettingsFilePath(const std::string& file) {
  if (!file.empty() && (file[0] == '.' || file[0] == '$' || file[0] == '\\' || file[0] == '/')) return file;
  if (file.size() >= 2 && file[1] == ':') return file;
  return "$game\\" + file;
}

std::optional<std::string> ReadOneSetting(PrefsDocument& user_settings, const OneSetting& where,
                                          const std::optional<std::string>& default_value) {
  return WithDocument(user_settings, where, [&](PrefsDocument& document) {
    return document.Get(where.section.c_str(), OrNull(where.key), OrNull(default_value));
  });
}

void WriteOneSetting(PrefsDocument& user_settings, const OneSetting& where, const std::optional<std::string>& value) {
  WithDocument(user_settings, where, [&](PrefsDocument& document) {
    if (where.key) return document.Set(where.section.c_str(), where.key->c_str(), OrNull(value));
    return document.DeleteSection(where.section.c_str());
  });
}

}  // namespace vorlax
