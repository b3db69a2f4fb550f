/*
 * Tests the asset manager's background preloading against one pack of eight assets, each holding
 * AllByteValues(id). The tests cover starting and joining preloads, the last-in-first-out request
 * stack worked off under a limit, Get waiting for a running preload, logging, short reads, loose
 * files and teardown. A Gate, installed through the manager's preload_hook, holds each preload
 * thread before it reads and records which ids arrived, so a test can inspect queue state while
 * nothing can finish. TearDown opens the gate before destroying the manager, because destruction
 * waits for running preloads.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <set>

#include "asset_test_support.h"
#include "assets/asset_manager.h"

namespace vorlax {
namespace {

// Holds preload threads before they read until the test opens it.
class Gate {
 public:
  // Records the id and notifies before blocking, so WaitForStarted on the test thread wakes as
  // soon as a preload thread arrives; once Open has run, the predicate lets every later caller
  // straight through.
  void Wait(AssetId id) {
    std::unique_lock<std::mutex> lock(mutex_);
    started_.insert(id);
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Blocks until at least count distinct ids have arrived and returns a copy of the set; because
  // it is a set, the same id arriving twice counts once.
  std::set<AssetId> WaitForStarted(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return started_.size() >= count; });
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<AssetId> started_;
  bool open_ = false;
};

class PreloadTest : public testing::AssetFolderTest {
 protected:
  void SetUp() override {
    AssetFolderTest::SetUp();
    std::vector<PackAsset> assets;
    for (int id = 1; id <= 8; ++id) {
      assets.push_back({id, AllByteValues(id), "f" + std::to_string(id) + ".dat", "S" + std::to_string(id)});
    }
    WritePack("game-000000.tb", assets);
    manager_ = std::make_unique<AssetManager>();
    ASSERT_EQ(manager_->ScanPacks("game"), 1);
  }
  // The gate must open first: resetting the manager waits for running preloads, which would
  // otherwise stay blocked in Wait forever.
  void TearDown() override {
    gate_.Open();
    manager_.reset();
    AssetFolderTest::TearDown();
  }
  void UseGate() {
    manager_->preload_hook = [this](AssetId id) { gate_.Wait(id); };
  }
  static std::vector<uint8_t> Contents(const LoadedAsset* asset) {
    return std::vector<uint8_t>(asset->bytes(), asset->bytes() + asset->size);
  }

  Gate gate_;
  std::unique_ptr<AssetManager> manager_;
};

// Preload gives 0 when it starts the asset and 1 when the asset is already there. The unknown id
// 99 still gives 0 but adds nothing to the loaded count.
TEST_F(PreloadTest, APreloadedAssetIsHandedOutWithItsBytes) {
  EXPECT_EQ(manager_->Preload(3), 0);
  EXPECT_EQ(manager_->Preload(3), 1);
  manager_->JoinPreloads();
  EXPECT_EQ(manager_->OutstandingPreloads(), 0);
  LoadedAsset* asset = manager_->Get(3);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(Contents(asset), AllByteValues(3));
  EXPECT_EQ(manager_->LoadedCount(), 1u);
  EXPECT_EQ(manager_->Preload(99), 0);
  EXPECT_EQ(manager_->LoadedCount(), 1u);
}

// With a limit of 2 and requests pushed as 5, 6, 7, the first work-off starts the two newest, 7
// and 6, and leaves 5 queued. Only after the gate opens and both preloads are joined does a
// work-off start 5.
TEST_F(PreloadTest, TheQueueIsWorkedOffLastInFirstOutWithinTheLimit) {
  UseGate();
  manager_->SetPreloadLimit(2);
  for (AssetId id : {5, 6, 7}) EXPECT_EQ(manager_->QueuePreload(id), 0);
  manager_->WorkOffPreloadQueue();
  EXPECT_EQ(gate_.WaitForStarted(2), (std::set<AssetId>{6, 7}));
  EXPECT_EQ(manager_->OutstandingPreloads(), 2);
  EXPECT_EQ(manager_->QueuedPreloads(), 1u);
  // Nothing finishes while the gate is shut: the next frame starts nothing.
  manager_->WorkOffPreloadQueue();
  EXPECT_EQ(manager_->QueuedPreloads(), 1u);

  gate_.Open();
  manager_->JoinPreloads();
  manager_->WorkOffPreloadQueue();
  EXPECT_EQ(manager_->QueuedPreloads(), 0u);
  manager_->JoinPreloads();
  for (AssetId id : {5, 6, 7}) {
    LoadedAsset* asset = manager_->Get(id);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(Contents(asset), AllByteValues(id));
  }
}

// Id 0 is accepted (0 is returned) and the work-off drops it without loading anything.
TEST_F(PreloadTest, QueueingIdZeroUsesASlotAndStartsNothing) {
  EXPECT_EQ(manager_->QueuePreload(0), 0);
  manager_->WorkOffPreloadQueue();
  EXPECT_EQ(manager_->QueuedPreloads(), 0u);
  EXPECT_EQ(manager_->LoadedCount(), 0u);
}

// The same id pushed a hundred times fills all hundred slots, so duplicates are not merged; the
// 101st push returns 1 and is not stored.
TEST_F(PreloadTest, TheRequestStackHoldsAHundred) {
  for (int i = 0; i < 100; ++i) ASSERT_EQ(manager_->QueuePreload(1), 0);
  EXPECT_EQ(manager_->QueuePreload(2), 1);
  EXPECT_EQ(manager_->QueuedPreloads(), 100u);
}

TEST_F(PreloadTest, GetWaitsForARunningPreloadAndReturnsTheSameAsset) {
  UseGate();
  // The gate opens only when the wait has been logged, so the get surely
  // found the preload still running.
  sink_.on_line = [this](const std::string& line) {
    if (line == "Waiting for Asset S4 (4) to preload.\n") gate_.Open();
  };
  // NextLoadedAsset(true) returns this entry while it is still preloading, and Evict(0) removes
  // nothing from it.
  ASSERT_EQ(manager_->Preload(4), 0);
  LoadedAsset* preloading = manager_->NextLoadedAsset(true);
  ASSERT_NE(preloading, nullptr);
  EXPECT_FALSE(preloading->IsReady());
  EXPECT_EQ(manager_->Evict(0), 0);  // a running preload is never removed

  LoadedAsset* asset = manager_->Get(4);
  EXPECT_EQ(asset, preloading);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(Contents(asset), AllByteValues(4));
  EXPECT_TRUE(sink_.Contains("Waiting for Asset S4 (4) to preload.\n"));
}

TEST_F(PreloadTest, PreloadLoggingNamesTheAsset) {
  manager_->SetLoadLogging(true);
  manager_->Preload(2);
  manager_->JoinPreloads();
  EXPECT_EQ(sink_.lines(), (std::vector<std::string>{"Preloading Asset S2\n", "Done preloading Asset S2\n"}));
}

// The hook runs on the preload thread and truncates the pack by 10 bytes before the read. The
// failed preload still counts as finished, Get returns null and nothing stays loaded.
TEST_F(PreloadTest, AShortReadLeavesThePreloadFailedAndNothingIsHandedOut) {
  // The pack loses its tail after the preload started and before it reads.
  manager_->preload_hook = [](AssetId) {
    std::string bytes = ReadFile("game-000000.tb");
    WriteFile("game-000000.tb", bytes.substr(0, bytes.size() - 10));
  };
  ASSERT_EQ(manager_->Preload(8), 0);
  manager_->JoinPreloads();
  EXPECT_EQ(manager_->OutstandingPreloads(), 0);
  EXPECT_EQ(manager_->Get(8), nullptr);
  EXPECT_EQ(manager_->LoadedCount(), 0u);
}

TEST_F(PreloadTest, LooseFilesPreloadWithoutDescrambling) {
  WriteFile("loose.txt", "plain text");
  ASSERT_EQ(manager_->catalogue().AddLooseFile(50, "loose.txt"), 0);
  ASSERT_EQ(manager_->Preload(50), 0);
  LoadedAsset* asset = manager_->Get(50);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(std::string(asset->bytes(), asset->bytes() + asset->size), "plain text");
}

// All eight preloads are started before the reset, so the manager must wait for each of them to
// log its Done line. The count is atomic because the lines may arrive from preload threads.
TEST_F(PreloadTest, TeardownWaitsForRunningPreloads) {
  std::atomic<int> finished{0};
  sink_.on_line = [&](const std::string& line) {
    if (line.rfind("Done preloading", 0) == 0) ++finished;
  };
  manager_->SetLoadLogging(true);
  manager_->preload_hook = [&](AssetId) { std::this_thread::yield(); };
  for (AssetId id = 1; id <= 8; ++id) manager_->Preload(id);
  manager_.reset();
  EXPECT_EQ(finished.load(), 8);
}

}  // namespace
}  // namespace vorlax
