// The SVG picture of an export.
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

QByteArray ExportSvg(VorlanDoc& document, const DrawResources& resources, const Rect& area) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(area.Width(), area.Height()));
    svg.setViewBox(QRect(0, 0, area.Width(), area.Height()));
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("Vorlan diagram"));
    {
        QPainter painter(&svg);
        PaintForExport(painter, document, resources, area);
    }
    return buffer.data();
}

}  // namespace vorlan
