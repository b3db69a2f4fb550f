#include "graphics/path_finder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vorlax {
namespace {

// A grid from rows of '.' (free) and '#' (blocked), one character a cell.
TileGrid GridOf(const std::vector<std::string>& rows, int32_t cell_width = 1, int32_t cell_height = 0) {
  if (cell_height == 0) cell_height = cell_width;
  const auto columns = static_cast<int32_t>(rows[0].size());
  const auto count = static_cast<int32_t>(rows.size());
  TileGrid grid(cell_width, cell_height, columns * cell_width, count * cell_height);
  for (int32_t y = 0; y < count; ++y) {
    for (int32_t x = 0; x < columns; ++x) grid.Set(x * cell_width, y * cell_height, rows[y][x] == '#' ? 1 : 0);
  }
  return grid;
}

std::vector<int32_t> Points(std::span<const int32_t> found) { return {found.begin(), found.end()}; }

class PathFinderTest : public ::testing::Test {
 protected:
  std::vector<int32_t> Find(const TileGrid& grid, int32_t sx, int32_t sy, int32_t gx, int32_t gy) {
    return Points(finder_->Find(&grid, sx, sy, gx, gy));
  }
  // Kept off the stack: the window's arrays are large.
  std::unique_ptr<PathFinder> finder_ = std::make_unique<PathFinder>();
};

TEST_F(PathFinderTest, HandCheckedSearches) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int32_t cell;
    int32_t sx, sy, gx, gy;
    std::vector<int32_t> points;
  };
  const Case cases[] = {
      {"straight corridor, three cells apart: the first step, then the goal twice",
       {"#####", ".....", "#####"}, 10, 5, 15, 35, 15, {15, 15, 35, 15, 35, 15}},
      {"neighbours", {"..", ".."}, 1, 0, 0, 1, 0, {1, 0, 1, 0}},
      {"diagonal with both sides free", {"...", "...", "..."}, 1, 0, 0, 2, 2, {1, 1, 2, 2, 2, 2}},
      {"no cutting the corner of a wall", {".#", ".."}, 1, 0, 0, 1, 1, {0, 1, 1, 1, 1, 1}},
      {"over a wall: every turn listed", {"...", ".#."}, 10, 5, 15, 25, 15, {5, 5, 25, 5, 25, 15, 25, 15}},
      {"a blocked goal: the way to the reachable cell nearest to it", {"...#"}, 1, 0, 0, 3, 0, {1, 0, 2, 0, 2, 0}},
      {"a goal walled off: the nearest reachable cell",
       {"....#.", "....#.", "....#."}, 1, 0, 1, 5, 1, {1, 1, 3, 1, 3, 1}},
      {"boxed in: nothing can be reached", {"###", "#.#", "###", "..."}, 1, 1, 1, 0, 3, {}},
      {"start and goal in one cell", {"...", "..."}, 10, 1, 1, 9, 8, {}},
      {"a blocked start still leaves", {"#.."}, 1, 0, 0, 2, 0, {1, 0, 2, 0, 2, 0}},
      // Pixel arguments far from zero: the window is centred on cells.
      {"cells of 16 pixels", {"............"}, 16, 8, 8, 168, 8, {24, 8, 168, 8, 168, 8}},
      {"goal off the map", {"..."}, 1, 0, 0, 5, 0, {1, 0, 2, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    TileGrid grid = GridOf(c.rows, c.cell);
    EXPECT_EQ(Find(grid, c.sx, c.sy, c.gx, c.gy), c.points) << c.what;
  }
}

TEST_F(PathFinderTest, CellsThatAreNotSquareUseEachAxisOwnSize) {
  // Cells 10 wide and 4 tall: a vertical corridor.
  TileGrid grid = GridOf({".#", ".#", ".#", ".#"}, 10, 4);
  EXPECT_EQ(Find(grid, 5, 2, 5, 14), (std::vector<int32_t>{5, 6, 5, 14, 5, 14}));
}

TEST_F(PathFinderTest, TheWindowSpansFiftyOneCellsOfWhichFiftyAreEntered) {
  TileGrid grid = GridOf({std::string(60, '.')});
  // 48 apart: start and goal at window cells 1 and 49.
  EXPECT_EQ(Find(grid, 0, 0, 48, 0), (std::vector<int32_t>{1, 0, 48, 0, 48, 0}));
  // 49 apart: the goal lies on the window's last cell, which is never
  // entered; the retry heads for the nearest cell reached, 48.
  EXPECT_EQ(Find(grid, 0, 0, 49, 0), (std::vector<int32_t>{1, 0, 48, 0, 48, 0}));
  // 50 apart: after the retry the nearest cell again falls on the last one.
  EXPECT_TRUE(Find(grid, 0, 0, 50, 0).empty());
  // 51 apart: beyond the window.
  EXPECT_TRUE(Find(grid, 0, 0, 51, 0).empty());
  EXPECT_TRUE(Find(grid, 51, 0, 0, 0).empty());
}

TEST_F(PathFinderTest, WithoutAGridThereAreNoPoints) {
  EXPECT_TRUE(finder_->Find(nullptr, 0, 0, 10, 10).empty());
}

// A corridor of bands two rows high, wave-shaped so that it turns at every
// other cell, running right, back left and right again: far more turns than
// the 100 points a path may hold.
std::vector<std::string> WaveMaze() {
  const int width = 44;
  std::vector<std::string> rows(8, std::string(width, '#'));
  for (int band = 0; band < 3; ++band) {
    for (int x = 0; x < width; ++x) {
      if (x % 4 != 2) rows[3 * band][x] = '.';
      if (x % 4 != 0) rows[3 * band + 1][x] = '.';
    }
  }
  rows[2][43] = '.';  // band 0 to band 1 on the right
  rows[4][0] = '.';   // band 1 to band 2 on the left
  rows[5][0] = '.';
  return rows;
}

TEST_F(PathFinderTest, ALongWindingPathIsCutAfterItsFirstHundredPoints) {
  TileGrid grid = GridOf(WaveMaze());
  std::vector<int32_t> points = Find(grid, 0, 0, 43, 6);
  ASSERT_EQ(points.size(), 200u);
  // From the start: right, down, right twice, up, right twice, down...
  const std::vector<int32_t> first = {1, 0, 1, 1, 3, 1, 3, 0, 5, 0, 5, 1, 7, 1, 7, 0};
  EXPECT_EQ(std::vector<int32_t>(points.begin(), points.begin() + 16), first);
  // The end of band 0 is still among them; the goal is not.
  EXPECT_NE(std::find(points.begin(), points.end(), 43), points.end());
  EXPECT_FALSE(points[198] == 43 && points[199] == 6);
}

TEST_F(PathFinderTest, StampsStartAgainPastAMillionWithoutChangingResults) {
  TileGrid grid = GridOf(WaveMaze());
  const std::vector<int32_t> wave = Find(grid, 0, 0, 43, 6);
  TileGrid blocked = GridOf({"...#"});
  // The blocked goal's nearest reachable cell is the reachable goal: cell 2.
  const std::vector<int32_t> to_cell_2 = {1, 0, 2, 0, 2, 0};
  EXPECT_EQ(finder_->next_stamp(), 12);
  // Stamps 12, 14, ...: a search that reaches its goal takes one.
  int32_t searches = 1;
  while (finder_->next_stamp() < PathFinder::kLastStamp - 2) {
    ASSERT_EQ(Find(blocked, 0, 0, 2, 0), to_cell_2);
    ++searches;
  }
  EXPECT_EQ(searches, 499994);
  EXPECT_EQ(finder_->next_stamp(), 999998);
  EXPECT_EQ(Find(grid, 0, 0, 43, 6), wave);           // stamp 999,998
  // Stamp 1,000,000 fails; its retry restarts the stamps at 10.
  EXPECT_EQ(Find(blocked, 0, 0, 3, 0), to_cell_2);
  EXPECT_EQ(finder_->next_stamp(), 12);
  EXPECT_EQ(Find(grid, 0, 0, 43, 6), wave);
  EXPECT_EQ(finder_->next_stamp(), 14);
}

}  // namespace
}  // namespace vorlax
