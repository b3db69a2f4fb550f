// The engine's single store of asset bytes: the catalogue, the cache of
// loaded assets with its byte budget, synchronous loading from packs and
// loose files, and background preloading.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_catalogue.h"
#include "assets/loaded_asset.h"
#include "assets/payload_reader.h"
#include "assets/substitution_table.h"
#include "platform/file_stream.h"
#include "platform/threads.h"

namespace vorlax {

class AssetManager {
 public:
  static constexpr int32_t kDefaultBudget = INT32_MAX;
  static constexpr int kDefaultPreloadLimit = 5;
  static constexpr int kMaxPreloadRequests = 100;
  static constexpr int64_t kPreloadTimeoutMs = 5000;

  AssetManager();
  // Waits for running preload threads before freeing what they use.
  ~AssetManager();
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  // Start-up's choices: packs or loose files, and the ';' search path of
  // loose files (used by AssetSource in disk mode).
  void SetPackMode(bool pack_mode) { pack_mode_ = pack_mode; }
  bool pack_mode() const { return pack_mode_; }
  void SetSearchPath(const std::string& search_path) { search_path_ = search_path; }
  const std::string& search_path() const { return search_path_; }

  // Settings read at boot.
  void SetLoadLogging(bool on) { load_logging_.store(on, std::memory_order_relaxed); }
  bool load_logging() const { return load_logging_.load(std::memory_order_relaxed); }
  void SetPreloadLimit(int limit) { preload_limit_ = limit; }
  int preload_limit() const { return preload_limit_; }
  // Bytes per second for simulated slow synchronous loads; 0 = full speed.
  void SetLoadSpeed(int64_t bytes_per_second) { load_speed_ = bytes_per_second; }
  void SetBudget(int32_t bytes) { budget_ = bytes; }
  int32_t budget() const { return budget_; }

  // Switched on before a synchronous load reads and off after; the window
  // sets it when it exists.
  std::function<void(bool)> load_indicator;
  // Called on each preload thread before it reads (diagnostics; tests gate
  // preloads with it).
  std::function<void(AssetId)> preload_hook;

  // Filling the catalogue.
  AssetCatalogue& catalogue() { return catalogue_; }
  const AssetCatalogue& catalogue() const { return catalogue_; }
  // Pack mode: every "<base>-*.tb" of the current folder in name order;
  // returns the packs scanned completely, 0 when one failed.
  int ScanPacks(const std::string& base_name);
  // One pack from an offset: 0 end reached, 1 cannot open or bad magic.
  int ScanPack(const std::string& file_name, int64_t start_offset);
  // Local-assets mode: "Assets.def". 0 done, 1 cannot open.
  int LoadDefinitions(const std::string& path) { return catalogue_.LoadDefinitions(path); }
  // The table in force after the last scan (entries keep their own).
  const SubstitutionTable& table() const { return *table_; }

  // A ready asset, loaded now or waited for; nullptr when it is not
  // catalogued or cannot be loaded.
  LoadedAsset* Get(AssetId id);
  LoadedAsset* GetByFileName(const std::string& name);

  // 1 when the id is already loaded or being preloaded, else 0.
  int Preload(AssetId id);
  // 0, or 1 when 100 requests wait already (the request is dropped).
  int QueuePreload(AssetId id);
  // Starts the most recent requests while fewer than the limit are in flight.
  void WorkOffPreloadQueue();
  int OutstandingPreloads() const;
  size_t QueuedPreloads() const { return requests_.size(); }
  // Blocks until every preload thread has ended.
  void JoinPreloads();

  // Drops the oldest removable assets until the cache holds at most
  // `budget` bytes; returns how many went.
  int Evict(int64_t budget);
  // Walks the loaded list for the asset page: restart gives the first.
  LoadedAsset* NextLoadedAsset(bool restart);
  size_t LoadedCount() const { return loaded_.size(); }
  int64_t CachedBytes() const;

  // Attaches a decoded form and its memory size (replacing an earlier one).
  // With not_owned the form is never destroyed by the cache.
  void AttachDecodedForm(LoadedAsset& asset, DecodedForm* form, int64_t size, bool not_owned);
  void AttachDecodedForm(LoadedAsset& asset, std::unique_ptr<DecodedForm> form, int64_t size);

 private:
  struct PreloadJob;
  struct PreloadWork;

  LoadedAsset* FindLoaded(AssetId id);
  LoadedAsset* FindLoadedByFileName(const std::string& name);
  // The first thing both gets do: a found asset is handed out once ready.
  LoadedAsset* HandOut(LoadedAsset* asset);
  bool WaitForPreload(LoadedAsset& asset);
  void Remove(LoadedAsset* asset);
  void RemoveFailedPreloads();

  std::unique_ptr<LoadedAsset> LoadLoose(const AssetEntry& entry);
  std::unique_ptr<LoadedAsset> LoadFromPack(const AssetEntry& entry);
  std::unique_ptr<LoadedAsset> NewAsset(const AssetEntry& entry, std::unique_ptr<uint8_t[]> data, uint32_t size);
  void Indicate(bool on);
  void SimulateLoadSpeed(uint32_t size);
  void LogAsset(const char* with_symbol, const char* with_id, const LoadedAsset& asset);

  static void RunPreload(AssetManager* manager, PreloadWork* work);
  void ReapFinishedPreloads();

  bool pack_mode_ = true;
  std::string search_path_;
  std::atomic<bool> load_logging_{false};
  int preload_limit_ = kDefaultPreloadLimit;
  int64_t load_speed_ = 0;
  int32_t budget_ = kDefaultBudget;

  AssetCatalogue catalogue_;
  std::shared_ptr<const SubstitutionTable> table_;
  FileStream pack_reader_;
  std::string pack_reader_file_;  // the pack the reader has open, empty when none
  // Shares the blocks of each large payload, from loads and preloads alike.
  PayloadReadHelper payload_helper_;

  std::vector<std::unique_ptr<LoadedAsset>> loaded_;
  size_t next_loaded_ = 0;  // cursor of NextLoadedAsset

  std::vector<AssetId> requests_;
  mutable CriticalSection preload_lock_;
  int outstanding_ = 0;  // under preload_lock_
  std::list<std::unique_ptr<PreloadJob>> jobs_;
};

}  // namespace vorlax
