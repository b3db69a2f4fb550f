// Drawing primitives on plain RGB565 surfaces. Colours are 0xRRGGBB (reduced
// with RgbTo565); every pixel is tested against the surface on its own, so
// any coordinates are safe.
#pragma once
#include <cstdint>

#include "graphics/surface.h"

namespace vorlax {

void FillSurface(Surface& surface, uint32_t rgb);
void Plot(Surface& surface, int32_t x, int32_t y, uint32_t rgb);
// Bresenham; both end points drawn.
void DrawLine(Surface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb);
// In the surface's current `colour`; both ends included, in either order.
void DrawHLine(Surface& surface, int32_t x0, int32_t y, int32_t x1);
void DrawVLine(Surface& surface, int32_t x, int32_t y0, int32_t y1);
// A closed polyline of n segments.
void DrawEllipse(Surface& surface, int32_t centre_x, int32_t centre_y, int32_t radius_x,
                 int32_t radius_y, uint32_t rgb);
// Sets the surface's current colour (both forms).
void SetDrawColour(Surface& surface, uint32_t rgb);
// Copies the rows of one plain surface over another of the same size (the
// background over the back buffer).
void CopySurface(Surface& destination, const Surface& source);

}  // namespace vorlax
