#include "platform/draw_resources.h"

#include <QFontMetrics>
#include <QImage>

namespace vorlan {

namespace {

constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;

// A positive font height asks for the cell height (ascent + descent). Qt sizes fonts by the em,
// so search the pixel size whose measured cell height comes closest without exceeding it.
QFont CellHeightFont(int cellHeight, int weight) {
    QFont font(QStringLiteral("Arial"));
    font.setWeight(static_cast<QFont::Weight>(weight));
    int best = 1;
    for (int pixels = 1; pixels <= 2 * cellHeight; ++pixels) {
        font.setPixelSize(pixels);
        const int measured = QFontMetrics(font).height();
        if (measured <= cellHeight) {
            best = pixels;
        }
        if (measured >= cellHeight) {
            break;
        }
    }
    font.setPixelSize(best);
    return font;
}

QPen MakePen(Qt::PenStyle style, qreal width, const QColor& color) {
    QPen pen(color, width, style, Qt::FlatCap, Qt::MiterJoin);
    if (style == Qt::CustomDashLine) {
        // Dots of three pixels on and three off.
        pen.setDashPattern({3.0, 3.0});
    }
    return pen;
}

}  // namespace

DrawResources CreateDrawResources() {
    DrawResources resources;
    resources.RedPen = MakePen(Qt::SolidLine, 1, QColor(255, 0, 0));
    resources.DottedPen = MakePen(Qt::CustomDashLine, 1, QColor(0, 0, 0));
    resources.ThickPen = MakePen(Qt::SolidLine, 2, QColor(0, 0, 0));
    resources.NormalFont = CellHeightFont(12, kNormalWeight);
    resources.BoldFont = CellHeightFont(12, kBoldWeight);
    resources.PrintFont = CellHeightFont(8, kNormalWeight);
    resources.PrintBoldFont = CellHeightFont(8, kBoldWeight);
    QImage device(1, 1, QImage::Format_RGB32);
    resources.rowPitch = QFontMetrics(resources.NormalFont, &device).height();
    return resources;
}

}  // namespace vorlan
