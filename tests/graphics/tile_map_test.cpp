/*
 * Tests TileMap on its own. TileMap::Create turns a parsed PieFile into layers listed in a
 * DrawableList at depths 0, 100, 200 and so on, plus an optional attribute grid, object records
 * and camera state; on failure it returns an error and lists nothing. Attached is a no-op Drawable
 * that stands in for a sprite, so parent links can be checked. Most tests end the map with
 * Destroy(nullptr), which takes its layers off the list. The last test only resets the pointer, to
 * show that this teardown path leaves list entries and use counts alone. The tests cover layer
 * slots, size checks, the attribute grid, camera clamping, coordinate conversion, spawn marks and
 * the order in which Destroy works.
 */
#include "graphics/tile_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "graphics/plain_canvas.h"
#include "graphics/tile_test_assets.h"

namespace vorlax {
namespace {

using testing::PlainCanvas;
using testing::TileAssets;

// Every cell gets id. Of the layers flagged as attribute layers, only the first one in slots 1 to
// 9 becomes the grid; later ones are drawn as ordinary layers.
PieLayer MakeLayer(int32_t columns, int32_t rows, int32_t tile_width, int32_t tile_height, int32_t id = 0,
                   bool attribute = false) {
  PieLayer layer;
  layer.columns = columns;
  layer.rows = rows;
  layer.tile_width = tile_width;
  layer.tile_height = tile_height;
  layer.is_attribute_layer = attribute;
  layer.cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), id);
  return layer;
}

// Unlike the stage test's helper, this one leaves animation at its default.
PieObject MakeObject(int32_t asset, int32_t x, int32_t y, int32_t layer, const std::string& class_name = "") {
  PieObject object;
  object.asset = asset;
  object.x = x;
  object.y = y;
  object.layer = layer;
  object.class_name = class_name;
  return object;
}

// Something attached to a layer, as a sprite is.
class Attached : public Drawable {
 public:
  void Draw(Surface&) override {}
  void Update() override {}
  void Prepare() override {}
  void TakeDepth(int32_t) override {}
};

class TileMapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(assets_.loaded); }

  // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
  // value. On failure it logs the error and returns a null map.
  std::unique_ptr<TileMap> Make(const PieFile& file, int32_t view_width = 640, int32_t view_height = 480) {
    TileMap::Created created = TileMap::Create(file, drawables_, assets_.manager, view_width, view_height);
    EXPECT_TRUE(created.map) << created.error;
    return std::move(created.map);
  }
  // Gives the drawables in list order; Depths gives the matching depths in the same order.
  std::vector<Drawable*> Listed() const {
    std::vector<Drawable*> listed;
    for (const DrawableList::Entry& entry : drawables_.entries()) listed.push_back(entry.drawable);
    return listed;
  }
  std::vector<int32_t> Depths() const {
    std::vector<int32_t> depths;
    for (const DrawableList::Entry& entry : drawables_.entries()) depths.push_back(entry.depth);
    return depths;
  }

  TileAssets assets_{4};
  DrawableList drawables_;
};

