// Painting of the canvas: composed off-screen, shown in one copy.

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "canvas/vorlan_view.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {

void VorlanView::paintEvent(QPaintEvent* event) {
    (void)event;
    const QSize area = CanvasAreaSize();
    // The composed frame goes to the window, and the corner between the scroll bars is filled.
    auto present = [this, &area](bool clear) {
        QPainter window(this);
        if (clear) {
            window.fillRect(rect(), Qt::white);  // the kept frame may predate a resize
        }
        window.drawImage(QPoint(0, 0), shownFrame_);
        if (hBar_->isVisible() && vBar_->isVisible()) {
            window.fillRect(QRect(area.width(), area.height(), width() - area.width(),
                                  height() - area.height()),
                            palette().window());
        }
    };
    // While a print job runs, every painting would use the print fonts and miss the selection
    // the job has put aside. The preview is a window of its own here, with the views still in
    // sight behind it, so they keep showing what they showed before the job.
    if (app_.printing && !shownFrame_.isNull()) {
        present(true);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // At least one pixel: an image cannot be empty.
    const QSize pixels(std::max(1, int(area.width() * ratio)),
                       std::max(1, int(area.height() * ratio)));
    QImage image(pixels, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        if (zoom_ != 1.0) {
            // The painter scales, so lines and text are drawn at the zoom, never a bitmap.
            painter.fillRect(QRect(QPoint(0, 0), area), Qt::white);
            painter.setTransform(QTransform(zoom_, 0, 0, zoom_, canvasOrigin.x, canvasOrigin.y));
        }
        QtDrawContext dc(painter, Draw());
        CanvasOverlay overlay;
        overlay.connecting = connecting;
        overlay.connectStart = connectStart;
        overlay.connectEnd = connectEnd;
        overlay.rubberBanding = rubberBanding;
        overlay.rubberBandAnchor = rubberBandAnchor;
        overlay.rubberBandCorner = rubberBandCorner;
        // Only what can show in the window is drawn.
        if (zoom_ == 1.0) {
            PaintCanvas(dc, document_, overlay, canvasOrigin, area.width(), area.height(),
                        app_.printing, true);
        } else {
            dc.SetTextMapping();
            const Rect shown = VisibleCanvasRect();
            const ReachBox visible =
                Grown(ReachBox{shown.left, shown.top, shown.right, shown.bottom}, 2);
            PaintItemsAndOverlay(dc, document_, overlay, app_.printing,
                                 DrawsOutlines(Draw().rowPitch, zoom_), &visible,
                                 DrawsEndSymbols(zoom_));
        }
    }
    ++paintCount_;

    shownFrame_ = std::move(image);

    present(false);
}

}  // namespace vorlan
