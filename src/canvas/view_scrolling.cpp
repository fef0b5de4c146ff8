// Scrolling and zoom: two bars whose positions step over the canvas as they always have, a
// range that widens to the diagram, wheel and pixel scrolling, and the zoom around a point.

#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "canvas/vorlan_view.h"

namespace vorlan {

namespace {

// Pixels one position of each bar moves, as at 100 %.
constexpr double kHStep = double(CanvasWidth) / ScrollMax;
constexpr double kVStep = double(CanvasHeight) / ScrollMax;
// Wheel notches: Qt's 120 units are one notch, and a notch scrolls three line steps.
constexpr double kNotch = 120.0;
constexpr double kLinesPerNotch = 3.0;
// Each notch of Ctrl+wheel zooms by this factor.
constexpr double kZoomPerNotch = 1.15;

int32_t NearestPosition(double visibleStart, double step, ScrollSpan span) {
    return static_cast<int32_t>(
        std::clamp<double>(std::round(visibleStart / step), span.min, span.max));
}

}  // namespace

int32_t OriginForScrollPos(int32_t pos, double span) {
    // This order of the products decides where truncation lands; keep it.
    return static_cast<int32_t>(static_cast<double>(pos) * 0.01 * -span);
}

int32_t VorlanView::ApplyScroll(QScrollBar* bar, ScrollSpan span, int32_t pos, int code,
                                int thumbPosition) {
    int64_t next = pos;
    switch (code) {
        case ScrollCode::LineBack:
            next = int64_t{pos} - 1;
            break;
        case ScrollCode::LineForward:
            next = int64_t{pos} + 1;
            break;
        case ScrollCode::PageBack:
            next = int64_t{pos} - ScrollPageStep;
            break;
        case ScrollCode::PageForward:
            next = int64_t{pos} + ScrollPageStep;
            break;
        case ScrollCode::ThumbPosition:
        case ScrollCode::ThumbTrack:
            next = thumbPosition;
            break;
        case ScrollCode::ToStart:
            next = span.min;
            break;
        case ScrollCode::ToEnd:
            next = span.max;
            break;
        default:
            break;
    }
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(next, span.min, span.max));
    if (bar != nullptr) {
        // The view's own setting is no news to it (see the bar's valueChanged).
        const QSignalBlocker quiet(bar);
        // Inside the bar's own action this also overrides the step the bar was about to take.
        bar->setSliderPosition(clamped);
        bar->setValue(clamped);
    }
    return clamped;
}

void VorlanView::HScroll(int code, int thumbPosition) {
    hScrollPos = ApplyScroll(hBar_, ScrollSpan{hMin_, hMax_}, hScrollPos, code, thumbPosition);
    canvasOrigin.x = OriginForScrollPos(hScrollPos, CanvasWidth);
    exactOrigin_.setX(canvasOrigin.x);
    // Left where the diagram no longer is, the range narrows again; not under a dragged thumb.
    if (code != ScrollCode::ThumbTrack) {
        UpdateReach();
    }
    // Also for codes that changed nothing: the end of every scroll action repaints once more.
    Repaint();
}

void VorlanView::VScroll(int code, int thumbPosition) {
    vScrollPos = ApplyScroll(vBar_, ScrollSpan{vMin_, vMax_}, vScrollPos, code, thumbPosition);
    canvasOrigin.y = OriginForScrollPos(vScrollPos, CanvasHeight);
    exactOrigin_.setY(canvasOrigin.y);
    if (code != ScrollCode::ThumbTrack) {
        UpdateReach();
    }
    Repaint();
}

void VorlanView::OnBarAction(QScrollBar* bar, int action) {
    int code = ScrollCode::EndScroll;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = ScrollCode::LineBack;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = ScrollCode::LineForward;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = ScrollCode::PageBack;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = ScrollCode::PageForward;
            break;
        case QAbstractSlider::SliderMove:
            code = ScrollCode::ThumbTrack;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = ScrollCode::ToStart;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = ScrollCode::ToEnd;
            break;
        default:
            break;
    }
    // The bar has already moved its slider by its own rule; the thumb codes read that.
    const int thumb = bar->sliderPosition();
    if (bar == hBar_) {
        HScroll(code, thumb);
    } else {
        VScroll(code, thumb);
    }
}

