// Where the game's frame lands in a window's drawable area, and the way back
// from a pointer position in the window to a pixel of the frame. Pure
// arithmetic, shared by every backend that scales the frame.
#pragma once
#include <cstdint>

#include "platform/display.h"

namespace vorlax::platform {

struct FrameRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// The frame's rectangle in drawable pixels, centred. kInteger takes the
// largest whole factor that fits; when not even factor 1 fits, the frame is
// shrunk as kStretch would. kStretch fills one dimension, aspect kept.
FrameRect FitFrame(ScreenSize game, ScreenSize drawable, const DisplayOptions& options);

// A pointer position in logical window pixels to a game pixel. `window` is
// the window's logical size and `drawable` its size in real pixels (larger
// on high-DPI screens); `placed` is FitFrame's answer for that drawable.
// Positions beyond the frame give coordinates beyond 0..game size.
ScreenPoint WindowToGame(ScreenPoint point, ScreenSize window, ScreenSize drawable, const FrameRect& placed,
                         ScreenSize game);

// A rectangle given in game pixels, scaled onto the drawable like the frame.
FrameRect GameToDrawable(const FrameRect& area, const FrameRect& placed, ScreenSize game);

}  // namespace vorlax::platform