TEST_F(TileMapTest, LayersTakeSlotsInFileOrderAtHundredsOfDepth) {
  PieFile file;
  file.layers = {MakeLayer(20, 15, 32, 32), MakeLayer(3, 40, 8, 8), MakeLayer(5, 5, 100, 10)};
  auto map = Make(file);
  EXPECT_EQ(map->layer_count(), 3);
  // Layers are listed in slot order, and each slot is 100 deeper than the one before.
  EXPECT_EQ(Listed(), (std::vector<Drawable*>{map->Layer(1), map->Layer(2), map->Layer(3)}));
  EXPECT_EQ(Depths(), (std::vector<int32_t>{0, 100, 200}));
  EXPECT_EQ(map->Layer(2)->depth, 100);
  EXPECT_EQ(map->Layer(4), nullptr);
  // The widest and the tallest layer: 5 × 100 and 40 × 8.
  EXPECT_EQ(map->map_width(), 640);
  EXPECT_EQ(map->map_width(), std::max({20 * 32, 3 * 8, 5 * 100}));
  EXPECT_EQ(map->map_height(), 480);
  // The camera starts at the centre of the 640 × 480 view, and every layer starts unshifted.
  EXPECT_EQ(map->camera_x(), 320);
  EXPECT_EQ(map->camera_y(), 240);
  EXPECT_EQ(map->Layer(1)->x, 0.0f);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, AnEleventhLayerIsIgnoredAndTheTenthIsNotNamed) {
  PieFile file;
  for (int i = 0; i < 11; ++i) file.layers.push_back(MakeLayer(1, 1, 4, 4));
  file.layers[10] = MakeLayer(100, 100, 4, 4);  // would widen the map
  auto map = Make(file);
  // All eleven layers exist, but only ten are listed: the tenth at depth 900 and the eleventh not
  // at all. The eleventh's 400-pixel width does not count toward the map's width.
  EXPECT_EQ(map->layer_count(), 11);
  EXPECT_EQ(drawables_.entries().size(), 10u);
  EXPECT_EQ(drawables_.entries().back().depth, 900);
  EXPECT_NE(map->Layer(10), nullptr);
  EXPECT_EQ(map->Layer(11), nullptr);
  // Slot 10 is reachable through Layer but is not named, so SetLayerDepth and AttachToLayer refuse
  // it.
  EXPECT_EQ(map->NamedLayer(10), nullptr);
  EXPECT_EQ(map->map_width(), 4);
  Attached sprite;
  EXPECT_FALSE(map->SetLayerDepth(10, 5));
  EXPECT_FALSE(map->AttachToLayer(10, sprite));
  EXPECT_EQ(sprite.parent, nullptr);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, BadLayerSizesAreRefusedBeforeAnythingIsListed) {
  struct Case {
    const char* what;
    PieLayer layer;
    const char* error;
  };
  PieLayer short_cells = MakeLayer(3, 2, 4, 4);
  short_cells.cells.pop_back();
  // In each case a valid layer comes first, so the errors name layer 2. An empty list afterwards
  // shows that the checks run before any layer is listed.
  const Case cases[] = {
      {"zero tile width", MakeLayer(2, 2, 0, 4), "layer 2: tile size 0 x 4 is not positive"},
      {"negative tile height", MakeLayer(2, 2, 4, -3), "layer 2: tile size 4 x -3 is not positive"},
      {"negative columns", MakeLayer(0, 0, 4, 4), ""},
      {"cells short of the size", short_cells, "layer 2: 5 cells for 3 columns x 2 rows"},
      {"wider than 32 bits", MakeLayer(2, 1, INT32_MAX / 2 + 1, 4), "too large a map"},
  };
  for (const Case& c : cases) {
    PieFile file;
    file.layers = {MakeLayer(2, 2, 4, 4), c.layer};
    TileMap::Created created = TileMap::Create(file, drawables_, assets_.manager, 640, 480);
    // An empty error marks the one case that must succeed: 0 × 0 cells.
    if (c.error[0] == '\0') {
      EXPECT_NE(created.map, nullptr) << c.what;  // an empty layer is fine
      if (created.map) created.map->Destroy(nullptr);
      continue;
    }
    EXPECT_EQ(created.map, nullptr) << c.what;
    EXPECT_NE(created.error.find(c.error), std::string::npos) << c.what << ": " << created.error;
    EXPECT_TRUE(drawables_.empty()) << c.what;
  }
  // Checked as the only layer, so the message names layer 1.
  PieLayer negative = MakeLayer(0, 0, 4, 4);
  negative.columns = -2;
  negative.rows = 0;
  PieFile file;
  file.layers = {negative};
  TileMap::Created created = TileMap::Create(file, drawables_, assets_.manager, 640, 480);
  EXPECT_EQ(created.map, nullptr);
  EXPECT_EQ(created.error, "layer 1: -2 columns x 0 rows is negative");
}

