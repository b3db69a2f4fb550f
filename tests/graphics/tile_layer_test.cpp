#include "graphics/tile_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/plain_canvas.h"
#include "graphics/pixel_format.h"
#include "graphics/sprite_stage.h"
#include "graphics/tile_test_assets.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::ErrorSink;
using testing::kBlue565;
using testing::kGreen565;
using testing::kRed565;
using testing::kWhite565;
using testing::PlainCanvas;
using testing::TileAssets;

constexpr Rgb565 kFill = 0x1234;

// The canvas as rows of letters: R, G, B, W for the tile colours, '.' for
// the untouched fill, '?' for anything else.
std::vector<std::string> Picture(const PlainCanvas& canvas, int width, int height) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      Rgb565 pixel = canvas.At(x, y);
      row += pixel == kRed565 ? 'R' : pixel == kGreen565 ? 'G' : pixel == kBlue565 ? 'B'
           : pixel == kWhite565 ? 'W' : pixel == kFill ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

class TileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(assets_.loaded); }

  TileAssets assets_{4};
  TilePictures pictures_{assets_.manager};
};

TEST_F(TileLayerTest, DrawsTilesCutAtTheTargetEdges) {
  // 3 × 2 tiles of 4 × 4: red green empty / blue red white, scrolled by (-2, -1).
  TileLayer layer(3, 2, 4, 4, false, {1, 2, 0, 3, 1, 4}, pictures_);
  layer.x = -2.0f;
  layer.y = -1.0f;
  PlainCanvas canvas(10, 7, kFill);
  layer.Draw(canvas.surface);
  EXPECT_EQ(Picture(canvas, 10, 7), (std::vector<std::string>{
                                        "RRGGGG....",
                                        "RRGGGG....",
                                        "RRGGGG....",
                                        "BBRRRRWWWW",
                                        "BBRRRRWWWW",
                                        "BBRRRRWWWW",
                                        "BBRRRRWWWW",
                                    }));
  EXPECT_TRUE(assets_.sink.errors.empty());
}

// Tiles wholly inside the target are copied line by line across the run;
// the result must be what BlitNormal gives tile by tile.
TEST_F(TileLayerTest, WholeTilesMatchTheBlitterPixelForPixel) {
  TileLayer layer(5, 4, 4, 4, false, {6, 6, 6, 6, 6, 6, 6, 0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, pictures_);
  layer.x = -3.0f;
  layer.y = -2.0f;
  PlainCanvas canvas(15, 12, kFill);
  layer.Draw(canvas.surface);

  const Surface& picture = pictures_.Picture(layer.cell(0, 0).picture);
  PlainCanvas expected(15, 12, kFill);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column) {
      if (row == 1 && column == 2) continue;  // the empty cell
      BlitPacked(expected.surface, -3 + 4 * column, -2 + 4 * row, nullptr, picture, BlitParams{});
    }
  }
  EXPECT_EQ(canvas.Pixels(), expected.Pixels());
  EXPECT_EQ(canvas.At(6, 3), kFill);  // the empty cell stays untouched
  EXPECT_NE(canvas.At(1, 2), canvas.At(2, 2));  // a real pattern
}

TEST_F(TileLayerTest, ScrolledRightAndDownLeavesTheUncoveredPartAlone) {
  TileLayer layer(2, 1, 4, 4, false, {3, 4}, pictures_);
  layer.x = 5.0f;
  layer.y = 2.0f;
  PlainCanvas canvas(12, 5, kFill);
  layer.Draw(canvas.surface);
  EXPECT_EQ(Picture(canvas, 12, 5), (std::vector<std::string>{
                                        "............",
                                        "............",
                                        ".....BBBBWWW",
                                        ".....BBBBWWW",
                                        ".....BBBBWWW",
                                    }));
}

// Tiles that cannot reach the target are never looked at: here they name
// assets that do not exist, which would be reported if they were.
TEST(TileLayerVisibleCells, OnlyTheVisibleColumnsAndRowsAreVisited) {
  TileAssets assets(32);
  ASSERT_TRUE(assets.loaded);
  TilePictures pictures(assets.manager);
  // Six columns of 32-pixel tiles at -70: column 2 starts at -6, column 4
  // ends the 64-pixel view; columns 0, 1, 5 and the second row are unseen.
  TileLayer layer(6, 2, 32, 32, false, {91, 92, 1, 2, 3, 93, 94, 94, 94, 94, 94, 94}, pictures);
  layer.x = -70.0f;
  PlainCanvas canvas(64, 30, kFill);
  layer.Draw(canvas.surface);

  EXPECT_TRUE(assets.sink.errors.empty());
  std::string expected = std::string(26, 'R') + std::string(32, 'G') + std::string(6, 'B');
  for (const std::string& row : Picture(canvas, 64, 30)) ASSERT_EQ(row, expected);
  EXPECT_EQ(assets.UseCount(1), 1);
  EXPECT_EQ(assets.UseCount(2), 1);
  EXPECT_EQ(assets.UseCount(3), 1);
  EXPECT_EQ(pictures.size(), 3u);
}

