/*
 * Owns the assets loaded from the catalogue and hands them out by id or file name. Each request
 * first searches the loaded list; on a miss it finds the catalogue entry and loads the bytes from
 * a loose file or from an offset in a pack. Loaded assets are marked ready and appended to the
 * list. Before each load by id, assets are evicted down to the budget. Assets still being
 * preloaded are waited on before they are handed out. NextLoadedAsset walks the list with a
 * cursor, and Remove keeps that cursor in step.
 */
#include "assets/asset_manager.h"

#include <new>

#include "assets/pack_scan.h"
#include "assets/preload_work.h"
#include "text/text_compare.h"
#include "messages/messages.h"
#include "platform/clock.h"

namespace vorlax {

// Starting with a table means LoadFromPack always has one to fall back on for entries scanned
// without their own.
AssetManager::AssetManager() : table_(std::make_shared<const SubstitutionTable>()) {}

AssetManager::~AssetManager() {
  // Preload threads write into assets of the loaded list and report to this
  // object: they must all have ended before anything is freed.
  JoinPreloads();
  loaded_.clear();
}

int AssetManager::ScanPacks(const std::string& base_name) {
  int scanned = vorlax::ScanPacks(pack_reader_, base_name, catalogue_, table_);
  // Which pack the reader holds is not worth tracking here: the first load
  // opens its entry's pack by the entry's own name.
  pack_reader_file_.clear();
  return scanned;
}

int AssetManager::ScanPack(const std::string& file_name, int64_t start_offset) {
  int result = vorlax::ScanPack(pack_reader_, file_name, start_offset, catalogue_, table_);
  // The name is remembered only on success, so after a failed scan the next pack load reopens the
  // reader.
  pack_reader_file_ = result == 0 ? file_name : std::string();
  return result;
}

LoadedAsset* AssetManager::FindLoaded(AssetId id) {
  for (const auto& asset : loaded_) {
    if (asset->id == id) return asset.get();
  }
  return nullptr;
}

LoadedAsset* AssetManager::FindLoadedByFileName(const std::string& name) {
  for (const auto& asset : loaded_) {
    if (EqualsIgnoringCase(asset->file_name, name)) return asset.get();
  }
  return nullptr;
}

LoadedAsset* AssetManager::HandOut(LoadedAsset* asset) {
  // When the wait times out the asset stays in the list with its thread, and the caller gets null.
  if (asset->IsPreloading() && !WaitForPreload(*asset)) return nullptr;
  if (asset->IsReady()) return asset;
  // The preload read less than the asset's size: its bytes are not the
  // asset's, so it is dropped rather than handed out.
  Remove(asset);
  return nullptr;
}

LoadedAsset* AssetManager::Get(AssetId id) {
  if (LoadedAsset* loaded = FindLoaded(id)) return HandOut(loaded);

  const AssetEntry* entry = catalogue_.FindById(id);
  if (!entry) return nullptr;
  // Eviction runs only for a miss that the catalogue can satisfy, and before the new bytes exist,
  // so the incoming asset never counts against the budget.
  Evict(budget_);
  if (load_logging()) {
    if (entry->symbol) {
      LogLoading("Loading Asset %s\n", entry->symbol->c_str());
    } else {
      LogLoading("Loading Asset %d\n", entry->id);
    }
  }
  std::unique_ptr<LoadedAsset> asset = entry->loose ? LoadLoose(*entry) : LoadFromPack(*entry);
  if (!asset) return nullptr;
  // The release store lets a thread that reads the state with acquire also see the data written
  // before it.
  asset->state.store(AssetState::kReady, std::memory_order_release);
  loaded_.push_back(std::move(asset));
  return loaded_.back().get();
}

LoadedAsset* AssetManager::GetByFileName(const std::string& name) {
  if (LoadedAsset* loaded = FindLoadedByFileName(name)) return HandOut(loaded);

  const AssetEntry* entry = catalogue_.FindByFileName(name);
  if (!entry) return nullptr;
  // Pack entries go through Get, which evicts and logs. Loose entries loaded by name skip both.
  if (!entry->loose) return Get(entry->id);
  std::unique_ptr<LoadedAsset> asset = LoadLoose(*entry);
  if (!asset) return nullptr;
  asset->state.store(AssetState::kReady, std::memory_order_release);
  loaded_.push_back(std::move(asset));
  return loaded_.back().get();
}

bool AssetManager::WaitForPreload(LoadedAsset& asset) {
  if (asset.symbol) {
    LogLoading("Waiting for Asset %s (%d) to preload.\n", asset.symbol->c_str(), asset.id);
  } else {
    LogLoading("Waiting for Asset %d to preload.\n", asset.id);
  }
  int64_t start = MillisecondClock();
  while (asset.IsPreloading()) {
    SleepMilliseconds(1);
    // Checking again after the sleep keeps an asset that finished during the last millisecond from
    // being reported as timed out.
    if (asset.IsPreloading() && MillisecondClock() - start > kPreloadTimeoutMs) {
      FatalReport(FormatText("Timed out waiting for preload of asset %d", asset.id));
      // Only in debug mode without a front-end does the report return; the
      // asset stays with its thread and the caller gets nothing.
      return false;
    }
  }
  return true;
}

std::unique_ptr<LoadedAsset> AssetManager::NewAsset(const AssetEntry& entry, std::unique_ptr<uint8_t[]> data,
                                                    uint32_t size) {
  auto asset = std::make_unique<LoadedAsset>();
  asset->id = entry.id;
  asset->type = entry.type;
  asset->size = size;
  asset->data = std::move(data);
  asset->file_name = entry.file_name;
  asset->symbol = entry.symbol;
  return asset;
}

namespace {

// new[] that reports failure instead of throwing; at least one byte so that an
// empty asset still has a buffer.
std::unique_ptr<uint8_t[]> Allocate(uint32_t size) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
}

bool ReadFully(FileStream& stream, uint8_t* buffer, uint32_t size) {
  return size == 0 || stream.Read(buffer, size) == static_cast<int64_t>(size);
}

}  // namespace

