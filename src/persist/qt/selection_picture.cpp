#include "persist/qt/selection_picture.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {

namespace {

// Fonts are measured on a screen-like image device, as the view measures them, so that the
// heights tables store while drawn match the screen.
QImage MeasureDevice() {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QByteArray EmptySvg() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\" viewBox=\"0 0 1 1\"/>"
        "\n");
}

// The frame of the selection, found by drawing once where nothing is kept.
Rect MeasureFrame(VorlanDoc& doc, const DrawResources& resources, QImage& measure) {
    QImage scratch = MeasureDevice();
    QPainter painter(&scratch);
    QtDrawContext dc(painter, resources, &measure);
    return DrawSelection(dc, doc);
}

}  // namespace

SelectionPicture MakeSelectionPicture(VorlanDoc& doc, const DrawResources& resources) {
    SelectionPicture picture;
    QImage measure = MeasureDevice();
    const Rect frame = MeasureFrame(doc, resources, measure);
    const qint64 width = qint64(frame.right) - frame.left;
    const qint64 height = qint64(frame.bottom) - frame.top;
    if (width <= 0 || height <= 0) {
        picture.svg = EmptySvg();
        picture.image = QImage(1, 1, QImage::Format_ARGB32);
        picture.image.fill(Qt::transparent);
        return picture;
    }

    {
        QBuffer buffer(&picture.svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(QSize(int(std::min<qint64>(width, INT32_MAX)),
                                int(std::min<qint64>(height, INT32_MAX))));
        // The frame's corner becomes the picture's origin: SVG numbers carry few digits, and
        // items far out on the canvas must not lose their shape to rounding.
        generator.setViewBox(QRectF(0, 0, qreal(width), qreal(height)));
        generator.setResolution(measure.logicalDpiX());
        QPainter painter(&generator);
        painter.translate(-qreal(frame.left), -qreal(frame.top));
        QtDrawContext dc(painter, resources, &measure);
        DrawSelection(dc, doc);
    }

    // One canvas unit per pixel unless that would be too large; then scaled to fit.
    const double area = double(width) * double(height);
    double scale = 1.0;
    scale = std::min(scale, std::sqrt(double(kMaxPicturePixels) / area));
    scale = std::min(scale, double(kMaxPictureSide) / double(width));
    scale = std::min(scale, double(kMaxPictureSide) / double(height));
    const int imageWidth = std::max(1, int(std::floor(double(width) * scale)));
    const int imageHeight = std::max(1, int(std::floor(double(height) * scale)));
    picture.image = QImage(imageWidth, imageHeight, QImage::Format_RGB32);
    picture.image.fill(Qt::white);
    {
        QPainter painter(&picture.image);
        painter.scale(scale, scale);
        painter.translate(-qreal(frame.left), -qreal(frame.top));
        QtDrawContext dc(painter, resources, &measure);
        DrawSelection(dc, doc);
    }
    return picture;
}

}  // namespace vorlan
