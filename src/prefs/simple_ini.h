// SimpleIni: the read-only reader of classic flat INI text used for the boot
// options. Values are looked up by first word, so "Key=Value" must be
// written without spaces around the equals sign: the line "CoreDump = 1"
// gives the text "= 1" for CoreDump, which reads as the integer 0. Games are
// written against that behaviour, so it stays.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlax {

class SimpleIni {
 public:
  // Longer lines are cut to this many characters for matching.
  static constexpr size_t kMaxLineChars = 1023;

  // Reads the whole file; false (and nothing open) when it cannot be read.
  bool OpenFile(const std::string& path);
  // Takes the bytes, such as an asset payload; nothing past them is read.
  void OpenMemory(std::string bytes);
  void OpenMemory(const void* bytes, size_t size);
  void Close();
  bool IsOpen() const { return open_; }

  // The rest of the first line in the first section named `section` whose
  // first word is `key`, or the default when the section or key is missing
  // or the rest is empty. Names compare ignoring letter case.
  std::string GetText(std::string_view section, std::string_view key, std::string_view default_value) const;
  // The text read as a decimal integer, or the default when missing.
  int32_t GetInteger(std::string_view section, std::string_view key, int32_t default_value) const;

 private:
  // The value, or nullopt when the default applies.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  std::string text_;
  bool open_ = false;
};

}  // namespace vorlax
