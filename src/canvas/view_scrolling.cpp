// Scrolling: two bars of 101 positions over a fixed canvas span, turned into canvasOrigin.

#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "canvas/vorlan_view.h"

namespace vorlan {

int32_t OriginForScrollPos(int32_t pos, double span) {
    // This order of the products decides where truncation lands; keep it.
    return static_cast<int32_t>(static_cast<double>(pos) * 0.01 * -span);
}

int32_t VorlanView::ApplyScroll(QScrollBar* bar, int32_t pos, int code, int thumbPosition) {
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
            next = 0;
            break;
        case ScrollCode::ToEnd:
            next = ScrollMax;
            break;
        default:
            break;
    }
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(next, 0, ScrollMax));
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
    hScrollPos = ApplyScroll(hBar_, hScrollPos, code, thumbPosition);
    canvasOrigin.x = OriginForScrollPos(hScrollPos, CanvasWidth);
    // Also for codes that changed nothing: the end of every scroll action repaints once more.
    Repaint();
}

void VorlanView::VScroll(int code, int thumbPosition) {
    vScrollPos = ApplyScroll(vBar_, vScrollPos, code, thumbPosition);
    canvasOrigin.y = OriginForScrollPos(vScrollPos, CanvasHeight);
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

}  // namespace vorlan
