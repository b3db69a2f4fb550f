#include "graphics/path_finder.h"

#include <algorithm>
#include <cstdlib>

namespace vorlax {
namespace {

constexpr int32_t kCentre = PathFinder::kWindow / 2;  // 25
// Cells 0..kLastEntered of each axis are entered.
constexpr int32_t kLastEntered = PathFinder::kWindow - 2;
constexpr int32_t kStraightCost = 10;
constexpr int32_t kDiagonalCost = 14;
// The closest cell must be nearer than this (squared cells) to count.
constexpr int64_t kFarthest = 1000000;

int32_t Sign3(int32_t from, int32_t to) { return to == from ? 0 : (to < from ? 1 : 2); }

}  // namespace

PathFinder::PathFinder() = default;

bool PathFinder::Blocked(const TileGrid& grid, int32_t wx, int32_t wy) const {
  // Its top-left pixel decides; off the map (or beyond 32 bits) is blocked.
  int64_t px = (origin_x_ + wx) * grid.cell_width();
  int64_t py = (origin_y_ + wy) * grid.cell_height();
  if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return true;
  return grid.Get(static_cast<int32_t>(px), static_cast<int32_t>(py)) != 0;
}

int32_t PathFinder::Heuristic(int32_t cell) const {
  int32_t dx = std::abs(cell % kWindow - goal_ % kWindow);
  int32_t dy = std::abs(cell / kWindow - goal_ / kWindow);
  return kStraightCost * (dx + dy);
}

void PathFinder::NoteClosest(int32_t cell) {
  int64_t dx = cell % kWindow - goal_ % kWindow;
  int64_t dy = cell / kWindow - goal_ / kWindow;
  int64_t distance = dx * dx + dy * dy;
  if (distance < closest_distance_) {
    closest_distance_ = distance;
    closest_ = cell;
  }
}

// A new entry passes parents of equal f on its way up.
void PathFinder::Push(int32_t cell) {
  int32_t at = heap_size_++;
  const int32_t f = total_[cell];
  while (at > 0) {
    int32_t above = (at - 1) / 2;
    if (total_[heap_[above]] < f) break;
    heap_[at] = heap_[above];
    heap_index_[heap_[at]] = at;
    at = above;
  }
  heap_[at] = static_cast<int16_t>(cell);
  heap_index_[cell] = at;
}

// An improved entry stops below a parent of equal f.
void PathFinder::MoveUpImproved(int32_t cell) {
  int32_t at = heap_index_[cell];
  const int32_t f = total_[cell];
  while (at > 0) {
    int32_t above = (at - 1) / 2;
    if (total_[heap_[above]] <= f) break;
    heap_[at] = heap_[above];
    heap_index_[heap_[at]] = at;
    at = above;
  }
  heap_[at] = static_cast<int16_t>(cell);
  heap_index_[cell] = at;
}

// The entry moved to the top gives way to a left child of equal f, and a
// right child of equal f wins over whichever was chosen before it.
int32_t PathFinder::Pop() {
  const int32_t top = heap_[0];
  --heap_size_;
  if (heap_size_ == 0) return top;
  const int32_t moved = heap_[heap_size_];
  const int32_t f = total_[moved];
  int32_t at = 0;
  for (;;) {
    int32_t left = 2 * at + 1;
    int32_t right = left + 1;
    int32_t chosen = -1;
    int32_t chosen_f = f;
    if (left < heap_size_ && total_[heap_[left]] <= chosen_f) {
      chosen = left;
      chosen_f = total_[heap_[left]];
    }
    if (right < heap_size_ && total_[heap_[right]] <= chosen_f) chosen = right;
    if (chosen < 0) break;
    heap_[at] = heap_[chosen];
    heap_index_[heap_[at]] = at;
    at = chosen;
  }
  heap_[at] = static_cast<int16_t>(moved);
  heap_index_[moved] = at;
  return top;
}

PathFinder::Outcome PathFinder::Search(const TileGrid& grid, int32_t start_x, int32_t start_y, int32_t goal_x,
                                       int32_t goal_y) {
  const int64_t start_cx = start_x / grid.cell_width();
  const int64_t start_cy = start_y / grid.cell_height();
  const int64_t goal_cx = goal_x / grid.cell_width();
  const int64_t goal_cy = goal_y / grid.cell_height();
  // The window is centred between the two cells.
  origin_x_ = (start_cx + goal_cx) / 2 - kCentre;
  origin_y_ = (start_cy + goal_cy) / 2 - kCentre;
  const int64_t wsx = start_cx - origin_x_, wsy = start_cy - origin_y_;
  const int64_t wgx = goal_cx - origin_x_, wgy = goal_cy - origin_y_;
  auto in_window = [](int64_t w) { return w >= 0 && w < kWindow; };
  if (!in_window(wsx) || !in_window(wsy) || !in_window(wgx) || !in_window(wgy)) return Outcome::kNone;
  start_ = static_cast<int32_t>(wsy * kWindow + wsx);
  goal_ = static_cast<int32_t>(wgy * kWindow + wgx);
  if (start_ == goal_) return Outcome::kNone;

  if (next_stamp_ > kLastStamp) {
    mark_.fill(0);
    next_stamp_ = kFirstStamp;
  }
  stamp_ = next_stamp_;
  next_stamp_ += 2;
  const int32_t closed = stamp_;
  const int32_t open = stamp_ + 1;

  closest_ = -1;
  closest_distance_ = kFarthest;
  heap_size_ = 0;
  cost_[start_] = 0;
  total_[start_] = Heuristic(start_);
  parent_[start_] = -1;
  mark_[start_] = open;
  Push(start_);

  while (heap_size_ > 0) {
    const int32_t current = Pop();
    mark_[current] = closed;
    const int32_t cx = current % kWindow;
    const int32_t cy = current / kWindow;
    // Row by row from the one above, each row left to right.
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const int32_t nx = cx + dx;
        const int32_t ny = cy + dy;
        if (nx < 0 || ny < 0 || nx > kLastEntered || ny > kLastEntered) continue;
        const int32_t next = ny * kWindow + nx;
        if (mark_[next] == closed || Blocked(grid, nx, ny)) continue;
        const bool diagonal = dx != 0 && dy != 0;
        // No cutting corners: both cells beside a diagonal step must be free.
        if (diagonal && (Blocked(grid, nx, cy) || Blocked(grid, cx, ny))) continue;
        const int32_t cost = cost_[current] + (diagonal ? kDiagonalCost : kStraightCost);
        if (mark_[next] == open) {
          if (cost >= cost_[next]) continue;
          parent_[next] = static_cast<int16_t>(current);
          cost_[next] = cost;
          total_[next] = cost + Heuristic(next);
          MoveUpImproved(next);
          NoteClosest(next);
        } else {
          parent_[next] = static_cast<int16_t>(current);
          cost_[next] = cost;
          total_[next] = cost + Heuristic(next);
          mark_[next] = open;
          Push(next);
          NoteClosest(next);
          if (next == goal_) return Outcome::kFound;
        }
      }
    }
  }
  return Outcome::kExhausted;
}