TEST_F(TileLayerTest, AHiddenLayerDrawsNothingAndResolvesNothing) {
  TileLayer layer(2, 2, 4, 4, true, {1, 2, 3, 4}, pictures_);
  layer.hidden = true;
  PlainCanvas canvas(8, 8, kFill);
  layer.Draw(canvas.surface);
  for (const std::string& row : Picture(canvas, 8, 8)) EXPECT_EQ(row, "........");
  EXPECT_EQ(pictures_.size(), 0u);
  EXPECT_EQ(assets_.UseCount(1), -1);  // not even loaded
}

TEST_F(TileLayerTest, AParentsPositionAddsToTheScroll) {
  TileLayer parent(1, 1, 4, 4, false, {0}, pictures_);
  parent.x = 3.0f;
  TileLayer layer(1, 1, 4, 4, false, {2}, pictures_);
  layer.x = -1.0f;
  layer.parent = &parent;
  PlainCanvas canvas(8, 1, kFill);
  layer.Draw(canvas.surface);
  EXPECT_EQ(Picture(canvas, 8, 1)[0], "..GGGG..");
}

TEST_F(TileLayerTest, CellsShowingOneTileShareOnePictureAndCountOnceEach) {
  TileLayer first(3, 1, 4, 4, false, {1, 1, 2}, pictures_);
  TileLayer second(2, 1, 4, 4, false, {1, 0}, pictures_);
  PlainCanvas canvas(12, 4, kFill);
  first.Draw(canvas.surface);
  second.Draw(canvas.surface);
  first.Draw(canvas.surface);  // cells keep their pictures: no second count

  EXPECT_EQ(assets_.UseCount(1), 3);
  EXPECT_EQ(assets_.UseCount(2), 1);
  EXPECT_EQ(pictures_.size(), 2u);
  LoadedAsset* red = assets_.manager.Get(1);
  auto* attached = dynamic_cast<TilePicture*>(red->decoded.get());
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(&pictures_.Picture(first.cell(0, 0).picture), &attached->picture);
  EXPECT_EQ(&pictures_.Picture(first.cell(1, 0).picture), &attached->picture);
  EXPECT_EQ(&pictures_.Picture(second.cell(0, 0).picture), &attached->picture);
  EXPECT_EQ(red->extra_size, attached->picture.packed_size);
  EXPECT_GT(attached->picture.packed_size, 0);

  // A second map's pictures find the decoded form already attached.
  TilePictures later(assets_.manager);
  TileLayer again(1, 1, 4, 4, false, {1}, later);
  again.Draw(canvas.surface);
  EXPECT_EQ(&later.Picture(again.cell(0, 0).picture), &attached->picture);
  EXPECT_EQ(assets_.UseCount(1), 4);

  first.ReleasePictures();
  second.ReleasePictures();
  again.ReleasePictures();
  first.ReleasePictures();  // nothing left to let go
  EXPECT_EQ(assets_.UseCount(1), 0);
  EXPECT_EQ(assets_.UseCount(2), 0);
}

TEST_F(TileLayerTest, AMissingTileIsReportedOnceAndTheCellStaysEmpty) {
  TileLayer layer(3, 1, 4, 4, false, {1, 95, 2}, pictures_);
  PlainCanvas canvas(12, 4, kFill);
  layer.Draw(canvas.surface);
  layer.Draw(canvas.surface);
  EXPECT_EQ(assets_.sink.errors, std::vector<std::string>{"Can't find Tile Asset 95"});
  EXPECT_EQ(Picture(canvas, 12, 4)[0], "RRRR....GGGG");
  EXPECT_EQ(layer.cell(1, 0).picture, TilePictures::kMissing);
  EXPECT_FALSE(Messages::Instance().error_flag.load());  // a report, not a script error
}

