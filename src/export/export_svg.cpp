// The SVG picture of an export.
#include "export/export_formats.h"
#include "model/vorlan_doc.h"
#include "platform/svg_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {

QByteArray ExportSvg(VorlanDoc& document, const DrawResources& resources, const Rect& area) {
    // Text is measured on the same device as in PaintForExport.
    SvgDrawContext dc(resources, &ExportMeasureDevice(), area.Width(), area.Height());
    PaintCanvas(dc, document, CanvasOverlay{},
                Point{WrapAdd(0, -int64_t{area.left}), WrapAdd(0, -int64_t{area.top})},
                area.Width(), area.Height(), false);
    // Finish comes after the painting, since the bytes it returns are the picture. The size is in
    // canvas units, without a scale.
    return dc.Finish();
}

}  // namespace vorlan
