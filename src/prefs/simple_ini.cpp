/*
 * Holds the text up to its first NUL and answers each lookup by rescanning it line by line. The
 * scan first looks for a header naming the section, then for a line whose first word is the key,
 * stopping at the next header. Close empties the text, and OpenFile calls it first, so a failed
 * open leaves nothing open.
 */
#include "prefs/simple_ini.h"

#include "prefs/ini_file.h"
#include "prefs/ini_text.h"

namespace vorlax {

namespace {

// The text is a C string to this reader: it ends at its first NUL.
std::string UpToNul(std::string bytes) {
  size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  return bytes;
}

bool IsWordDelimiter(char c) { return c == ' ' || c == '='; }

}  // namespace

bool SimpleIni::OpenFile(const std::string& path) {
  Close();
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return false;
  text_ = UpToNul(std::move(*bytes));
  open_ = true;
  return true;
}

void SimpleIni::OpenMemory(std::string bytes) {
  text_ = UpToNul(std::move(bytes));
  open_ = true;
}

void SimpleIni::OpenMemory(const void* bytes, size_t size) {
  // A null pointer opens an empty text, so every lookup gives its default.
  OpenMemory(bytes ? std::string(static_cast<const char*>(bytes), size) : std::string());
}

void SimpleIni::Close() {
  text_.clear();
  open_ = false;
}

std::optional<std::string> SimpleIni::Find(std::string_view section, std::string_view key) const {
  size_t pos = 0;
  std::string_view line;
  bool in_section = false;
  while (TakeLine(text_, pos, line)) {
    line = line.substr(0, kMaxLineChars);
    if (!in_section) {
      // A header must start in the first column and hold a ']'; its name runs to the first ']'.
      if (line.empty() || line[0] != '[') continue;
      size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      in_section = EqualsIgnoringCase(line.substr(1, close - 1), section);
      continue;
    }
    // Only the first matching section is searched, because any later header ends the search.
    if (!line.empty() && line[0] == '[') return std::nullopt;
    // The first word, delimited by spaces and equals signs; the value is
    // whatever follows the one delimiter that ended it.
    size_t start = 0;
    while (start < line.size() && IsWordDelimiter(line[start])) ++start;
    if (start == line.size()) continue;
    size_t end = start;
    while (end < line.size() && !IsWordDelimiter(line[end])) ++end;
    if (!EqualsIgnoringCase(line.substr(start, end - start), key)) continue;
    // "Width=640" gives "640", while "Width=" or a bare "Width" gives nullopt and so the default.
    if (end + 1 >= line.size()) return std::nullopt;
    return std::string(line.substr(end + 1));
  }
  return std::nullopt;
}

std::string SimpleIni::GetText(std::string_view section, std::string_view key, std::string_view default_value) const {
  std::optional<std::string> value = Find(section, key);
  return value ? *value : std::string(default_value);
}

int32_t SimpleIni::GetInteger(std::string_view section, std::string_view key, int32_t default_value) const {
  std::optional<std::string> value = Find(section, key);
  return value ? ReadDecimal(*value) : default_value;
}

}  // namespace vorlax
