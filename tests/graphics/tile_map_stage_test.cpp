/*
 * Tests TileMapStage, which loads a map asset into a TileMap whose layers join a shared
 * DrawableList. It spawns the map's object records as sprites on a SpriteStage or as script
 * objects through a MapScriptObjects hook, and ends them again on unload. The fixture adds two
 * maps encoded with the pie writer and one three-byte asset that is no map, then plugs in
 * FakeScriptObjects. That fake records every hook call and can run test code from inside one. The
 * tests cover spawn order and depth, unknown classes, unload and teardown, and what handlers
 * running during a destroy or a spawn pass are allowed to do.
 */
#include "graphics/tile_map_stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/pie_builder.h"
#include "graphics/plain_canvas.h"
#include "graphics/tile_test_assets.h"

namespace vorlax {
namespace {

using testing::TileAssets;

constexpr AssetId kMapAsset = 50;
constexpr AssetId kOtherMapAsset = 51;
// A three-byte asset that cannot parse as a map; FailedLoads uses it to get kRefused.
constexpr AssetId kBrokenMapAsset = 52;

// Every one of the columns × rows cells is set to id, and the tiles are square. The count is
// multiplied in size_t so a large grid cannot overflow int32.
PieLayer MakeLayer(int32_t columns, int32_t rows, int32_t tile, int32_t id) {
  PieLayer layer;
  layer.columns = columns;
  layer.rows = rows;
  layer.tile_width = tile;
  layer.tile_height = tile;
  layer.cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), id);
  return layer;
}

// Animation is fixed at 3. An empty class_name makes a plain record, which becomes a sprite if
// asset is nonzero and is only marked if asset is zero.
PieObject MakeObject(int32_t asset, int32_t x, int32_t y, int32_t layer, const std::string& class_name = "") {
  PieObject object;
  object.asset = asset;
  object.animation = 3;
  object.x = x;
  object.y = y;
  object.layer = layer;
  object.class_name = class_name;
  return object;
}

// Runs the file through the pie test writer, so the stage loads real asset bytes.
std::vector<uint8_t> PieBytesOf(const PieFile& file) {
  testing::PieTestFile test;
  test.file = file;
  return testing::WritePie(test).bytes;
}

// Script objects as the machine would make them: handles from 1001 up for
// the classes it knows, with hooks that act as a handler would.
class FakeScriptObjects : public MapScriptObjects {
 public:
  // The class "Missing" gets handle 0, which the stage treats as an unknown class. Otherwise the
  // handle is 1000 plus the number made so far, so the first Walker gets 1001 and the next 1002.
  int32_t Make(const std::string& class_name) override {
    if (class_name == "Missing") return 0;
    made.push_back(class_name);
    return 1000 + static_cast<int32_t>(made.size());
  }
  // An unset extra is recorded as "(none)". on_create runs afterwards, so a test can call back
  // into the stage in the middle of a spawn pass.
  void SendCreate(int32_t object, const PieObject& record) override {
    created.push_back({object, record.asset, record.x, record.y, record.extra.value_or("(none)")});
    if (on_create) on_create(object);
  }
  // on_remove runs after the handle is recorded, so a test can re-enter the stage while the map is
  // being destroyed.
  void Remove(int32_t object) override {
    removed.push_back(object);
    if (on_remove) on_remove(object);
  }

  // One SendCreate call. The defaulted == lets whole vectors be compared with EXPECT_EQ.
  struct Created {
    int32_t object, asset, x, y;
    std::string extra;
    bool operator==(const Created&) const = default;
  };
  std::vector<std::string> made;
  std::vector<Created> created;
  std::vector<int32_t> removed;
  std::function<void(int32_t)> on_create;
  std::function<void(int32_t)> on_remove;
};

class TileMapStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(assets_.loaded);
    // Two 4 × 4 layers of 4-pixel tiles; objects of every kind.
    PieFile file;
    // Layer 1 is all tile 1 and layer 2 all tile 2. Four cells of 4 pixels make a 16 × 16 map, the
    // same size as the 16 × 16 view LoadLevel asks for.
    file.layers = {MakeLayer(4, 4, 4, 1), MakeLayer(4, 4, 4, 2)};
    // Records in order: a plain sprite on layer 1 at y 150, a Walker with extra text, one on layer
    // 12 (which does not exist), one with neither class nor asset, and a Walker on layer 2.
    file.objects = {MakeObject(1, 6, 150, 1),          MakeObject(2, 5, 7, 1, "Walker"),
                    MakeObject(1, 0, 0, 12),           MakeObject(0, 1, 1, 1),
                    MakeObject(4, 9, 10, 2, "Walker")};
    file.objects[1].extra = "hello";
    ASSERT_TRUE(assets_.Add(kMapAsset, "level.pie", "LUMP_PIE", PieBytesOf(file)));
    PieFile other;
    other.layers = {MakeLayer(2, 2, 4, 3)};
    other.objects = {MakeObject(7, 1, 2, 1, "Walker")};
    ASSERT_TRUE(assets_.Add(kOtherMapAsset, "other.pie", "LUMP_PIE", PieBytesOf(other)));
    ASSERT_TRUE(assets_.Add(kBrokenMapAsset, "broken.pie", "LUMP_PIE", {1, 2, 3}));
    // Routes Make, SendCreate and Remove to the fake, so every call is recorded.
    stage_.set_script_objects(&objects_);
  }

  void LoadLevel() {
    TileMapLoad loaded = stage_.Load(kMapAsset, 16, 16);
    ASSERT_EQ(loaded.outcome, TileMapLoadOutcome::kLoaded) << loaded.reason;
    ASSERT_EQ(loaded.layer_count, 2);
  }
  size_t SpriteCount() const {
    size_t count = 0;
    sprites_.table().ForEach([&count](Sprite&) { ++count; });
    return count;
  }

  // The declaration order is the construction order. drawables_ comes before sprites_ and stage_,
  // which hold it, and sprites_ comes before stage_, which holds it too.
  TileAssets assets_{4};
  DrawableList drawables_;
  SpriteStage sprites_{drawables_, assets_.manager};
  TileMapStage stage_{drawables_, assets_.manager, sprites_};
  FakeScriptObjects objects_;
};

TEST_F(TileMapStageTest, SpawningMakesSpritesAndScriptObjectsInFileOrder) {
  LoadLevel();
  TileMap* map = stage_.map();
  EXPECT_TRUE(map->HasPendingObjects());
  EXPECT_TRUE(map->spawned().empty()) << "nothing is spawned before the first tick";

  stage_.SpawnPendingObjects();
  EXPECT_FALSE(map->HasPendingObjects());
  // The plain sprite on layer 1 at y = 150 sits at depth 150, above layer 2
  // at 100, and scrolls with layer 1.
  ASSERT_EQ(map->spawned().size(), 5u);
  // spawned() follows file order, so entry 0 is the plain sprite record.
  Sprite* sprite = sprites_.Find(map->spawned()[0].sprite_id);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->z, 150);
  EXPECT_EQ(sprite->parent, map->Layer(1));
  EXPECT_EQ(sprite->x, 6.0f);
  EXPECT_EQ(sprite->y, 150.0f);
  // The sprite is last in the list because 150 is deeper than the layers' depths of 0 and 100.
  EXPECT_EQ(drawables_.entries().back().drawable, sprite);
  // The object on layer 12 and the one with neither class nor asset are
  // only marked; script objects get onCreate with their record's values.
  EXPECT_EQ(map->spawned()[2].sprite_id, 0);
  EXPECT_EQ(map->spawned()[3].sprite_id, 0);
  EXPECT_EQ(SpriteCount(), 1u);
  // Only the two class records reach Make; they get handles 1001 and 1002 in file order.
  EXPECT_EQ(objects_.made, (std::vector<std::string>{"Walker", "Walker"}));
  EXPECT_EQ(objects_.created, (std::vector<FakeScriptObjects::Created>{{1001, 2, 5, 7, "hello"},
                                                                       {1002, 4, 9, 10, "(none)"}}));
  EXPECT_EQ(map->spawned()[1].object, 1001);
  EXPECT_EQ(map->spawned()[4].object, 1002);

  stage_.SpawnPendingObjects();
  EXPECT_EQ(map->spawned().size(), 5u) << "a record spawns once";
}

TEST_F(TileMapStageTest, AMissingClassIsReportedOnceAndEndsThePass) {
  PieFile file;
  file.layers = {MakeLayer(2, 2, 4, 1)};
  file.objects = {MakeObject(1, 0, 0, 1, "Missing"), MakeObject(1, 0, 0, 1, "Walker")};
  ASSERT_TRUE(assets_.Add(60, "missing.pie", "LUMP_PIE", PieBytesOf(file)));
  ASSERT_EQ(stage_.Load(60, 16, 16).outcome, TileMapLoadOutcome::kLoaded);

  // Make returns 0 for "Missing", so the error is reported and the pass stops before the Walker.
  stage_.SpawnPendingObjects();
  EXPECT_EQ(assets_.sink.errors, (std::vector<std::string>{"TileMapObject class \"Missing\" does not exist."}));
  EXPECT_TRUE(objects_.made.empty());
  // The missing record is now marked spawned, so it is not reported again, and this pass goes on
  // to make the Walker.
  stage_.SpawnPendingObjects();
  EXPECT_EQ(assets_.sink.errors.size(), 1u);
  EXPECT_EQ(objects_.made, (std::vector<std::string>{"Walker"}));
}

