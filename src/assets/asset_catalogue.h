// The catalogue: every asset the engine can load, with where its bytes are.
// Filled by the pack scan, by "Assets.def" in local-assets mode and by
// scripts adding loose files; searched first to last, duplicates allowed.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/lump_type.h"
#include "assets/substitution_table.h"

namespace vorlax {

struct AssetEntry {
  AssetId id = 0;
  int32_t type = kLumpOther;
  bool loose = false;
  std::optional<std::string> symbol;  // none for loose files added one by one
  std::string file_name;              // a path for loose files
  std::string pack_file;              // packs only
  int64_t offset = 0;                 // payload position in the pack
  uint32_t size = 0;                  // payload size (packs only)
  // The table in force where the entry was scanned: a pack written under
  // another key (a key-name record, a differently named pack) keeps reading
  // correctly after later packs changed the manager's table.
  std::shared_ptr<const SubstitutionTable> table;
};

// One "#define" line of a definitions file, split into its tokens.
struct DefinitionLine {
  std::string symbol;
  AssetId id = 0;
  int32_t type = kLumpOther;
  std::string type_token;  // the sixth token as written
  std::string file_name;
  std::vector<std::string> extra_tokens;  // tokens after the seventh (tools use them)
};

// A definition line: at least seven tokens split at space, tab, CR, LF, '('
// and ')', the first exactly "#define". Anything else gives nothing.
std::optional<DefinitionLine> ParseDefinitionLine(std::string_view line);

// Splits definition text into lines as the engine reads them: each ends
// after a line feed or after 999 characters, whichever comes first.
std::vector<std::string_view> SplitDefinitionLines(std::string_view text);

class AssetCatalogue {
 public:
  void Append(AssetEntry entry) { entries_.push_back(std::move(entry)); }
  bool Exists(AssetId id) const { return FindById(id) != nullptr; }
  // The first entry in catalogue order.
  const AssetEntry* FindById(AssetId id) const;
  const AssetEntry* FindByFileName(std::string_view name) const;

  // 1 when the file does not exist (nothing added), else 0.
  int AddLooseFile(AssetId id, const std::string& file_name);
  // Parses a definitions file into loose entries: 0 done, 1 cannot open.
  int LoadDefinitions(const std::string& path);
  // The same for text already in memory.
  void AddDefinitions(std::string_view text);

  const std::vector<AssetEntry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<AssetEntry> entries_;
};

}  // namespace vorlax
