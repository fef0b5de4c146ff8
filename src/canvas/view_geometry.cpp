/*
 * Converts between three measures: scroll bar positions, client pixels and canvas units. A client
 * pixel is the canvas coordinate times the zoom plus the origin, and ClientToCanvas inverts that.
 * The functions keep no state; results too large for 32 bits are saturated or returned in 64.
 */
#include "canvas/view_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/diagram_item.h"
#include "model/vorlan_doc.h"

namespace vorlan {

namespace {

constexpr int32_t kScrollMax = 100;

// Must stay ascending, as both step functions return the first match they meet.
constexpr std::array<double, 15> kZoomSteps{0.05, 0.1,  0.15, 0.25, 0.33, 0.5, 0.67, 0.75,
                                            1.0,  1.25, 1.5,  2.0,  2.5,  3.0, 4.0};

int32_t Saturate(double value) {
    // Negated so that NaN lands here too; casting it or an out-of-range value would be undefined.
    if (!(value > double(INT32_MIN))) {
        return INT32_MIN;
    }
    if (value >= double(INT32_MAX)) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

ScrollSpan ReachSpan(std::optional<AxisExtent> items, double span, double zoom, int32_t area,
                     int32_t current) {
    // Pixels per position: a span of 2000 gives 20.
    const double step = span / kScrollMax;
    // Today's span, scaled: at 100 % positions 0 to 100 show canvas 0 to span plus the window.
    double low = 0;
    double high = std::round(kScrollMax * zoom);
    if (items) {
        const double itemLow = items->low * zoom;
        const double itemHigh = items->high * zoom;
        if (itemLow < 0) {
            // With a step of 20, an item at -50 needs (-50 - 20) / 20 = -3.5, so position -4.
            low = std::min(low, std::floor((itemLow - ReachMargin) / step));
        }
        // The last position shows up to high * step + area pixels.
        if (itemHigh > high * step + area) {
            // With a step of 20 and an area of 800, an item ending at 3000 needs (3000 + 20 - 800)
            // / 20 = 111.
            high = std::max(high, std::ceil((itemHigh + ReachMargin - area) / step));
        }
    }
    low = std::min(low, double(current));
    high = std::max(high, double(current));
    // The origin is position times step; it must stay a 32-bit value.
    const double limit = std::floor(double(INT32_MAX) / step) - 1;
    return ScrollSpan{Saturate(std::clamp(low, -limit, limit)),
                      Saturate(std::clamp(high, -limit, limit))};
}

std::optional<Rect> ItemBounds(const VorlanDoc& doc, bool selectedOnly) {
    if (!selectedOnly) {
        return doc.Extent();
    }
    Rect bounds = kNoBounds;
    bool any = false;
    for (const DiagramItem* item : doc.GetItems()) {
        if (!item->selected) {
            continue;
        }
        item->AddToBounds(bounds);
        any = true;
    }
    // Bounds still reversed mean the selected items added no area.
    if (!any || bounds.left > bounds.right || bounds.top > bounds.bottom) {
        return std::nullopt;
    }
    return bounds;
}

int32_t ClientToCanvas(int32_t client, int32_t origin, double zoom) {
    const int64_t offset = int64_t{client} - origin;
    if (zoom == 1.0) {
        return Saturate(double(offset));
    }
    // Floor, not truncation: at zoom 2 an offset of -1 gives -1, while truncation would give 0.
    return Saturate(std::floor(double(offset) / zoom));
}

int64_t CanvasToClient(int32_t canvas, int32_t origin, double zoom) {
    // Rounds to the nearest pixel, so below 100 % the way back may differ: at zoom 0.5 and origin
    // 0, canvas 3 gives pixel 2, which maps back to 4.
    return static_cast<int64_t>(std::llround(canvas * zoom)) + origin;
}

double ClampZoom(double zoom) {
    // Also catches NaN.
    if (!(zoom > MinZoom)) {
        return MinZoom;
    }
    return std::min(zoom, MaxZoom);
}

double ZoomStepIn(double zoom) {
    for (const double step : kZoomSteps) {
        // The tolerance keeps a zoom a rounding error below a step from returning that same step;
        // 1.0 goes to 1.25.
        if (step > zoom + 1e-9) {
            return step;
        }
    }
    return MaxZoom;
}

double ZoomStepOut(double zoom) {
    // Walks from the largest step down, so 1.1 goes to 1.0.
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
        if (*it < zoom - 1e-9) {
            return *it;
        }
    }
    return MinZoom;
}

}  // namespace vorlan
