// What the picture formats of an export share.
#include <QImage>
#include <QPainter>

#include "export/export_formats.h"
#include "model/vorlan_doc.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {

// One image serves every caller and lives until the program ends, so the returned reference stays
// valid.
QImage& ExportMeasureDevice() {
    static QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Any scale must already be set on the painter. With area.left at -5 the offset is 5, so canvas x
// -5 lands on 0; negating in 64 bits keeps INT32_MIN from overflowing.
void PaintForExport(QPainter& painter, VorlanDoc& document, const DrawResources& resources,
                    const Rect& area) {
    QtDrawContext dc(painter, resources, &ExportMeasureDevice());
    PaintCanvas(dc, document, CanvasOverlay{},
                Point{WrapAdd(0, -int64_t{area.left}), WrapAdd(0, -int64_t{area.top})},
                area.Width(), area.Height(), false);
}

}  // namespace vorlan
