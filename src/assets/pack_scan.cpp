/*
 * Finds a game's pack files, scans their records into the asset catalogue, and reads single assets
 * straight from a pack. ScanPack and ReadOneAsset both walk records with PackRecordReader. Asset
 * records become catalogue entries or the wanted payload, key-name records switch the substitution
 * table for the assets after them, and other records are skipped. ScanPacks runs ScanPack over the
 * sorted names from ListPacks, sharing one reader and one table slot.
 */
#include "assets/pack_scan.h"

#include <algorithm>

#include "assets/pack_reader.h"
#include "platform/paths.h"

namespace vorlax {

namespace {

std::shared_ptr<const SubstitutionTable> TableFor(const std::string& name) {
  // Each call builds a new table. Entries hold it through shared ownership, so a later rebuild
  // leaves tables already stored unchanged.
  return std::make_shared<const SubstitutionTable>(MakeSubstitutionTable(KeyFromName(name)));
}

}  // namespace

std::vector<std::string> ListPacks(const std::string& base_name) {
  std::vector<std::string> names = ListFolder(base_name + "-*.tb", 0, false);
  std::sort(names.begin(), names.end());
  return names;
}

int ScanPack(FileStream& reader, const std::string& file_name, int64_t start_offset, AssetCatalogue& catalogue,
             std::shared_ptr<const SubstitutionTable>& table) {
  // Set before opening, so the caller's table follows the file name even when Open fails.
  table = TableFor(file_name);
  if (!reader.Open("", file_name.c_str(), kModeRead)) return 1;

  PackRecordReader records(reader, start_offset);
  while (true) {
    switch (records.Next()) {
      case PackStep::kAsset: {
        const PackAssetRecord& record = records.asset();
        AssetEntry entry;
        entry.id = record.id;
        entry.type = record.type;
        entry.loose = false;
        entry.symbol = record.symbol;
        entry.file_name = record.file_name;
        entry.pack_file = file_name;
        entry.offset = record.payload_offset;
        entry.size = record.size;
        // A later key-name record replaces `table` with a new object, so this entry keeps the
        // table in force here.
        entry.table = table;
        catalogue.Append(std::move(entry));
        break;
      }
      case PackStep::kKeyName:
        table = TableFor(records.key_name());
        break;
      case PackStep::kOther:
        break;
      case PackStep::kEnd:
      // A truncated pack ends like a complete one: its entries stay and the result is 0.
      case PackStep::kTruncated:
        return 0;
      case PackStep::kBadMagic:
        return 1;
    }
  }
}

int ScanPacks(FileStream& reader, const std::string& base_name, AssetCatalogue& catalogue,
              std::shared_ptr<const SubstitutionTable>& table) {
  int scanned = 0;
  for (const std::string& pack : ListPacks(base_name)) {
    // Entries from packs scanned before the failure stay in the catalogue, though the count
    // returned is 0.
    if (ScanPack(reader, pack, 0, catalogue, table) != 0) return 0;
    ++scanned;
  }
  return scanned;
}

std::optional<std::vector<uint8_t>> ReadOneAsset(const std::string& file_name, int64_t start_offset,
                                                 int32_t wanted_id) {
  FileStream stream;
  if (!stream.Open("", file_name.c_str(), kModeRead)) return std::nullopt;
  // The key starts as the pack's own name. KeyFromName strips the folder, the extension and
  // everything from the first '-', so "data/game-000000.tb" gives "game".
  std::string key_name = file_name;
  PackRecordReader records(stream, start_offset);
  while (true) {
    switch (records.Next()) {
      case PackStep::kAsset: {
        const PackAssetRecord& record = records.asset();
        if (record.id != wanted_id) break;
        // Checked before allocating: a damaged size must not ask for more
        // memory than the file could hold.
        if (!record.payload_complete) return std::nullopt;
        std::vector<uint8_t> payload(record.size);
        // A zero-size payload skips the read and is returned empty.
        if (record.size > 0 && stream.Read(payload.data(), record.size) != static_cast<int64_t>(record.size)) {
          return std::nullopt;
        }
        // Built only for the wanted asset, from the last key name seen before it.
        SubstitutionTable table = MakeSubstitutionTable(KeyFromName(key_name));
        Descramble(table, payload.data(), payload.size());
        return payload;
      }
      case PackStep::kKeyName:
        key_name = records.key_name();
        break;
      case PackStep::kOther:
        break;
      case PackStep::kEnd:
      case PackStep::kTruncated:
      case PackStep::kBadMagic:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<uint8_t>> ReadBootOptionsFromPacks(const std::string& name) {
  std::optional<std::vector<uint8_t>> options = ReadOneAsset(name + "-000000.tb", 0, 1);
  // Tried only when the first name yields nothing, whether the file is missing or asset 1 is not
  // found.
  if (!options) options = ReadOneAsset(name + "-000000001.tb", 0, 1);
  return options;
}

}  // namespace vorlax
