// fuzz-links: vorlax_assets
// Definitions ("Assets.def") parsing on arbitrary text, and the type of any
// name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assets/asset_catalogue.h"
#include "assets/lump_type.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vorlax::AssetCatalogue catalogue;
  catalogue.AddDefinitions(text);
  for (const vorlax::AssetEntry& entry : catalogue.entries()) {
    // Every entry came from a line of at most 999 characters.
    if (entry.file_name.empty() || entry.file_name.size() > 999) __builtin_trap();
    if (!catalogue.FindByFileName(entry.file_name)) __builtin_trap();
    if (!catalogue.Exists(entry.id)) __builtin_trap();
  }
  vorlax::TypeFromName(std::string(text));
  return 0;
}
