// Finding a game's packs, scanning them into the catalogue and reading a
// single asset straight from a pack (the boot options at start-up).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_catalogue.h"
#include "assets/substitution_table.h"
#include "platform/file_stream.h"

namespace vorlax {

// "<base>-*.tb" files of the current folder in ascending byte order.
std::vector<std::string> ListPacks(const std::string& base_name);

// Adds one catalogue entry per asset entry of the pack, starting at
// start_offset. `reader` is opened on the pack; `table` is rebuilt from the
// pack's name and at every key-name record, and each entry keeps the table in
// force where it was found. Returns 0 when the end of the file was reached, 1
// when the file cannot be opened or a record's magic is wrong (entries
// before the fault stay).
int ScanPack(FileStream& reader, const std::string& file_name, int64_t start_offset, AssetCatalogue& catalogue,
             std::shared_ptr<const SubstitutionTable>& table);

// Scans every pack of the game in name order, stopping at the first pack
// that fails. Returns the number of packs scanned completely, 0 when one failed.
int ScanPacks(FileStream& reader, const std::string& base_name, AssetCatalogue& catalogue,
              std::shared_ptr<const SubstitutionTable>& table);

// The descrambled payload of the first asset entry with the id, or nothing
// (missing file or id, a wrong magic, a payload cut short by the end).
std::optional<std::vector<uint8_t>> ReadOneAsset(const std::string& file_name, int64_t start_offset,
                                                 int32_t wanted_id);

// Asset 1 of "<name>-000000.tb", else of "<name>-000000001.tb", else nothing:
// the boot options start-up parses.
std::optional<std::vector<uint8_t>> ReadBootOptionsFromPacks(const std::string& name);

}  // namespace vorlax