TEST_F(TileLayerTest, AnUndecodableTileIsReportedOnceAndDrawsNothing) {
  TileLayer layer(3, 1, 4, 4, false, {5, 1, 5}, pictures_);
  PlainCanvas canvas(12, 4, kFill);
  layer.Draw(canvas.surface);
  EXPECT_EQ(assets_.sink.errors, std::vector<std::string>{"Error opening Tile Asset 5"});
  EXPECT_EQ(Picture(canvas, 12, 4)[0], "....RRRR....");
  // Kept as an empty picture: both cells hold the asset, and it is not decoded again.
  EXPECT_EQ(assets_.UseCount(5), 2);
  EXPECT_NE(dynamic_cast<TilePicture*>(assets_.manager.Get(5)->decoded.get()), nullptr);
  layer.ReleasePictures();
  EXPECT_EQ(assets_.UseCount(5), 0);
}

class OtherDecodedForm : public DecodedForm {};

TEST_F(TileLayerTest, AnAssetDecodedByAnotherConsumerKeepsItsForm) {
  LoadedAsset* green = assets_.manager.Get(2);
  ASSERT_NE(green, nullptr);
  auto* other = new OtherDecodedForm;
  assets_.manager.AttachDecodedForm(*green, std::unique_ptr<DecodedForm>(other), 10);
  TileLayer layer(1, 1, 4, 4, false, {2}, pictures_);
  PlainCanvas canvas(4, 1, kFill);
  layer.Draw(canvas.surface);
  EXPECT_EQ(Picture(canvas, 4, 1)[0], "GGGG");
  EXPECT_EQ(green->decoded.get(), other);
  EXPECT_EQ(green->extra_size, 10);
}

// A PNG shown both as a tile and by a sprite: each finds a form of its own kind.
TEST_F(TileLayerTest, ATileAndASpriteShareAPngAsset) {
  TileLayer layer(1, 1, 4, 4, false, {3}, pictures_);
  PlainCanvas canvas(4, 4, kFill);
  layer.Draw(canvas.surface);

  DrawableList drawables;
  SpriteStage stage(drawables, assets_.manager);
  Sprite& sprite = stage.Create();
  ASSERT_EQ(stage.SetSource(sprite, 3), SpriteSourceResult::kShown);
  EXPECT_NE(dynamic_cast<TilePicture*>(assets_.manager.Get(3)->decoded.get()), nullptr);
  // A one-picture source is centred on the sprite's position.
  sprite.x = 2.0f;
  sprite.y = 2.0f;
  PlainCanvas sprite_canvas(4, 4, kFill);
  sprite.Draw(sprite_canvas.surface);
  for (const std::string& row : Picture(sprite_canvas, 4, 4)) EXPECT_EQ(row, "BBBB");
  EXPECT_EQ(assets_.UseCount(3), 2);
  stage.DestroyAll();
  layer.ReleasePictures();
  EXPECT_EQ(assets_.UseCount(3), 0);
}

// A tile picture known pixel by pixel, so that a drawing can be worked out
// without the decoder or the blitters.
struct KnownTile {
  int id;
  int width;
  int height;
  bool holes;  // every third pixel transparent: the alpha encoding

  bool Shows(int x, int y) const { return !holes || (x + y) % 3 != 0; }
  uint32_t Rgb(int x, int y) const {
    return uint32_t((x * 8 + id * 40) & 0xFF) << 16 | uint32_t((y * 4 + id * 24) & 0xFF) << 8 |
           uint32_t(id * 50 & 0xFF);
  }
  std::vector<uint8_t> Png() const {
    testing::TestPng png;
    png.width = uint32_t(width);
    png.height = uint32_t(height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t rgb = Rgb(x, y);
        png.samples.insert(png.samples.end(), {uint16_t(rgb >> 16), uint16_t(rgb >> 8 & 0xFF), uint16_t(rgb & 0xFF),
                                               uint16_t(Shows(x, y) ? 255 : 0)});
      }
    }
    return testing::EncodeTestPng(png);
  }
};

// The tiles as PNG assets of an asset manager, with a sink for reports.
struct KnownTileAssets {
  explicit KnownTileAssets(const std::vector<KnownTile>& tiles) {
    Messages::Instance().Reset();
    Messages::Instance().sink = &sink;
    std::string definitions;
    for (const KnownTile& tile : tiles) {
      const std::vector<uint8_t> png = tile.Png();
      const std::string name = "tile" + std::to_string(tile.id) + ".png";
      folder.Write(name, std::string(png.begin(), png.end()));
      definitions += "#define T" + std::to_string(tile.id) + " (SAssetID)(" + std::to_string(tile.id) +
                     ") // LUMP_PNG " + (folder / name) + "\n";
    }
    folder.Write("Assets.def", definitions);
    manager.SetPackMode(false);
    loaded = manager.LoadDefinitions(folder / "Assets.def") == 0;
  }
  ~KnownTileAssets() { Messages::Instance().Reset(); }

