// Path finding on a tile map's attribute grid: A* over a 51 × 51 cell window
// centred between the start and the goal, with non-zero cells as obstacles.
// All its state lives in fixed arrays sized for the window, so a search
// allocates nothing; the per-cell marks are generation stamps and are not
// cleared between searches.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "graphics/tile_grid.h"

namespace vorlax {

class PathFinder {
 public:
  // The window is kWindow cells square; only its cells 0..kWindow - 2 on each
  // axis are ever entered.
  static constexpr int32_t kWindow = 51;
  static constexpr int32_t kCells = kWindow * kWindow;
  // A longer path is cut after its first kMaxPoints points (from the start),
  // so a walker follows it that far and asks again.
  static constexpr int32_t kMaxPoints = 100;
  // Stamps start here, advance by 2 a search and start again past kLastStamp.
  static constexpr int32_t kFirstStamp = 10;
  static constexpr int32_t kLastStamp = 1000000;

  PathFinder();

  // The way from map pixel (start_x, start_y) to (goal_x, goal_y) as x, y
  // pairs of map pixels at cell centres, from the first step on; the goal
  // is listed twice at the end. When the goal cannot be reached, the way to
  // the reachable cell nearest to it. No points without a grid, when start
  // and goal share a cell, when they are too far apart for one window, or
  // when nothing can be reached. The span is valid until the next search.
  std::span<const int32_t> Find(const TileGrid* grid, int32_t start_x, int32_t start_y, int32_t goal_x,
                                int32_t goal_y);

  // The stamp the next search will take (before any restart).
  int32_t next_stamp() const { return next_stamp_; }

 private:
  enum class Outcome { kFound, kExhausted, kNone };

  Outcome Search(const TileGrid& grid, int32_t start_x, int32_t start_y, int32_t goal_x, int32_t goal_y);
  bool Blocked(const TileGrid& grid, int32_t wx, int32_t wy) const;
  int32_t Heuristic(int32_t cell) const;
  void NoteClosest(int32_t cell);
  void Push(int32_t cell);
  void MoveUpImproved(int32_t cell);
  int32_t Pop();
  void BuildPoints(const TileGrid& grid);
  // Map pixel at the centre of window cell `cell`.
  int32_t CentreX(const TileGrid& grid, int32_t cell) const;
  int32_t CentreY(const TileGrid& grid, int32_t cell) const;

  // Per window cell (index y × kWindow + x).
  std::array<int32_t, kCells> mark_{};
  std::array<int32_t, kCells> cost_{};   // g
  std::array<int32_t, kCells> total_{};  // f = g + h
  std::array<int32_t, kCells> heap_index_{};
  std::array<int16_t, kCells> parent_{};
  // The open list as a binary min-heap on f.
  std::array<int16_t, kCells> heap_{};
  int32_t heap_size_ = 0;

  int32_t next_stamp_ = kFirstStamp;
  int32_t stamp_ = 0;  // the current search's: closed; stamp_ + 1: open
  // Map cell of window cell (0, 0), and the current search's ends.
  int64_t origin_x_ = 0;
  int64_t origin_y_ = 0;
  int32_t start_ = 0;
  int32_t goal_ = 0;
  int32_t closest_ = -1;
  int64_t closest_distance_ = 0;

  // Points from the goal backwards (at most one per cell of a path, plus
  // the goal's second listing), then the result.
  std::array<int32_t, 2 * (kCells + 2)> backwards_{};
  std::array<int32_t, 2 * kMaxPoints> points_{};
  size_t result_pairs_ = 0;
};

}  // namespace vorlax
