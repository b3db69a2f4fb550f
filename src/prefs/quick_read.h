// The quick reader: finds one "key = value" line in a text without sections,
// for scripts that read a single value without building a document.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vorlax {

// Lines are separated by line feeds or bytes of value 1; leading spaces and
// tabs are skipped, spaces and tabs may stand around the equals sign, the
// key compares ignoring letter case, and the value runs to the end of its
// line (a carriage return stays part of it). The text ends at a NUL.
// nullopt when no line holds the key.
std::optional<std::string> QuickReadValue(std::string_view text, std::string_view key);
// The same with a default for a missing key.
std::string QuickRead(std::string_view text, std::string_view key, std::string_view default_value);

}  // namespace vorlax
