// Background preloading: one short-lived thread per asset, at most the
// preload limit in flight, started from a last-in-first-out request stack.
#include <new>
#include <system_error>

#include "assets/asset_manager.h"
#include "assets/preload_work.h"
#include "messages/messages.h"

namespace vorlax {

// Locked because each preload thread lowers this count from its own side.
int AssetManager::OutstandingPreloads() const {
  CriticalSectionLock lock(preload_lock_);
  return outstanding_;
}

void AssetManager::RunPreload(AssetManager* manager, PreloadWork* raw_work) {
  std::unique_ptr<PreloadWork> work(raw_work);
  if (manager->preload_hook) manager->preload_hook(work->id);

  bool complete = ReadDescrambled(work->reader, work->buffer, work->size, work->table.get(), &manager->payload_helper_);
  // The release store pairs with the acquire load in IsReady, so a reader that sees kReady also
  // sees every byte written to the buffer; a short read leaves the asset kFailed.
  work->asset->state.store(complete ? AssetState::kReady : AssetState::kFailed, std::memory_order_release);

  if (complete && manager->load_logging()) {
    if (work->symbol) {
      LogLoading("Done preloading Asset %s\n", work->symbol->c_str());
    } else {
      LogLoading("Done preloading Asset %d\n", work->id);
    }
  }
  PreloadJob* job = work->job;
  work.reset();  // closes the reader
  {
    CriticalSectionLock lock(manager->preload_lock_);
    --manager->outstanding_;
  }
  // Set last: once ReapFinishedPreloads sees it, the thread has only to return, so the join there
  // waits on nothing else.
  job->finished.store(true, std::memory_order_release);
}

void AssetManager::ReapFinishedPreloads() {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if ((*it)->finished.load(std::memory_order_acquire)) {
      (*it)->thread.join();
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
}

void AssetManager::JoinPreloads() {
  for (auto& job : jobs_) {
    if (job->thread.joinable()) job->thread.join();
  }
  jobs_.clear();
}

int AssetManager::Preload(AssetId id) {
  ReapFinishedPreloads();
  RemoveFailedPreloads();
  // A cached asset with this id counts whether ready or still preloading, so a repeated request
  // starts no second thread.
  if (FindLoaded(id)) return 1;

  // Only the entry a get would load: a second entry with the same id could
  // never be handed out and would only hold memory and a thread slot.
  const AssetEntry* entry = catalogue_.FindById(id);
  if (!entry) return 0;
  if (load_logging()) {
    if (entry->symbol) {
      LogLoading("Preloading Asset %s\n", entry->symbol->c_str());
    } else {
      LogLoading("Preloading Asset %d\n", entry->id);
    }
  }

  auto work = std::make_unique<PreloadWork>();
  const std::string& path = entry->loose ? entry->file_name : entry->pack_file;
  // Each preload has its own stream, so the thread never shares a file position with pack_reader_.
  if (!work->reader.Open("", path.c_str(), kModeRead)) return 0;
  int64_t size = 0;
  if (entry->loose) {
    size = work->reader.Size();
    // The whole file becomes the payload, so its size must fit the 32-bit size field; a negative
    // size is refused too.
    if (size < 0 || size > static_cast<int64_t>(UINT32_MAX)) return 0;
  } else {
    size = entry->size;
    // A payload reaching past the end cannot be read: do not start it.
    if (entry->offset < 0 || size > work->reader.Size() - entry->offset) return 0;
    work->reader.Seek(entry->offset, SeekOrigin::kStart);
    // An entry's own table takes precedence over the one from the last scan.
    work->table = entry->table ? entry->table : table_;
  }
  work->size = static_cast<uint32_t>(size);
  // A zero-size payload still gets a one-byte buffer so the data pointer is not null; nothrow
  // turns a failed allocation into a return of 0.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[work->size > 0 ? work->size : 1]);
  if (!data) return 0;

  auto asset = std::make_unique<LoadedAsset>();
  asset->id = entry->id;
  asset->type = entry->type;
  asset->size = work->size;
  asset->file_name = entry->file_name;
  asset->symbol = entry->symbol;
  asset->state.store(AssetState::kPreloading, std::memory_order_relaxed);
  work->buffer = data.get();
  asset->data = std::move(data);
  work->asset = asset.get();
  work->id = asset->id;
  work->symbol = asset->symbol;

  auto job = std::make_unique<PreloadJob>();
  work->job = job.get();
  {
    CriticalSectionLock lock(preload_lock_);
    // Raised before the thread exists, so the thread's decrement can never run first.
    ++outstanding_;
  }
  // From here the raw work belongs to the thread; the catch deletes it when no thread could be
  // made.
  PreloadWork* handed_over = work.release();
  try {
    job->thread = Thread(&AssetManager::RunPreload, this, handed_over);
  } catch (const std::system_error&) {
    // No thread: the asset is discarded and nothing is outstanding.
    delete handed_over;
    CriticalSectionLock lock(preload_lock_);
    --outstanding_;
    return 0;
  }
  jobs_.push_back(std::move(job));
  loaded_.push_back(std::move(asset));
  return 0;
}

int AssetManager::QueuePreload(AssetId id) {
  // Ids are not checked for duplicates; when 100 wait, the new request is the one dropped.
  if (static_cast<int>(requests_.size()) >= kMaxPreloadRequests) return 1;
  requests_.push_back(id);
  return 0;
}

void AssetManager::WorkOffPreloadQueue() {
  ReapFinishedPreloads();
  // Newest first: with requests 7, 8, 9 and two free slots, 9 then 8 start; an id that starts
  // nothing raises no count, so the loop moves on to the next.
  while (!requests_.empty() && OutstandingPreloads() < preload_limit_) {
    AssetId id = requests_.back();
    requests_.pop_back();
    if (id != 0) Preload(id);
  }
}

}  // namespace vorlax