void VorlanView::UpdateReach() {
    const std::optional<Rect>& bounds = itemBounds_;
    std::optional<AxisExtent> xs;
    std::optional<AxisExtent> ys;
    if (bounds) {
        xs = AxisExtent{bounds->left, bounds->right};
        ys = AxisExtent{bounds->top, bounds->bottom};
    }
    const QSize area = CanvasAreaSize();
    const ScrollSpan h = ReachSpan(xs, CanvasWidth, zoom_, area.width(), hScrollPos);
    const ScrollSpan v = ReachSpan(ys, CanvasHeight, zoom_, area.height(), vScrollPos);
    hMin_ = h.min;
    hMax_ = h.max;
    vMin_ = v.min;
    vMax_ = v.max;
    // The range holds the current positions, so nothing moves; the bars need not tell.
    const QSignalBlocker quietH(hBar_);
    const QSignalBlocker quietV(vBar_);
    hBar_->setRange(hMin_, hMax_);
    vBar_->setRange(vMin_, vMax_);
}

void VorlanView::SetExactOrigin(QPointF origin) {
    // Within what the bars reach, as their own steps are.
    const double leftMost = -double(OriginForScrollPos(hMin_, CanvasWidth));
    const double rightMost = -double(OriginForScrollPos(hMax_, CanvasWidth));
    const double topMost = -double(OriginForScrollPos(vMin_, CanvasHeight));
    const double bottomMost = -double(OriginForScrollPos(vMax_, CanvasHeight));
    const double left = std::clamp(-origin.x(), leftMost, rightMost);
    const double top = std::clamp(-origin.y(), topMost, bottomMost);
    exactOrigin_ = QPointF(-left, -top);
    canvasOrigin =
        Point{static_cast<int32_t>(std::lround(-left)), static_cast<int32_t>(std::lround(-top))};
    hScrollPos = NearestPosition(left, kHStep, ScrollSpan{hMin_, hMax_});
    vScrollPos = NearestPosition(top, kVStep, ScrollSpan{vMin_, vMax_});
    const QSignalBlocker quietH(hBar_);
    const QSignalBlocker quietV(vBar_);
    hBar_->setValue(hScrollPos);
    vBar_->setValue(vScrollPos);
    Repaint();
}

void VorlanView::MoveOrigin(QPointF origin) {
    // The reach widens to the positions on both sides of the new origin first, so that nothing
    // clamps it: a zoom or a scroll into view goes exactly where it was asked to.
    UpdateReach();
    auto keep = [](int32_t& min, int32_t& max, double start, double step) {
        const double limit = std::floor(double(INT32_MAX) / step) - 1;
        min = std::min<int32_t>(min, int32_t(std::clamp(std::floor(start / step), -limit, limit)));
        max = std::max<int32_t>(max, int32_t(std::clamp(std::ceil(start / step), -limit, limit)));
    };
    keep(hMin_, hMax_, -origin.x(), kHStep);
    keep(vMin_, vMax_, -origin.y(), kVStep);
    {
        const QSignalBlocker quietH(hBar_);
        const QSignalBlocker quietV(vBar_);
        hBar_->setRange(hMin_, hMax_);
        vBar_->setRange(vMin_, vMax_);
    }
    SetExactOrigin(origin);
}

void VorlanView::ScrollByPixels(double dx, double dy) {
    SetExactOrigin(exactOrigin_ - QPointF(dx, dy));
}

