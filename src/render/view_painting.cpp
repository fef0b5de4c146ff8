/*
 * Paints a document in two ways: the canvas with its overlay, and the selected items as a picture
 * with a frame. PaintCanvas sets up the mapping, then passes through PaintItemsAndOverlay to
 * DrawItemsIn; DrawSelection collects the selected items, draws them in a lines pass and a body
 * pass, and frames the bounds they report. Both walk the item list from its end, so the first item
 * lands on top, and both draw relationship lines before tables and labels, which then cover them.
 */
#include "render/view_painting.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/diagram_item.h"
#include "model/relationship.h"
#include "model/vorlan_doc.h"
#include "render/item_renderer.h"

namespace vorlan {

namespace {

constexpr int32_t ExtentsMargin = 5;
// Bounds start inside out, left above right, so the first item widened in sets all four sides.
constexpr int32_t ExtentsStart = 9999999;
constexpr int32_t PictureMargin = 5;
constexpr int32_t PictureStart = 999999;

// Saturating: an item at the edge of the coordinate range must not wrap a margin around.
int32_t Shift(int32_t value, int32_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + by, INT32_MIN, INT32_MAX));
}

}  // namespace

bool DrawsOutlines(int32_t rowPitch, double scale) {
    return rowPitch * scale < MinLegibleRowPixels;
}

bool DrawsEndSymbols(double scale) {
    // EndStub is 14 units, so at scale 0.1 a stub is 1.4 pixels and is drawn; at 0.05 it is 0.7
    // and is not.
    return EndStub * scale >= 1.0;
}

void DrawAll(DrawContext& dc, VorlanDoc& doc, bool printing, bool outlines) {
    DrawItemsIn(dc, doc, nullptr, printing, outlines);
}

void DrawItemsIn(DrawContext& dc, VorlanDoc& doc, const ReachBox* area, bool printing,
                 bool outlines, bool endSymbols) {
    const ItemList items = area != nullptr ? doc.ItemsMeeting(*area) : doc.GetItems();
    ItemRenderer renderer(dc, printing);
    renderer.SetOutlinesOnly(outlines);
    renderer.SetEndSymbols(endSymbols);
    // All underlays go first: in a single loop, a relationship nearer the front would run across
    // tables already drawn.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        (*it)->DrawUnderlay(renderer);
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        (*it)->DrawItem(renderer);
    }
}

void PaintCanvas(DrawContext& dc, VorlanDoc& doc, const CanvasOverlay& overlay, Point canvasOrigin,
                 int32_t width, int32_t height, bool printing, bool culled) {
    dc.SetTextMapping();
    // Filled before the origin moves, while 0 to width still means the view itself.
    dc.FillRect(0, 0, width, height, dc.BackgroundColor());
    // The origin is negated: with canvasOrigin.x 30, canvas x 0 appears 30 to the right in the
    // view. A view 800 wide then shows canvas x -30 to 770, and the area below spans -31 to 771.
    dc.SetWindowOrigin(WrapAdd(0, -int64_t{canvasOrigin.x}), WrapAdd(0, -int64_t{canvasOrigin.y}));
    // A unit of slack on each side, as the drawing context allows against rounding.
    const ReachBox area{ClampToInt32(-int64_t{canvasOrigin.x} - 1),
                        ClampToInt32(-int64_t{canvasOrigin.y} - 1),
                        ClampToInt32(-int64_t{canvasOrigin.x} + width + 1),
                        ClampToInt32(-int64_t{canvasOrigin.y} + height + 1)};
    PaintItemsAndOverlay(dc, doc, overlay, printing, false, culled ? &area : nullptr);
}

void PaintItemsAndOverlay(DrawContext& dc, VorlanDoc& doc, const CanvasOverlay& overlay,
                          bool printing, bool outlines, const ReachBox* area, bool endSymbols) {
    if (overlay.connecting) {
        // Before the items, so that tables and labels cover the rubber line.
        dc.SelectPen(SharedPen::RedPen);
        dc.MoveTo(overlay.connectStart.x, overlay.connectStart.y);
        dc.LineTo(overlay.connectEnd.x, overlay.connectEnd.y);
    }
    DrawItemsIn(dc, doc, area, printing, outlines, endSymbols);
    // After the items, so the band stays on top; the hollow brush keeps what it encloses visible.
    if (overlay.rubberBanding) {
        const Rect box = NormalizedRect(overlay.rubberBandAnchor, overlay.rubberBandCorner);
        dc.SelectStock(StockObject::HollowBrush);
        dc.SelectPen(SharedPen::DottedPen);
        dc.Rectangle(box.left, box.top, box.right, box.bottom);
    }
}