int32_t PathFinder::CentreX(const TileGrid& grid, int32_t cell) const {
  return static_cast<int32_t>((origin_x_ + cell % kWindow) * grid.cell_width() + grid.cell_width() / 2);
}

int32_t PathFinder::CentreY(const TileGrid& grid, int32_t cell) const {
  return static_cast<int32_t>((origin_y_ + cell / kWindow) * grid.cell_height() + grid.cell_height() / 2);
}

// Walking back from the goal, a point is listed wherever the direction
// changes (the goal itself first, as the walk starts with no direction),
// then the first step from the start.
void PathFinder::BuildPoints(const TileGrid& grid) {
  size_t count = 0;
  int32_t previous_x = CentreX(grid, goal_);
  int32_t previous_y = CentreY(grid, goal_);
  int32_t previous_direction = -1;
  int32_t cell = goal_;
  for (int32_t steps = 0; cell != start_ && cell >= 0 && steps < kCells; ++steps) {
    const int32_t x = CentreX(grid, cell);
    const int32_t y = CentreY(grid, cell);
    const int32_t direction = Sign3(previous_x, x) * 3 + Sign3(previous_y, y);
    if (direction != previous_direction) {
      backwards_[count++] = previous_x;
      backwards_[count++] = previous_y;
      previous_direction = direction;
    }
    previous_x = x;
    previous_y = y;
    cell = parent_[cell];
  }
  backwards_[count++] = previous_x;
  backwards_[count++] = previous_y;

  // From the start outward, cut to the first kMaxPoints points.
  const size_t pairs = std::min<size_t>(count / 2, kMaxPoints);
  for (size_t i = 0; i < pairs; ++i) {
    points_[2 * i] = backwards_[count - 2 * i - 2];
    points_[2 * i + 1] = backwards_[count - 2 * i - 1];
  }
  result_pairs_ = pairs;
}

std::span<const int32_t> PathFinder::Find(const TileGrid* grid, int32_t start_x, int32_t start_y, int32_t goal_x,
                                          int32_t goal_y) {
  if (!grid || grid->cell_width() <= 0 || grid->cell_height() <= 0) return {};
  Outcome outcome = Search(*grid, start_x, start_y, goal_x, goal_y);
  if (outcome == Outcome::kExhausted && closest_ >= 0) {
    // Once more, towards the centre of the reachable cell nearest the goal.
    const int32_t near_x = CentreX(*grid, closest_);
    const int32_t near_y = CentreY(*grid, closest_);
    outcome = Search(*grid, start_x, start_y, near_x, near_y);
  }
  if (outcome != Outcome::kFound) return {};
  BuildPoints(*grid);
  return std::span<const int32_t>(points_.data(), 2 * result_pairs_);
}

}  // namespace vorlax
