/*
 * Turns definitions text into catalogue entries and answers lookups over them. LoadDefinitions
 * reads the whole file, AddDefinitions cuts it into lines of at most 999 characters, and
 * ParseDefinitionLine tokenizes each one. Lines that pass become loose entries appended in file
 * order. FindById and FindByFileName walk the entries front to back, so among duplicates the
 * earliest one wins.
 */
#include "assets/asset_catalogue.h"

#include <climits>

#include "text/text_compare.h"
#include "platform/file_stream.h"
#include "platform/paths.h"

namespace vorlax {

namespace {

// Lines of a definitions file are read into a 1000-byte buffer.
constexpr size_t kDefinitionLineChars = 999;
// For example, "#define TILE1 (SAssetID)(1) // LUMP_PNG path" splits into exactly seven tokens:
// the symbol is token 1, the id token 3, the type token 5 and the file name token 6.
constexpr size_t kMinDefinitionTokens = 7;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')'; }

// Leading decimal digits with an optional sign; no digits gives 0. Values
// beyond the 32-bit range are clamped instead of wrapping to a surprise id.
AssetId LeadingInteger(const std::string& token) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int64_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
    // Capping at INT32_MAX + 1 rather than INT32_MAX lets "-2147483648" negate to INT32_MIN. A
    // positive overflow such as "99999999999" is then brought down to INT32_MAX below.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<AssetId>(value);
}

}  // namespace

std::optional<DefinitionLine> ParseDefinitionLine(std::string_view line) {
  // The line is a C string: a NUL byte ends it.
  size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);

  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    // Runs of separators produce no empty tokens, so "(SAssetID)(1)" gives just "SAssetID" and
    // "1".
    if (i > start) tokens.emplace_back(line.substr(start, i - start));
  }
  if (tokens.size() < kMinDefinitionTokens || tokens[0] != "#define") return std::nullopt;

  DefinitionLine definition;
  definition.symbol = tokens[1];
  definition.id = LeadingInteger(tokens[3]);
  definition.type_token = tokens[5];
  definition.type = TypeFromName(tokens[5]);
  definition.file_name = tokens[6];
  // Every token past the seventh is kept, whatever it holds.
  definition.extra_tokens.assign(tokens.begin() + kMinDefinitionTokens, tokens.end());
  return definition;
}

std::vector<std::string_view> SplitDefinitionLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    // A 2500-character text with no line feed yields slices of 999, 999 and 502 characters. A
    // final line without a line feed ends at the end of the text.
    size_t limit = std::min(text.size(), start + kDefinitionLineChars);
    size_t end = start;
    while (end < limit && text[end] != '\n') ++end;
    // A line feed is taken only when it falls inside the cap; one sitting exactly at the cap
    // starts the next slice, which that line feed ends.
    if (end < limit) ++end;  // the line feed belongs to its line
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

const AssetEntry* AssetCatalogue::FindById(AssetId id) const {
  for (const AssetEntry& entry : entries_) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

const AssetEntry* AssetCatalogue::FindByFileName(std::string_view name) const {
  for (const AssetEntry& entry : entries_) {
    if (EqualsIgnoringCase(entry.file_name, name)) return &entry;
  }
  return nullptr;
}

int AssetCatalogue::AddLooseFile(AssetId id, const std::string& file_name) {
  // Existence is checked only here; a file deleted later fails when it is loaded.
  if (!FileExists(file_name)) return 1;
  AssetEntry entry;
  entry.id = id;
  entry.type = TypeFromName(file_name);
  entry.loose = true;
  entry.file_name = file_name;
  Append(std::move(entry));
  return 0;
}

int AssetCatalogue::LoadDefinitions(const std::string& path) {
  FileStream stream;
  if (!stream.Open("", path.c_str(), kModeRead)) return 1;
  int64_t size = stream.Size();
  // A negative size gives empty text, and a short read shrinks the text to what was read.
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) {
    int64_t got = stream.Read(text.data(), size);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  // Once the file opens the result is 0, even if no line qualified.
  AddDefinitions(text);
  return 0;
}

void AssetCatalogue::AddDefinitions(std::string_view text) {
  for (std::string_view line : SplitDefinitionLines(text)) {
    std::optional<DefinitionLine> definition = ParseDefinitionLine(line);
    if (!definition) continue;
    AssetEntry entry;
    entry.id = definition->id;
    entry.type = definition->type;
    entry.loose = true;
    entry.symbol = definition->symbol;
    entry.file_name = definition->file_name;
    Append(std::move(entry));
  }
}

}  // namespace vorlax
