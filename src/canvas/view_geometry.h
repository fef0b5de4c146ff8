#pragma once

// Pure arithmetic of the view's reach and zoom: which scroll positions a diagram needs, how
// client pixels and canvas units map into each other, and the zoom steps.

#include <cstdint>
#include <optional>

#include "model/geometry.h"

namespace vorlan {

class VorlanDoc;

inline constexpr double MinZoom = 0.05;
inline constexpr double MaxZoom = 4.0;
// Pixels left around the diagram past the fixed span, so that its edge does not touch the
// window's.
inline constexpr int32_t ReachMargin = 20;

// The first and last position of one scroll bar.
struct ScrollSpan {
    int32_t min = 0;
    int32_t max = 0;
    friend bool operator==(const ScrollSpan&, const ScrollSpan&) = default;
};

// The items' extent along one axis, in canvas units.
struct AxisExtent {
    int32_t low = 0;
    int32_t high = 0;
};

// The positions of a bar along a fixed span of `span` canvas units (ScrollMax positions over it)
// at `zoom`, widened to show `items` with a margin and to keep `current`, so that changing the
// range never moves what is shown. Positions never take the origin past the 32-bit range.
ScrollSpan ReachSpan(std::optional<AxisExtent> items, double span, double zoom, int32_t area,
                     int32_t current);

// The bounds of every item, or none for an empty document; `selectedOnly` takes the selection.
std::optional<Rect> ItemBounds(const VorlanDoc& doc, bool selectedOnly);

// The canvas coordinate shown at client pixel `client` for the origin and zoom (floor), and back.
int32_t ClientToCanvas(int32_t client, int32_t origin, double zoom);
int64_t CanvasToClient(int32_t canvas, int32_t origin, double zoom);

// The next larger and smaller zoom of the menu's steps, clamped to MinZoom..MaxZoom.
double ZoomStepIn(double zoom);
double ZoomStepOut(double zoom);
double ClampZoom(double zoom);

}  // namespace vorlan