TEST_F(TileMapTest, AnAttributeGridTooLargeToHoldIsRefused) {
  PieFile file;
  // One-pixel cells over a map made 20000 × 20000 by another layer.
  file.layers = {MakeLayer(1, 1, 1, 1, 0, true), MakeLayer(1, 1, 20000, 20000)};
  TileMap::Created created = TileMap::Create(file, drawables_, assets_.manager, 640, 480);
  EXPECT_EQ(created.map, nullptr);
  EXPECT_NE(created.error.find("attribute grid"), std::string::npos) << created.error;
  EXPECT_TRUE(drawables_.empty());
}

TEST_F(TileMapTest, TheAttributeLayerBecomesTheGridAndIsNeverDrawn) {
  PieFile file;
  file.layers = {MakeLayer(2, 2, 4, 4), MakeLayer(2, 2, 4, 4, 0, true), MakeLayer(2, 2, 4, 4, 0, true)};
  // Stored row-major: with 4-pixel cells, (4,0) is cell 1 (value 2), (0,4) is cell 2 (value 3) and
  // (5,5) is cell 3 (value 0).
  file.layers[1].cells = {0, 2, 3, 0};  // green and blue tiles, were they drawn
  file.layers[2].cells = {0, 0, 0, 4};  // a later attribute layer is only drawn
  auto map = Make(file);
  ASSERT_NE(map->grid(), nullptr);
  EXPECT_TRUE(map->Layer(2)->hidden);
  EXPECT_FALSE(map->Layer(3)->hidden);
  EXPECT_EQ(map->grid()->cell_width(), 4);
  struct Read {
    int32_t x, y, value;
  };
  const Read reads[] = {{0, 0, 0}, {4, 0, 2}, {7, 3, 2}, {0, 4, 3}, {3, 7, 3}, {5, 5, 0},
                        {8, 0, 1}, {0, 8, 1}, {-1, 0, 1}, {0, -1, 1}, {INT32_MAX, 0, 1}};
  // Any read outside the map, including negative coordinates and INT32_MAX, returns 1.
  for (const Read& read : reads) EXPECT_EQ(map->GetAttribute(read.x, read.y), read.value) << read.x << "," << read.y;
  // (6,6) falls in cell (1,1), so the read at (4,4) sees 42.
  map->SetAttribute(6, 6, 42);
  map->SetAttribute(8, 0, 42);  // outside: nothing
  EXPECT_EQ(map->GetAttribute(4, 4), 42);
  EXPECT_EQ(map->GetAttribute(8, 0), 1);

  PlainCanvas canvas(8, 8, 0x1234);
  drawables_.DrawAll(canvas.surface);
  EXPECT_EQ(canvas.At(4, 0), 0x1234);
  EXPECT_EQ(canvas.At(0, 4), 0x1234);
  // Only layer 3's tile 4 is drawn. Layer 1's cells are all 0, and the hidden grid layer never
  // loads tiles 2 and 3.
  EXPECT_EQ(canvas.At(4, 4), testing::kWhite565);
  EXPECT_EQ(assets_.UseCount(2), -1);  // never even loaded
  EXPECT_EQ(assets_.UseCount(3), -1);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, AGridIsSizedForAMapThatIsNotAWholeNumberOfCells) {
  PieFile file;
  // Attribute cells 10 × 10 over 30 × 20; another layer makes the map 35 × 25.
  file.layers = {MakeLayer(3, 2, 10, 10, 0, true), MakeLayer(7, 1, 5, 25)};
  file.layers[0].cells = {1, 2, 3, 4, 5, 6};
  auto map = Make(file);
  ASSERT_NE(map->grid(), nullptr);
  EXPECT_EQ(map->map_width(), 35);
  EXPECT_EQ(map->map_height(), 25);
  // The grid is the map size divided by the cell size, rounded up: 35 / 10 gives 4 columns and 25
  // / 10 gives 3 rows.
  EXPECT_EQ(map->grid()->columns(), 4);
  EXPECT_EQ(map->grid()->rows(), 3);
  // (29,19) is column 2, row 1 of the layer's three-wide rows, so it reads cells[5], which is 6.
  EXPECT_EQ(map->GetAttribute(29, 19), 6);
  EXPECT_EQ(map->GetAttribute(34, 24), 0);  // the partial cells start empty
  // The partial column of row 0 is its own cell, not row 1's first.
  map->SetAttribute(34, 0, 55);
  // The grid uses its own stride of 4. Row 1's first cell, read at (0,10), keeps the 4 it was
  // given.
  EXPECT_EQ(map->GetAttribute(30, 9), 55);
  EXPECT_EQ(map->GetAttribute(0, 10), 4);
  map->SetAttribute(34, 24, 77);
  EXPECT_EQ(map->GetAttribute(30, 20), 77);
  // (35,24) and (34,25) lie just past the map's 35 × 25 edge.
  EXPECT_EQ(map->GetAttribute(35, 24), 1);
  EXPECT_EQ(map->GetAttribute(34, 25), 1);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, WithoutANamedAttributeLayerThereIsNoGrid) {
  PieFile file;
  for (int i = 0; i < 10; ++i) file.layers.push_back(MakeLayer(2, 2, 4, 4));
  file.layers[9].is_attribute_layer = true;  // slot 10 does not count
  auto map = Make(file);
  EXPECT_EQ(map->grid(), nullptr);
  EXPECT_FALSE(map->Layer(10)->hidden);
  // With no grid, every read returns 1 and writes are ignored.
  EXPECT_EQ(map->GetAttribute(0, 0), 1);
  map->SetAttribute(0, 0, 5);
  EXPECT_EQ(map->GetAttribute(0, 0), 1);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, TheCameraKeepsTheViewOnTheMap) {
  struct Case {
    const char* what;
    int32_t columns, rows;  // of 32 × 32 tiles
    int32_t x, y;
    int32_t camera_x, camera_y;
    float offset_x, offset_y;
  };
  // The 640 × 480 view has 32-pixel tiles. A 1280 × 960 map clamps the camera to 320..960 by
  // 240..720. Every layer is shifted by the view centre minus the camera; for example, camera 640
  // gives an offset of 320 − 640 = −320.
  const Case cases[] = {
      {"exact fit at the origin", 20, 15, 0, 0, 320, 240, 0.0f, 0.0f},
      {"exact fit far away", 20, 15, 9000, -9000, 320, 240, 0.0f, 0.0f},
      {"large map, left and top", 40, 30, 0, 0, 320, 240, 0.0f, 0.0f},
      {"large map, inside", 40, 30, 640, 480, 640, 480, -320.0f, -240.0f},
      {"large map, one past the centre", 40, 30, 321, 241, 321, 241, -1.0f, -1.0f},
      {"large map, right and bottom", 40, 30, 5000, 5000, 960, 720, -640.0f, -480.0f},
      {"large map, extremes", 40, 30, INT32_MAX, INT32_MIN, 960, 240, -640.0f, 0.0f},
      // 320 × 160 in a 640 × 480 view: left of (above) the centre keeps to
      // the left (top) edge, otherwise to the right (bottom) edge.
      {"small map, before the centre", 10, 5, 319, 239, 320, 240, 0.0f, 0.0f},
      {"small map, at the centre", 10, 5, 320, 240, 0, -80, 320.0f, 320.0f},
      {"small map, after the centre", 10, 5, 1000, 1000, 0, -80, 320.0f, 320.0f},
  };
  for (const Case& c : cases) {
    PieFile file;
    file.layers = {MakeLayer(c.columns, c.rows, 32, 32), MakeLayer(1, 1, 32, 32)};
    auto map = Make(file);
    map->SetCamera(c.x, c.y);
    EXPECT_EQ(map->camera_x(), c.camera_x) << c.what;
    EXPECT_EQ(map->camera_y(), c.camera_y) << c.what;
    // Both layers take the same offset, including the 1 × 1 layer that does not set the map's
    // size.
    for (int32_t slot : {1, 2}) {
      EXPECT_EQ(map->Layer(slot)->x, c.offset_x) << c.what;
      EXPECT_EQ(map->Layer(slot)->y, c.offset_y) << c.what;
    }
    map->Destroy(nullptr);
  }
}