// With no items the result stays inside out even after the margins (left 9999994, right -9999994),
// so callers must allow for left above right.
Rect ComputeExtents(const VorlanDoc& doc) {
    Rect extents{ExtentsStart, ExtentsStart, -ExtentsStart, -ExtentsStart};
    const ItemList items = doc.GetItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        (*it)->AddToBounds(extents);
    }
    extents.left = Shift(extents.left, -ExtentsMargin);
    extents.top = Shift(extents.top, -ExtentsMargin);
    extents.right = Shift(extents.right, ExtentsMargin);
    extents.bottom = Shift(extents.bottom, ExtentsMargin);
    return extents;
}

std::vector<const DiagramItem*> SelectedBackToFront(const VorlanDoc& doc) {
    const ItemList items = doc.GetItems();
    std::vector<const DiagramItem*> selected;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->selected) {
            selected.push_back(*it);
        }
    }
    return selected;
}

// Draws one pass over `items`, which must come back to front. The bounds take in tables and labels
// even where the context culls their drawing, so they do not depend on the visible area. A pass
// that draws nothing returns the inside-out start.
Rect DrawSelectedPart(DrawContext& dc, std::span<const DiagramItem* const> items, bool linesPass,
                      const std::atomic<bool>* stop, bool outlines, bool endSymbols) {
    Rect bounds{PictureStart, PictureStart, -PictureStart, -PictureStart};
    ItemRenderer renderer(dc, false);
    renderer.SetOutlinesOnly(outlines);
    renderer.SetEndSymbols(endSymbols);
    for (const DiagramItem* item : items) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            return Rect{};
        }
        item->DrawExport(renderer, bounds, linesPass);
    }
    return bounds;
}

// Fills reaches[i] for items[i], up to the shorter of the two spans. Measures without printing
// fonts, as DrawSelectedPart draws.
void ExportReaches(DrawContext& dc, std::span<const DiagramItem* const> items,
                   std::span<Rect> reaches) {
    ItemRenderer renderer(dc, false);
    for (size_t i = 0; i < items.size() && i < reaches.size(); ++i) {
        reaches[i] = renderer.ExportReach(*items[i]);
    }
}

void DrawSelectionFrame(DrawContext& dc, const Rect& frame) {
    dc.SelectStock(StockObject::WhitePen);
    dc.SelectStock(StockObject::HollowBrush);
    dc.Rectangle(frame.left, frame.top, frame.right, frame.bottom);
}

Rect FrameAround(const Rect& bounds) {
    if (bounds.left > bounds.right || bounds.top > bounds.bottom) {
        // Nothing was drawn: an empty picture rather than a frame turned inside out.
        return Rect{};
    }
    // Bounds from 10 to 110 give a frame from 5 to 115.
    return Rect{Shift(bounds.left, -PictureMargin), Shift(bounds.top, -PictureMargin),
                Shift(bounds.right, PictureMargin), Shift(bounds.bottom, PictureMargin)};
}

Rect DrawSelection(DrawContext& dc, VorlanDoc& doc, const std::atomic<bool>* stop, bool outlines,
                   bool endSymbols) {
    dc.SetTextMapping();
    const std::vector<const DiagramItem*> items = SelectedBackToFront(doc);
    Rect bounds{PictureStart, PictureStart, -PictureStart, -PictureStart};
    for (const bool linesPass : {true, false}) {
        const Rect part = DrawSelectedPart(dc, items, linesPass, stop, outlines, endSymbols);
        // A stopped pass returns a zero rectangle, which would pull the bounds to the canvas
        // origin, so the flag is read again before merging.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            return Rect{};
        }
        // Each part starts from the same inside-out bounds, which widening leaves as they are.
        Widen(bounds, part.left, part.top, part.right, part.bottom);
    }
    const Rect frame = FrameAround(bounds);
    // False for the empty rectangle FrameAround returns when nothing was drawn.
    if (frame.left < frame.right) {
        DrawSelectionFrame(dc, frame);
    }
    return frame;
}

}  // namespace vorlan
