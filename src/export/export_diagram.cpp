#include "export/export_diagram.h"

#include "export/export_formats.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "model/texts.h"
#include "model/vorlan_doc.h"
#include "persist/atomic_file.h"
#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {

namespace {

// Lays the diagram out with the metrics its painting measures with, as the editor does.
void LayOut(VorlanDoc& document, const DrawResources& resources) {
    document.SetTextMetrics(
        std::make_shared<MeasuredTextMetrics>(resources.rowPitch, TextWidthMeasure(resources)));
}

// The extents of the diagram; an empty one gets a small blank picture.
Rect PictureArea(const VorlanDoc& document) {
    Rect area = ComputeExtents(document);
    if (area.right <= area.left || area.bottom <= area.top) {
        area = Rect{0, 0, 10, 10};
    }
    return area;
}

// The same safe replacement as saving a diagram: a full disk or a device in the way is
// reported with its reason, and a picture already there stays whole until the new one is.
bool WriteFile(const std::string& path, const QByteArray& bytes, std::string& error) {
    const SaveResult saved =
        WriteFileAtomically(path, std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!saved.ok) {
        error = saved.message;
    }
    return saved.ok;
}

QByteArray Pdf(VorlanDoc& document, const DrawResources& resources, const Rect& area, bool fit) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Vorlan"));
    pdf.setResolution(1200);
    const double widthInch = area.Width() / 100.0;
    const double heightInch = area.Height() / 100.0;
    if (fit) {
        const bool landscape = area.Width() > area.Height();
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    } else {
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(widthInch, heightInch), QPageSize::Inch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    }
    QPainter painter(&pdf);
    const QRect page = painter.viewport();
    double scale = pdf.resolution() / 100.0;  // 100 canvas units per inch
    if (fit) {
        // One scale for both directions, so that the diagram keeps its proportions.
        scale =
            std::min(page.width() / double(area.Width()), page.height() / double(area.Height()));
    }
    painter.setWorldTransform(QTransform::fromScale(scale, scale));
    PaintForExport(painter, document, resources, area);
    painter.end();
    return buffer.data();
}

}  // namespace

std::string ExportFormat(const std::string& outPath) {
    const size_t dot = outPath.find_last_of("./");
    if (dot == std::string::npos || outPath[dot] != '.') {
        return std::string();
    }
    std::string format = outPath.substr(dot + 1);
    for (char& c : format) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return format;
}

ExportResult ExportDiagram(VorlanDoc& document, const std::string& outPath,
                           const ExportOptions& options) {
    ExportResult result;
    const std::string suffix = ExportFormat(outPath);
    if (suffix != "svg" && suffix != "png" && suffix != "pdf") {
        result.error =
            FillIn(Tr("vorlan::Export", "unknown output format for %1 (use .svg, .png or .pdf)"),
                   {outPath});
        return result;
    }
    if (!(options.scale > 0.0) || options.scale > 64.0) {
        result.error = Tr("vorlan::Export", "the scale must lie above 0 and at most 64");
        return result;
    }
    const DrawResources resources = CreateDrawResources();
    document.SelectAll(false);
    LayOut(document, resources);
    const Rect area = PictureArea(document);
    // Items at the far ends of the coordinate range span more than 32 bits; the picture's size
    // would wrap around.
    if (int64_t{area.right} - area.left > INT32_MAX ||
        int64_t{area.bottom} - area.top > INT32_MAX) {
        result.error = Tr("vorlan::Export",
                          "the diagram spans too much of the canvas to make a picture of it");
        return result;
    }
    // Past 200 inches a side a PDF page is beyond what readers are required to show.
    constexpr int32_t kLargestPdfPage = 200 * 100;
    if (suffix == "pdf" && !options.fit &&
        (area.Width() > kLargestPdfPage || area.Height() > kLargestPdfPage)) {
        result.error =
            Tr("vorlan::Export",
               "the diagram is too large for one PDF page at 100 units per inch; use --fit");
        return result;
    }
    const double pixels =
        double(area.Width()) * options.scale * double(area.Height()) * options.scale;
    if (suffix == "png" &&
        (pixels > 400.0e6 || !PngFitsBudget(std::llround(double(area.Width()) * options.scale)))) {
        result.error = Tr("vorlan::Export",
                          "the picture would be too large for PNG; use a smaller --scale or SVG");
        return result;
    }
    QByteArray bytes;
    if (suffix == "svg") {
        bytes = ExportSvg(document, resources, area);
    } else if (suffix == "png") {
        bytes = ExportPng(document, resources, area, options.scale);
    } else {
        bytes = Pdf(document, resources, area, options.fit);
    }
    // Every format has at least a header, so no bytes means the picture could not be made.
    if (bytes.isEmpty()) {
        result.error = FillIn(Tr("vorlan::Export", "could not make the picture for %1"), {outPath});
        return result;
    }
    result.ok = WriteFile(outPath, bytes, result.error);
    return result;
}

}  // namespace vorlan