TEST_F(TileMapTest, ScreenAndMapCoordinatesConvertThroughTheCamera) {
  PieFile file;
  file.layers = {MakeLayer(40, 30, 32, 32)};
  auto map = Make(file);
  map->SetCamera(640, 480);
  // With the camera at (640,480), a map coordinate is the screen coordinate plus 320 in x or plus
  // 240 in y: screen 0 maps to map 320, and screen 10 maps to map 250.
  EXPECT_EQ(map->ScreenToMapX(0), 320);
  EXPECT_EQ(map->ScreenToMapY(10), 250);
  EXPECT_EQ(map->MapToScreenX(320), 0);
  EXPECT_EQ(map->MapToScreenY(250), 10);
  EXPECT_EQ(map->ScreenToMapX(-100), 220);
  EXPECT_EQ(map->MapToScreenX(1280), 960);
  // Script integers wrap as 32-bit arithmetic does.
  EXPECT_EQ(map->ScreenToMapX(INT32_MAX), INT32_MIN + 319);
  EXPECT_EQ(map->MapToScreenY(INT32_MIN), INT32_MAX - 239);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, LayersCanBeMovedAndHaveThingsAttached) {
  PieFile file;
  file.layers = {MakeLayer(1, 1, 4, 4), MakeLayer(1, 1, 4, 4), MakeLayer(1, 1, 4, 4)};
  auto map = Make(file);
  Attached sprite;
  drawables_.Add(&sprite, 150);
  // Moving layer 3 to depth 50 re-sorts the list to layer 1 (0), layer 3 (50), layer 2 (100), then
  // the sprite (150).
  EXPECT_TRUE(map->SetLayerDepth(3, 50));
  EXPECT_EQ(Listed(), (std::vector<Drawable*>{map->Layer(1), map->Layer(3), map->Layer(2), &sprite}));
  EXPECT_EQ(map->Layer(3)->depth, 50);
  EXPECT_FALSE(map->SetLayerDepth(4, 0));
  EXPECT_FALSE(map->SetLayerDepth(0, 0));

  EXPECT_TRUE(map->AttachToLayer(2, sprite));
  EXPECT_EQ(sprite.parent, map->Layer(2));
  // A refused attach keeps the earlier parent.
  EXPECT_FALSE(map->AttachToLayer(7, sprite));
  EXPECT_EQ(sprite.parent, map->Layer(2));
  // Taken off the list before the stack object goes.
  drawables_.Remove(&sprite, true);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, ObjectRecordsAreMarkedSpawnedOnce) {
  PieFile file;
  file.layers = {MakeLayer(1, 1, 4, 4)};
  file.objects = {MakeObject(11, 10, 150, 1), MakeObject(0, 5, 6, 2, "Enemy"), MakeObject(0, 0, 0, 1)};
  file.objects[1].extra = "speed=3";
  auto map = Make(file);
  ASSERT_EQ(map->objects().size(), 3u);
  EXPECT_EQ(map->objects()[1].record.class_name, "Enemy");
  EXPECT_EQ(map->objects()[1].record.extra, "speed=3");
  EXPECT_TRUE(map->HasPendingObjects());

  // The arguments are record, sprite id and script object. Each entry copies its record's
  // position, so record 1 gives x 5 and record 0 gives y 150, and entries keep the order of the
  // calls.
  map->MarkSpawned(1, 0, 3000001);
  map->MarkSpawned(0, 20000001, 0);
  map->MarkSpawned(1, 0, 3000002);  // already spawned: ignored
  map->MarkSpawned(3, 1, 1);        // no such record
  EXPECT_TRUE(map->HasPendingObjects());
  map->MarkSpawned(2, 0, 0);
  EXPECT_FALSE(map->HasPendingObjects());

  ASSERT_EQ(map->spawned().size(), 3u);
  EXPECT_EQ(map->spawned()[0].record, 1u);
  EXPECT_EQ(map->spawned()[0].object, 3000001);
  EXPECT_EQ(map->spawned()[0].x, 5);
  EXPECT_EQ(map->spawned()[1].sprite_id, 20000001);
  EXPECT_EQ(map->spawned()[1].y, 150);
  EXPECT_TRUE(map->objects()[0].spawned);
  map->Destroy(nullptr);
}