  ErrorSink sink;
  testing::TempFolder folder;
  AssetManager manager;
  bool loaded = false;
};

struct MixedCase {
  int tile_width;
  int tile_height;
  int padding;  // pixels past each target row
  bool bottom_up;
};

class TileLayerMixedRows : public ::testing::TestWithParam<MixedCase> {};

// Rows mixing opaque tiles of the tile size with empty cells, pictures with
// transparent pixels, a larger one that spills onto the tiles drawn after it
// and a smaller one, cut on all four target edges. Whatever
// way each tile takes, the frame is the tiles painted one by one, pixel by
// pixel, left to right and top to bottom; drawing again with every cell
// resolved must give the same frame.
TEST_P(TileLayerMixedRows, MatchesAPaintingPixelByPixel) {
  const MixedCase c = GetParam();
  const int tw = c.tile_width;
  const int th = c.tile_height;
  const std::vector<KnownTile> tiles = {
      {1, tw, th, false}, {2, tw, th, false}, {3, tw, th, true}, {4, tw + 3, th + 2, false}, {5, tw - 3, th - 1, false}};
  KnownTileAssets assets(tiles);
  ASSERT_TRUE(assets.loaded);
  TilePictures pictures(assets.manager);

  // Column 7 and row 4 lie past the target and name assets that do not exist.
  const std::vector<std::vector<int32_t>> grid = {
      {1, 2, 3, 1, 4, 2, 1, 91},
      {2, 1, 1, 4, 1, 3, 2, 91},
      {1, 3, 2, 0, 1, 2, 5, 91},
      {5, 1, 2, 1, 1, 0, 2, 91},
      {92, 92, 92, 92, 92, 92, 92, 92},
  };
  std::vector<int32_t> ids;
  for (const auto& row : grid) ids.insert(ids.end(), row.begin(), row.end());
  TileLayer layer(8, 5, tw, th, false, ids, pictures);
  // Columns 0 and 6 and rows 0 and 3 are cut by the target's edges.
  const int ox = -(tw / 3 + 1);
  const int oy = -(th / 4 + 1);
  const int width = 6 * tw + ox + tw / 2;
  const int height = 3 * th + oy + th / 2;
  layer.x = float(ox);
  layer.y = float(oy);

  PlainCanvas expected(width, height, kFill);
  for (int row = 0; row <= 3; ++row) {
    for (int column = 0; column <= 6; ++column) {
      const int id = grid[size_t(row)][size_t(column)];
      if (id == 0) continue;
      const KnownTile& tile = tiles[size_t(id - 1)];
      for (int y = 0; y < tile.height; ++y) {
        for (int x = 0; x < tile.width; ++x) {
          const int at_x = ox + column * tw + x;
          const int at_y = oy + row * th + y;
          if (at_x < 0 || at_x >= width || at_y < 0 || at_y >= height || !tile.Shows(x, y)) continue;
          expected.Set(at_x, at_y, RgbTo565(tile.Rgb(x, y)));
        }
      }
    }
  }

  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("draw " + std::to_string(pass));
    PlainCanvas canvas(width, height, kFill, width + c.padding, c.bottom_up);
    layer.Draw(canvas.surface);
    EXPECT_EQ(canvas.Pixels(), expected.Pixels());
    EXPECT_EQ(canvas.Padding(), std::vector<Rgb565>(size_t(c.padding * height), kFill));
  }
  EXPECT_TRUE(assets.sink.errors.empty());
  EXPECT_EQ(pictures.size(), 5u);
}

// Tiles 16 and 32 pixels wide are copied with rows of a fixed size, square
// ones with a fixed height too, 24 by the general copy; 5, whose picture
// pads its rows to 12 bytes, always through the blit.
INSTANTIATE_TEST_SUITE_P(TileSizes, TileLayerMixedRows,
                         ::testing::Values(MixedCase{16, 16, 5, false}, MixedCase{32, 32, 0, true},
                                           MixedCase{24, 24, 3, false}, MixedCase{16, 12, 2, true},
                                           MixedCase{32, 8, 0, false}, MixedCase{5, 7, 1, false}),
                         [](const ::testing::TestParamInfo<MixedCase>& info) {
                           const MixedCase& c = info.param;
                           return std::to_string(c.tile_width) + "x" + std::to_string(c.tile_height) + "_padding" +
                                  std::to_string(c.padding) + (c.bottom_up ? "_bottom_up" : "");
                         });

}  // namespace
}  // namespace vorlax
