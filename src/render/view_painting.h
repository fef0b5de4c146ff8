#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "model/geometry.h"
#include "model/spatial_index.h"
#include "platform/draw_context.h"

namespace vorlan {

class DiagramItem;
class VorlanDoc;

// The view's transient drawing over the items: the connect rubber line and the selection box.
struct CanvasOverlay {
    bool connecting = false;
    Point connectStart;
    Point connectEnd;
    bool rubberBanding = false;
    Point rubberBandAnchor;
    Point rubberBandCorner;
};

// Below this many pixels per row, row texts are no longer legible and tables become outlines.
inline constexpr double MinLegibleRowPixels = 6.0;

// The level of detail at `scale` pixels per canvas unit, for the view and any scaled picture:
// whether tables are drawn as outlines only with this row pitch, and whether relationships keep
// their end symbols (not once a stub is under a pixel).
bool DrawsOutlines(int32_t rowPitch, double scale);
bool DrawsEndSymbols(double scale);

// Both passes over a snapshot of the items, back to front: relationships, then tables and labels.
// `outlines` draws tables as frames and header bands only, for scales too small for their text.
void DrawAll(DrawContext& dc, VorlanDoc& doc, bool printing, bool outlines = false);
// As DrawAll, for the items that can show in `area` (canvas units) only; none draws them all.
// `endSymbols` false leaves out the relationships' stubs and prongs.
void DrawItemsIn(DrawContext& dc, VorlanDoc& doc, const ReachBox* area, bool printing,
                 bool outlines, bool endSymbols = true);

// Paints the visible canvas into an off-screen context of width x height pixels whose pixel p
// shows canvas point p - canvasOrigin. The caller owns the image and the copy to the window.
// `culled` leaves out the items that cannot show in the picture.
void PaintCanvas(DrawContext& dc, VorlanDoc& doc, const CanvasOverlay& overlay, Point canvasOrigin,
                 int32_t width, int32_t height, bool printing, bool culled = false);

// The items and the overlay in the canvas units of the context's current mapping, which the
// caller has set up (a zoomed view scales its painter); nothing is cleared first.
// With `area`, only the items that can show in it are drawn.
void PaintItemsAndOverlay(DrawContext& dc, VorlanDoc& doc, const CanvasOverlay& overlay,
                          bool printing, bool outlines, const ReachBox* area = nullptr,
                          bool endSymbols = true);

// The area of the whole diagram with a margin of 5; for an empty document the start values
// widened by 5 (left far right of right).
Rect ComputeExtents(const VorlanDoc& doc);

// Draws the selected items for the clipboard picture, framed in white 5 units around them, and
// returns that frame. With nothing selected nothing is drawn and an empty rect is returned.
// Once `stop` is set (by another thread) it returns an empty rect after the item at hand.
// `outlines` and `endSymbols` as for DrawItemsIn; the frame does not depend on them.
Rect DrawSelection(DrawContext& dc, VorlanDoc& doc, const std::atomic<bool>* stop = nullptr,
                   bool outlines = false, bool endSymbols = true);

// DrawSelection in pieces, for a picture drawn on several threads: the selected items in the
// order it draws them; one pass over a run of them in the context's current mapping (the lines
// pass draws the relationships, the other the tables and labels), returning the bounds of what
// it drew (inside out if nothing) or an empty rect once `stop` is set; and the white frame.
// Drawing reads the items only, so several threads may draw the same document at once.
std::vector<const DiagramItem*> SelectedBackToFront(const VorlanDoc& doc);
Rect DrawSelectedPart(DrawContext& dc, std::span<const DiagramItem* const> items, bool linesPass,
                      const std::atomic<bool>* stop = nullptr, bool outlines = false,
                      bool endSymbols = true);
void DrawSelectionFrame(DrawContext& dc, const Rect& frame);
// The frame around the parts' bounds widened together (an empty rect if nothing was drawn).
Rect FrameAround(const Rect& bounds);
// For each item, the area outside which the parts draw nothing of it (measured with the
// context's fonts): a band of a picture need not even look at the items outside it.
void ExportReaches(DrawContext& dc, std::span<const DiagramItem* const> items,
                   std::span<Rect> reaches);

}  // namespace vorlan
