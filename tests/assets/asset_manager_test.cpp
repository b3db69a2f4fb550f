/*
 * Tests of the asset cache: loading by id or by file name, the list of loaded assets, eviction
 * against a byte budget, decoded forms attached to assets, load logging, the load indicator, and
 * loads that fail because a file is missing or cut short. The fixture's MakePack writes one pack
 * of 100-byte assets and scans it. LoadedIds walks the loaded list with NextLoadedAsset, where
 * true restarts at the head and false continues from the last asset returned. The tests show that
 * this list keeps load order.
 */
#include <gtest/gtest.h>

#include "asset_test_support.h"
#include "assets/asset_manager.h"

namespace vorlax {
namespace {

class AssetManagerTest : public testing::AssetFolderTest {
 protected:
  // Pack game-000000.tb with assets 1..count of 100 bytes each, symbols S1..
  void MakePack(int count) {
    std::vector<PackAsset> assets;
    for (int id = 1; id <= count; ++id) {
      // Each payload is 100 copies of its id, so byte 99 of asset 1 reads 1.
      assets.push_back({id, std::vector<uint8_t>(100, static_cast<uint8_t>(id)), "f" + std::to_string(id) + ".dat",
                        "S" + std::to_string(id)});
    }
    WritePack("game-000000.tb", assets);
    // One pack is written, so the scan is expected to report 1.
    ASSERT_EQ(manager_.ScanPacks("game"), 1);
  }
  std::vector<AssetId> LoadedIds() {
    std::vector<AssetId> ids;
    for (LoadedAsset* asset = manager_.NextLoadedAsset(true); asset; asset = manager_.NextLoadedAsset(false)) {
      ids.push_back(asset->id);
    }
    return ids;
  }
  AssetManager manager_;
};

TEST_F(AssetManagerTest, GetLoadsOnceAndKeepsTheAsset) {
  MakePack(2);
  LoadedAsset* first = manager_.Get(1);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsReady());
  EXPECT_EQ(first->size, 100u);
  EXPECT_EQ(first->bytes()[99], 1);
  EXPECT_EQ(first->symbol, "S1");
  EXPECT_EQ(first->file_name, "f1.dat");
  // A second Get returns the same record instead of loading again, which is why LoadedCount stays
  // at 1.
  EXPECT_EQ(manager_.Get(1), first);
  // The file-name lookup ignores letter case, and ids or names that are not in the catalogue give
  // null.
  EXPECT_EQ(manager_.GetByFileName("F1.DAT"), first);
  EXPECT_EQ(manager_.Get(3), nullptr);
  EXPECT_EQ(manager_.GetByFileName("f3.dat"), nullptr);
  EXPECT_EQ(manager_.LoadedCount(), 1u);
}

TEST_F(AssetManagerTest, TheDefaultBudgetNeverEvicts) {
  // The default budget is INT32_MAX, so five 100-byte assets never come near it.
  EXPECT_EQ(manager_.budget(), 2147483647);
  MakePack(5);
  for (int id = 1; id <= 5; ++id) ASSERT_NE(manager_.Get(id), nullptr);
  EXPECT_EQ(LoadedIds(), (std::vector<AssetId>{1, 2, 3, 4, 5}));
}

TEST_F(AssetManagerTest, BudgetZeroEvictsEverythingRemovableBeforeEachLoad) {
  MakePack(5);
  // A nonzero lock_count or use_count keeps an asset out of eviction.
  manager_.Get(1)->lock_count = 1;
  manager_.Get(2)->use_count = 1;
  ASSERT_NE(manager_.Get(3), nullptr);
  // With a budget of 0, every removable asset goes before each load. Asset 3 is dropped when 4
  // loads, then 4 is dropped when 5 loads, while 1 and 2 stay.
  manager_.SetBudget(0);
  ASSERT_NE(manager_.Get(4), nullptr);
  EXPECT_EQ(LoadedIds(), (std::vector<AssetId>{1, 2, 4}));
  ASSERT_NE(manager_.Get(5), nullptr);
  EXPECT_EQ(LoadedIds(), (std::vector<AssetId>{1, 2, 5}));
}

TEST_F(AssetManagerTest, EvictionFollowsLoadOrderNotUse) {
  MakePack(4);
  for (int id = 1; id <= 4; ++id) ASSERT_NE(manager_.Get(id), nullptr);
  ASSERT_NE(manager_.Get(1), nullptr);  // using it does not move it
  // Evict drops assets in load order until the cached bytes are at or below the target, and
  // returns how many went. 400 bytes minus asset 1 gives 300, minus asset 2 gives 200, which is at
  // most 250, so the result is 2; Evict(1000) then has nothing to do.
  EXPECT_EQ(manager_.Evict(250), 2);
  EXPECT_EQ(LoadedIds(), (std::vector<AssetId>{3, 4}));
  EXPECT_EQ(manager_.Evict(1000), 0);
  EXPECT_EQ(manager_.CachedBytes(), 200);
}

// Each destruction bumps the counter it was given, so the test can count which forms the cache
// destroyed.
struct CountedForm : DecodedForm {
  explicit CountedForm(int& destroyed) : destroyed(destroyed) {}
  ~CountedForm() override { ++destroyed; }
  int& destroyed;
};

TEST_F(AssetManagerTest, DecodedFormsCountAgainstTheBudgetAndDieWithTheirAsset) {
  MakePack(2);
  int destroyed = 0;
  CountedForm borrowed(destroyed);
  // The form passed in a unique_ptr with a size of 1000 is owned by the cache.
  manager_.AttachDecodedForm(*manager_.Get(1), std::make_unique<CountedForm>(destroyed), 1000);
  // The form passed as a raw pointer, with the trailing true, is borrowed and stays with the test.
  manager_.AttachDecodedForm(*manager_.Get(2), &borrowed, 50, true);
  // The forms' sizes add to the assets' bytes: 100 + 1000 + 100 + 50 = 1250.
  EXPECT_EQ(manager_.CachedBytes(), 100 + 1000 + 100 + 50);
  EXPECT_EQ(manager_.Evict(0), 2);
  // Only the owned form was destroyed by the cache.
  EXPECT_EQ(destroyed, 1);
}

TEST_F(AssetManagerTest, NextLoadedAssetWalksTheListAndSurvivesRemoval) {
  MakePack(3);
  for (int id = 1; id <= 3; ++id) manager_.Get(id);
  EXPECT_EQ(manager_.NextLoadedAsset(true)->id, 1);
  EXPECT_EQ(manager_.NextLoadedAsset(false)->id, 2);
  // With 300 cached, dropping asset 1 leaves 200. The walk, which was on asset 2, then continues
  // to 3.
  manager_.Evict(250);  // drops 1
  EXPECT_EQ(manager_.NextLoadedAsset(false)->id, 3);
  EXPECT_EQ(manager_.NextLoadedAsset(false), nullptr);
}

TEST_F(AssetManagerTest, LoadLoggingUsesSymbolsOrIds) {
  MakePack(2);
  WriteFile("loose.ini", "[a]\n");
  // The loose entry has no symbol, so its log lines use the number 77.
  manager_.catalogue().AddLooseFile(77, "loose.ini");
  manager_.SetLoadLogging(true);
  manager_.Get(1);
  manager_.Get(77);
  // Removal is logged in load order, after the two loads.
  manager_.Evict(0);
  EXPECT_EQ(sink_.lines(), (std::vector<std::string>{"Loading Asset S1\n", "Loading Asset 77\n",
                                                    "Removing Asset S1\n", "Removing Asset 77\n"}));
  manager_.SetLoadLogging(false);
  manager_.Get(2);
  // With logging off, the load of asset 2 adds no line.
  EXPECT_EQ(sink_.lines().size(), 4u);
}

TEST_F(AssetManagerTest, TheLoadIndicatorFramesEverySynchronousLoad) {
  MakePack(1);
  std::vector<bool> states;
  // The indicator is switched on before the load and off after it.
  manager_.load_indicator = [&](bool on) { states.push_back(on); };
  manager_.Get(1);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(AssetManagerTest, LooseFilesLoadByIdAndByName) {
  WriteFile("Assets.def", "#define TITLE (SAssetID)(12) // LUMP_PNG title.png\n");
  WriteFile("title.png", "png bytes");
  ASSERT_EQ(manager_.LoadDefinitions("Assets.def"), 0);
  // The name lookup ignores letter case, and the type 15 comes from the LUMP_PNG token of the
  // definition.
  LoadedAsset* by_name = manager_.GetByFileName("TITLE.png");
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(std::string(by_name->bytes(), by_name->bytes() + by_name->size), "png bytes");
  EXPECT_EQ(by_name->type, 15);
  EXPECT_EQ(manager_.Get(12), by_name);
}

TEST_F(AssetManagerTest, AMissingLooseFileOrPackFailsTheLoad) {
  WriteFile("Assets.def", "#define GONE (SAssetID)(12) // LUMP_PNG gone.png\n");
  ASSERT_EQ(manager_.LoadDefinitions("Assets.def"), 0);
  // The entry is catalogued, but its file is missing, so the load gives null.
  EXPECT_EQ(manager_.Get(12), nullptr);
  MakePack(1);
  // The pack is removed after the scan, so asset 1 is catalogued but cannot be read.
  std::filesystem::remove("game-000000.tb");
  EXPECT_EQ(manager_.Get(1), nullptr);
  // Failed loads leave nothing in the loaded list.
  EXPECT_EQ(manager_.LoadedCount(), 0u);
}

TEST_F(AssetManagerTest, APackCutAfterTheScanFailsTheLoad) {
  MakePack(2);
  std::string bytes = ReadFile("game-000000.tb");
  // Dropping the last byte cuts only asset 2's payload short, so asset 1 still loads.
  WriteFile("game-000000.tb", bytes.substr(0, bytes.size() - 1));
  EXPECT_NE(manager_.Get(1), nullptr);
  EXPECT_EQ(manager_.Get(2), nullptr);
  EXPECT_EQ(manager_.LoadedCount(), 1u);
}

}  // namespace
}  // namespace vorlax
