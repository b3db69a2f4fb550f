// Group 160000: assets. Scripts load, query, lock, preload and evict assets,
// read values from INI assets and add loose files to the catalogue.
#include <cstdint>
#include <optional>
#include <string>

#include "assets/asset_manager.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "prefs/prefs_document.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Yields null when the call has no services or no asset manager is installed; every handler below
// pops all its arguments first and then treats null as "do nothing" or a zero result, so the stack
// stays balanced either way.
AssetManager* Assets(NativeCall& call) {
  NativeServices* services = call.services();
  return services ? services->assets : nullptr;
}

// Arguments come off the stack last first: name, then flag, then id.
void Load(NativeCall& call) {
  const std::optional<std::string> name = call.PopOptionalStringUnchecked();
  const int32_t flag = call.PopTyped(INT32);
  const int32_t id = call.PopTyped(INT32);
  AssetManager* assets = Assets(call);
  // Returns quietly when a name or a nonzero flag is given or there is no manager; only the plain
  // form (no name, flag 0) is checked, and the check is only that Get yields an asset for the id.
  if (name || flag != 0 || !assets) return;
  if (!assets->Get(id)) call.Warning("Asset %d does not exist", id);
}

void Exists(NativeCall& call) {
  const int32_t id = call.PopPayload();
  AssetManager* assets = Assets(call);
  // Pushes 1 only when the catalogue lists the id; no manager pushes 0.
  call.PushInt(assets && assets->catalogue().Exists(id) ? 1 : 0);
}

void LoadDefinitions(NativeCall& call) {
  const std::optional<std::string> path = call.PopOptionalStringUnchecked();
  AssetManager* assets = Assets(call);
  // Packs carry their own catalogue: nothing is read then.
  if (!assets || assets->pack_mode()) {
    call.PushInt(0);
    return;
  }
  // An absent path is passed on as an empty string, and LoadDefinitions' result is pushed
  // unchanged.
  call.PushInt(assets->LoadDefinitions(path.value_or("")));
}

void IsPackMode(NativeCall& call) {
  AssetManager* assets = Assets(call);
  call.PushInt(assets && assets->pack_mode() ? 1 : 0);
}

void Preload(NativeCall& call) {
  const int32_t id = call.PopPayload();
  AssetManager* assets = Assets(call);
  if (!assets) return;
  // An id of -1 means working off the queue rather than queueing an asset numbered -1.
  if (id == -1) {
    assets->WorkOffPreloadQueue();
  } else {
    assets->QueuePreload(id);  // a full queue drops the request
  }
}

void Cache(NativeCall& call) {
  // Mode 1 evicts the asset named by value and mode 2 sets the budget to value; any other mode
  // pops both and does nothing.
  const int32_t mode = call.PopPayload();
  const int32_t value = call.PopPayload();
  AssetManager* assets = Assets(call);
  if (!assets) return;
  if (mode == 1) assets->Evict(value);
  if (mode == 2) assets->SetBudget(value);
}

void Lock(NativeCall& call) {
  const int32_t flag = call.PopPayload();
  const int32_t id = call.PopPayload();
  AssetManager* assets = Assets(call);
  LoadedAsset* asset = assets ? assets->Get(id) : nullptr;
  if (!asset) return;
  // The count never drops below zero, so extra unlocks are ignored: lock, lock, unlock, unlock,
  // unlock gives 1, 2, 1, 0, 0.
  if (flag != 0) {
    ++asset->lock_count;
  } else if (asset->lock_count > 0) {
    --asset->lock_count;
  }
}

void ReadIni(NativeCall& call) {
  const std::optional<std::string> default_value = call.PopOptionalStringUnchecked();
  // A missing section or key becomes an empty string, but the default stays optional, so an absent
  // default can come back as an absent string.
  const std::string key = call.PopOptionalStringUnchecked().value_or("");
  const std::string section = call.PopOptionalStringUnchecked().value_or("");
  const int32_t id = call.PopPayload();
  AssetManager* assets = Assets(call);
  LoadedAsset* asset = assets ? assets->Get(id) : nullptr;
  std::optional<std::string> value = default_value;
  if (!asset) {
    // No asset still pushes the script's default after the error, so the call always leaves one
    // result.
    call.Error("Can't open INI Asset %d", id);
  } else {
    PrefsDocument document;
    // Parses the asset's bytes in memory, size bytes from bytes() on; nothing is read from disk.
    document.LoadMemory(std::string_view(reinterpret_cast<const char*>(asset->bytes()), asset->size));
    // Without a script default, null is passed, so what comes back for an absent key is whatever
    // Get returns in that case.
    value = document.Get(section.c_str(), key.c_str(), default_value ? default_value->c_str() : nullptr);
  }
  call.PushOptionalString(value);
}

void AddLooseFile(NativeCall& call) {
  // The topmost argument is discarded unread.
  call.PopPayload();
  const std::optional<std::string> file_name = call.PopOptionalStringUnchecked();
  const int32_t id = call.PopPayload();
  AssetManager* assets = Assets(call);
  // Pushes 1 only when AddLooseFile returns 0; a missing name or manager pushes 0 without calling
  // it.
  const bool added = assets && file_name && assets->catalogue().AddLooseFile(id, *file_name) == 0;
  call.PushInt(added ? 1 : 0);
}

// Maps script call numbers to handlers; the numbers are not contiguous.
constexpr NativeCallEntry kAssetCalls[] = {
    {160001, Load},    {160002, Exists}, {160003, LoadDefinitions}, {160004, IsPackMode}, {160005, Preload},
    {160008, Cache},   {160011, Lock},   {160014, ReadIni},         {160020, AddLooseFile},
};

}  // namespace

NativeCallTable AssetCalls() { return kAssetCalls; }

}  // namespace vorlax