TEST_F(TileMapTest, DestroyHandsBackTheObjectsThenUnlistsTheLayersAndTheirTiles) {
  PieFile file;
  file.layers = {MakeLayer(2, 1, 4, 4, 1), MakeLayer(2, 1, 4, 4, 2), MakeLayer(1, 1, 4, 4, 1, true)};
  file.objects = {MakeObject(0, 0, 0, 1, "A"), MakeObject(0, 0, 0, 1, "B")};
  auto map = Make(file, 8, 4);
  PlainCanvas canvas(8, 4, 0);
  drawables_.DrawAll(canvas.surface);
  // Layer 1's two cells each count tile 1 once; the hidden attribute layer's cell adds nothing.
  EXPECT_EQ(assets_.UseCount(1), 2);  // the attribute layer's cell is never drawn
  EXPECT_EQ(assets_.UseCount(2), 2);

  Attached on_first, on_second, loose;
  drawables_.Add(&on_first, 5);
  drawables_.Add(&on_second, 150);
  drawables_.Add(&loose, 300);
  map->AttachToLayer(1, on_first);
  map->AttachToLayer(2, on_second);
  loose.parent = &on_first;
  map->MarkSpawned(1, 0, 3000007);
  map->MarkSpawned(0, 20000009, 0);

  std::vector<int32_t> released;
  // The callback runs once per spawned entry in spawn order, while all six drawables are still
  // listed. A nested Destroy or MarkSpawned inside it has no effect.
  map->Destroy([&](const SpawnedObject& object) {
    EXPECT_TRUE(map->destroying());
    EXPECT_EQ(drawables_.entries().size(), 6u);  // the layers are still there
    released.push_back(object.object ? object.object : object.sprite_id);
    map->Destroy(nullptr);  // ending it again from inside: nothing
    map->MarkSpawned(0, 1, 1);
  });
  EXPECT_EQ(released, (std::vector<int32_t>{3000007, 20000009}));
  EXPECT_TRUE(map->destroyed());
  EXPECT_FALSE(map->destroying());
  // Only the attached drawables stay listed. Parents that pointed at layers are cleared, while
  // loose keeps its parent, which is not a layer.
  EXPECT_EQ(Listed(), (std::vector<Drawable*>{&on_first, &on_second, &loose}));
  EXPECT_EQ(on_first.parent, nullptr);
  EXPECT_EQ(on_second.parent, nullptr);
  EXPECT_EQ(loose.parent, &on_first);
  EXPECT_EQ(assets_.UseCount(1), 0);
  EXPECT_EQ(assets_.UseCount(2), 0);
  EXPECT_EQ(map->grid(), nullptr);
  EXPECT_EQ(map->Layer(1), nullptr);
  EXPECT_TRUE(map->objects().empty());
  EXPECT_TRUE(map->spawned().empty());

  // A destroyed map does not call the callback again.
  map->Destroy([&](const SpawnedObject&) { ADD_FAILURE() << "destroyed twice"; });
  for (Attached* attached : {&on_first, &on_second, &loose}) drawables_.Remove(attached, true);
}

TEST_F(TileMapTest, TheTeardownReleaseTouchesNeitherTheListNorTheUseCounts) {
  PieFile file;
  file.layers = {MakeLayer(1, 1, 4, 4, 3), MakeLayer(1, 1, 4, 4, 3)};
  auto map = Make(file, 4, 4);
  PlainCanvas canvas(4, 4, 0);
  drawables_.DrawAll(canvas.surface);
  ASSERT_EQ(assets_.UseCount(3), 2);
  map.reset();
  EXPECT_EQ(assets_.UseCount(3), 2);
  EXPECT_EQ(drawables_.entries().size(), 2u);  // as the engine's own list goes next
}

}  // namespace
}  // namespace vorlax