std::unique_ptr<LoadedAsset> AssetManager::LoadLoose(const AssetEntry& entry) {
  FileStream stream;
  if (!stream.Open("", entry.file_name.c_str(), kModeRead)) return nullptr;
  int64_t file_size = stream.Size();
  // The loaded size is 32-bit, so a larger file, or a size the stream cannot report, is refused.
  if (file_size < 0 || file_size > static_cast<int64_t>(UINT32_MAX)) return nullptr;
  uint32_t size = static_cast<uint32_t>(file_size);

  Indicate(true);
  std::unique_ptr<uint8_t[]> data = Allocate(size);
  if (!data || !ReadFully(stream, data.get(), size)) {
    // Every path after Indicate(true) turns the indicator off again.
    Indicate(false);
    return nullptr;
  }
  std::unique_ptr<LoadedAsset> asset = NewAsset(entry, std::move(data), size);
  SimulateLoadSpeed(size);
  Indicate(false);
  return asset;
}

std::unique_ptr<LoadedAsset> AssetManager::LoadFromPack(const AssetEntry& entry) {
  // The open reader is reused only when it holds the entry's pack under the same name, ignoring
  // case.
  if (!pack_reader_.IsOpen() || !EqualsIgnoringCase(pack_reader_file_, entry.pack_file)) {
    pack_reader_file_.clear();
    if (!pack_reader_.Open("", entry.pack_file.c_str(), kModeRead)) return nullptr;
    pack_reader_file_ = entry.pack_file;
  }
  // A size reaching past the end is a damaged or cut pack: fail before
  // allocating what the file cannot hold.
  if (entry.offset < 0 || static_cast<int64_t>(entry.size) > pack_reader_.Size() - entry.offset) return nullptr;
  pack_reader_.Seek(entry.offset, SeekOrigin::kStart);

  std::unique_ptr<uint8_t[]> data = Allocate(entry.size);
  if (!data) return nullptr;
  Indicate(true);
  // The entry's own table is preferred; the manager's current table is used only for entries
  // scanned without one.
  const SubstitutionTable& table = entry.table ? *entry.table : *table_;
  if (!ReadDescrambled(pack_reader_, data.get(), entry.size, &table, &payload_helper_)) {
    // Start from a fresh open next time rather than trust the reader's state.
    pack_reader_.Close();
    pack_reader_file_.clear();
    Indicate(false);
    return nullptr;
  }
  std::unique_ptr<LoadedAsset> asset = NewAsset(entry, std::move(data), entry.size);
  SimulateLoadSpeed(entry.size);
  Indicate(false);
  return asset;
}