TEST_F(TileMapStageTest, UnloadEndsSpritesObjectsAndLayers) {
  LoadLevel();
  stage_.SpawnPendingObjects();
  testing::PlainCanvas canvas(16, 16, 0);
  drawables_.DrawAll(canvas.surface);
  EXPECT_EQ(assets_.UseCount(2), 16) << "every drawn cell of layer 2 counts its tile";

  // Script objects are removed in spawn order, every layer leaves the list, and every tile use
  // count drops to zero.
  EXPECT_TRUE(stage_.Unload());
  EXPECT_EQ(stage_.map(), nullptr);
  EXPECT_EQ(SpriteCount(), 0u);
  EXPECT_EQ(objects_.removed, (std::vector<int32_t>{1001, 1002}));
  EXPECT_TRUE(drawables_.entries().empty());
  EXPECT_EQ(assets_.UseCount(1), 0);
  EXPECT_EQ(assets_.UseCount(2), 0);
  EXPECT_TRUE(stage_.Unload()) << "nothing to end";
}

TEST_F(TileMapStageTest, HandlersCannotLoadOrEndAMapBeingDestroyed) {
  LoadLevel();
  stage_.SpawnPendingObjects();
  std::vector<TileMapLoadOutcome> loads;
  std::vector<bool> unloads;
  // on_remove runs once for each of the two Walkers while Unload is under way. Each time, Load
  // answers kBusy and Unload answers false.
  objects_.on_remove = [&](int32_t) {
    loads.push_back(stage_.Load(kOtherMapAsset, 16, 16).outcome);
    unloads.push_back(stage_.Unload());
    EXPECT_NE(stage_.map(), nullptr) << "the map stays visible to its handlers";
  };
  EXPECT_TRUE(stage_.Unload());
  EXPECT_EQ(loads, (std::vector<TileMapLoadOutcome>{TileMapLoadOutcome::kBusy, TileMapLoadOutcome::kBusy}));
  EXPECT_EQ(unloads, (std::vector<bool>{false, false}));
  EXPECT_EQ(stage_.map(), nullptr);
  EXPECT_TRUE(drawables_.entries().empty());
}

TEST_F(TileMapStageTest, AnOnCreateThatLoadsAnotherMapEndsThePass) {
  LoadLevel();
  // Loading from inside onCreate destroys the first map in the middle of its pass.
  objects_.on_create = [&](int32_t object) {
    if (object == 1001) {
      EXPECT_EQ(stage_.Load(kOtherMapAsset, 16, 16).outcome, TileMapLoadOutcome::kLoaded);
    }
  };
  stage_.SpawnPendingObjects();
  // The first map's sprite and its object (recorded before onCreate) went
  // with it; the new map's object waits for its own pass.
  EXPECT_EQ(objects_.removed, (std::vector<int32_t>{1001}));
  EXPECT_EQ(SpriteCount(), 0u);
  ASSERT_NE(stage_.map(), nullptr);
  EXPECT_EQ(stage_.map()->layer_count(), 1);
  EXPECT_TRUE(stage_.map()->HasPendingObjects());
  objects_.on_create = nullptr;
  // Make kept counting, so the new map's Walker gets handle 1002.
  stage_.SpawnPendingObjects();
  EXPECT_EQ(objects_.created.back(), (FakeScriptObjects::Created{1002, 7, 1, 2, "(none)"}));
}

TEST_F(TileMapStageTest, FailedLoads) {
  LoadLevel();
  // A missing asset leaves the current map; bytes that are no map end it.
  EXPECT_EQ(stage_.Load(99, 16, 16).outcome, TileMapLoadOutcome::kMissingAsset);
  EXPECT_NE(stage_.map(), nullptr);
  // Undecodable bytes end the current map as well as refusing the new one, while a missing asset
  // (above) leaves it in place.
  TileMapLoad broken = stage_.Load(kBrokenMapAsset, 16, 16);
  EXPECT_EQ(broken.outcome, TileMapLoadOutcome::kRefused);
  EXPECT_NE(broken.reason.find("byte"), std::string::npos) << broken.reason;
  EXPECT_EQ(stage_.map(), nullptr);
  EXPECT_TRUE(drawables_.entries().empty());
}

TEST_F(TileMapStageTest, ReleaseAtTeardownSendsNothingAndLeavesNothingListed) {
  LoadLevel();
  stage_.SpawnPendingObjects();
  Sprite* sprite = sprites_.Find(stage_.map()->spawned()[0].sprite_id);
  // Release sends no Remove calls. It clears the parent of each spawned sprite so no sprite points
  // at a freed layer, and it unlists the layers, leaving only the sprite in the list.
  stage_.Release();
  EXPECT_EQ(stage_.map(), nullptr);
  EXPECT_TRUE(objects_.removed.empty());
  // The sprite stage ends its sprites itself at teardown; until then they
  // must not point at the freed layers.
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->parent, nullptr);
  EXPECT_EQ(drawables_.entries().size(), 1u);
}

}  // namespace
}  // namespace vorlax
