// The PNG picture of an export.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "export/export_formats.h"
#include "model/vorlan_doc.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {

QByteArray ExportPng(VorlanDoc& document, const DrawResources& resources, const Rect& area,
                     double scale) {
    const int w = std::max(1, static_cast<int>(std::lround(area.Width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(area.Height() * scale)));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setWorldTransform(QTransform::fromScale(scale, scale));
        PaintForExport(painter, document, resources, area);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

}  // namespace vorlan
