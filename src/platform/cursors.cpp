/*
 * Paints a crosshair, with or without a ring, into a one-bit bitmap and makes a cursor of it. Both
 * cursors share the painting code, so they differ in the ring alone.
 */
#include "platform/cursors.h"

#include <QBitmap>
#include <QPainter>

namespace vorlan {

namespace {

constexpr int LineLength = 28;
constexpr int RingRadius = 5;  // 2 * 5 + 1 = 11 pixels across

QCursor CursorFromShape(const QBitmap& shape) {
    // Bitmap and mask alike: every drawn pixel is black, everything else is transparent.
    return QCursor(shape, shape, ConnectCursorHotSpot, ConnectCursorHotSpot);
}

}  // namespace

QBitmap ConnectCursorShape(bool withRing) {
    QBitmap shape(ConnectCursorSize, ConnectCursorSize);
    // A new bitmap has undefined contents, so it is cleared before painting.
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(QPen(Qt::color1, 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // 16 - 14 = 2 and 2 + 28 - 1 = 29: the even length leaves 14 pixels before the hot spot and 13
    // after it.
    const int first = ConnectCursorHotSpot - LineLength / 2;
    const int last = first + LineLength - 1;
    painter.drawLine(first, ConnectCursorHotSpot, last, ConnectCursorHotSpot);
    painter.drawLine(ConnectCursorHotSpot, first, ConnectCursorHotSpot, last);
    if (withRing) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPoint(ConnectCursorHotSpot, ConnectCursorHotSpot), RingRadius,
                            RingRadius);
    }
    painter.end();
    return shape;
}

QCursor MakeConnectCursor() {
    return CursorFromShape(ConnectCursorShape(false));
}

QCursor MakeConnectHitCursor() {
    return CursorFromShape(ConnectCursorShape(true));
}

}  // namespace vorlan