void VorlanView::wheelEvent(QWheelEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (ctrl) {
        const double notches = event->angleDelta().y() / kNotch;
        if (notches != 0) {
            SetZoom(zoom_ * std::pow(kZoomPerNotch, notches), event->position());
        }
        event->accept();
        return;
    }
    // Pixel deltas come from touchpads; angle deltas from wheels, in notches.
    const bool pixels = !event->pixelDelta().isNull();
    QPointF delta = pixels ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta());
    if (event->modifiers().testFlag(Qt::ShiftModifier) && delta.x() == 0) {
        // Shift turns a plain wheel sideways.
        delta = QPointF(delta.y(), 0);
    }
    if (!pixels) {
        delta = delta / kNotch * kLinesPerNotch;
        delta = QPointF(delta.x() * kHStep, delta.y() * kVStep);
    }
    // Turning the wheel away from the user shows what lies further down.
    ScrollByPixels(-delta.x(), -delta.y());
    event->accept();
}

void VorlanView::SetZoom(double zoom, QPointF anchor) {
    zoom = ClampZoom(zoom);
    // The canvas point under the anchor, kept there at the new zoom.
    const QPointF canvas = (anchor - exactOrigin_) / zoom_;
    zoom_ = zoom;
    const QPointF origin = anchor - canvas * zoom_;
    MoveOrigin(origin);
    emit zoomChanged(zoom_);
}

void VorlanView::SetZoom(double zoom) {
    const QSize area = CanvasAreaSize();
    SetZoom(zoom, QPointF(area.width() / 2.0, area.height() / 2.0));
}

void VorlanView::ZoomToRect(const Rect& canvasRect) {
    const QSize area = CanvasAreaSize();
    const double w = std::max(1.0, double(canvasRect.right) - canvasRect.left);
    const double h = std::max(1.0, double(canvasRect.bottom) - canvasRect.top);
    const double fit =
        std::min((area.width() - 2.0 * ReachMargin) / w, (area.height() - 2.0 * ReachMargin) / h);
    zoom_ = ClampZoom(fit);
    const QPointF centre((double(canvasRect.left) + canvasRect.right) / 2.0,
                         (double(canvasRect.top) + canvasRect.bottom) / 2.0);
    const QPointF origin = QPointF(area.width() / 2.0, area.height() / 2.0) - centre * zoom_;
    MoveOrigin(origin);
    emit zoomChanged(zoom_);
}

void VorlanView::ScrollIntoView(const Rect& canvasRect, bool comfortably) {
    const QSize area = CanvasAreaSize();
    const Rect shown = VisibleCanvasRect();
    // Client pixels an edge of the rect must keep from the window's, and where it lands.
    const double keep = comfortably ? ReachMargin / zoom_ : 0.0;
    const double landX =
        comfortably ? std::max<double>(ReachMargin, area.width() / 4) : ReachMargin;
    const double landY =
        comfortably ? std::max<double>(ReachMargin, area.height() / 4) : ReachMargin;
    double dx = 0;
    double dy = 0;
    // The rect's near edge first: a rect larger than the window shows its top-left corner.
    if (canvasRect.right > shown.right - keep) {
        dx = (double(canvasRect.right) - shown.right) * zoom_ + landX;
    }
    if (canvasRect.left < shown.left + dx / zoom_ + keep) {
        dx = (double(canvasRect.left) - shown.left) * zoom_ - landX;
    }
    if (canvasRect.bottom > shown.bottom - keep) {
        dy = (double(canvasRect.bottom) - shown.bottom) * zoom_ + landY;
    }
    if (canvasRect.top < shown.top + dy / zoom_ + keep) {
        dy = (double(canvasRect.top) - shown.top) * zoom_ - landY;
    }
    if (dx == 0 && dy == 0) {
        return;
    }
    const QPointF origin = exactOrigin_ - QPointF(dx, dy);
    MoveOrigin(origin);
}

Point VorlanView::ToCanvas(QPoint client) const {
    return Point{ClientToCanvas(client.x(), canvasOrigin.x, zoom_),
                 ClientToCanvas(client.y(), canvasOrigin.y, zoom_)};
}

QPoint VorlanView::ToClient(Point canvas) const {
    auto fit = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return QPoint(fit(CanvasToClient(canvas.x, canvasOrigin.x, zoom_)),
                  fit(CanvasToClient(canvas.y, canvasOrigin.y, zoom_)));
}

}  // namespace vorlan