void AssetManager::Indicate(bool on) {
  if (load_indicator) load_indicator(on);
}

void AssetManager::SimulateLoadSpeed(uint32_t size) {
  if (load_speed_ <= 0) return;
  // The multiplication is done in 64 bits: 50,000 bytes at a speed of 100,000 sleeps for 500 ms.
  SleepMilliseconds(static_cast<int64_t>(size) * 1000 / load_speed_);
}

void AssetManager::LogAsset(const char* with_symbol, const char* with_id, const LoadedAsset& asset) {
  if (asset.symbol) {
    LogLoading(with_symbol, asset.symbol->c_str());
  } else {
    LogLoading(with_id, asset.id);
  }
}

int AssetManager::Evict(int64_t budget) {
  int removed = 0;
  int64_t cached = CachedBytes();
  // Each pass removes the first removable asset in list order, so the earliest loaded go first.
  // The running total is lowered as assets are removed instead of being summed again. If nothing
  // is removable the loop stops, even while still over budget.
  while (!loaded_.empty() && cached > budget) {
    LoadedAsset* victim = nullptr;
    for (const auto& asset : loaded_) {
      if (asset->IsRemovable()) {
        victim = asset.get();
        break;
      }
    }
    if (!victim) break;
    if (load_logging()) LogAsset("Removing Asset %s\n", "Removing Asset %d\n", *victim);
    cached -= victim->CachedBytes();
    Remove(victim);
    ++removed;
  }
  return removed;
}

int64_t AssetManager::CachedBytes() const {
  int64_t total = 0;
  for (const auto& asset : loaded_) total += asset->CachedBytes();
  return total;
}

void AssetManager::Remove(LoadedAsset* asset) {
  for (size_t i = 0; i < loaded_.size(); ++i) {
    if (loaded_[i].get() != asset) continue;
    // The cursor keeps pointing at the same next asset: with the cursor at 3, removing index 1
    // moves it to 2.
    if (i < next_loaded_) --next_loaded_;
    loaded_.erase(loaded_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void AssetManager::RemoveFailedPreloads() {
  // Walking backwards means an erase never shifts an element that has not yet been checked.
  for (size_t i = loaded_.size(); i-- > 0;) {
    if (loaded_[i]->state.load(std::memory_order_acquire) == AssetState::kFailed) Remove(loaded_[i].get());
  }
}

LoadedAsset* AssetManager::NextLoadedAsset(bool restart) {
  if (restart) {
    RemoveFailedPreloads();
    next_loaded_ = 0;
  }
  if (next_loaded_ >= loaded_.size()) return nullptr;
  return loaded_[next_loaded_++].get();
}

void AssetManager::AttachDecodedForm(LoadedAsset& asset, DecodedForm* form, int64_t size, bool not_owned) {
  // A form that was not owned is released first, so that reset does not delete it.
  if (asset.decoded_not_owned) static_cast<void>(asset.decoded.release());
  asset.decoded.reset(form);
  asset.decoded_not_owned = not_owned;
  asset.extra_size = size;
}

void AssetManager::AttachDecodedForm(LoadedAsset& asset, std::unique_ptr<DecodedForm> form, int64_t size) {
  // A form passed by unique_ptr always becomes owned by the asset.
  AttachDecodedForm(asset, form.release(), size, false);
}

}  // namespace vorlax
