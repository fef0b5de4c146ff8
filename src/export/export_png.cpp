// The PNG picture of an export, painted and compressed a band of rows at a time.
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "export/export_formats.h"
#include "export/png_encoder.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

namespace {

// Rows written at once: enough that the per-band set-up vanishes, few enough that a wide
// picture stays at a few tens of megabytes.
constexpr int kBandRows = 512;

// Qt's aliased lines and frames come out differently when the device edge cuts them, so a
// band is painted on a canvas reaching far enough past it that nothing touching the band is
// cut: the tallest table or label, or a slanted crow's-foot prong. Relationship links are
// level or upright, and those come out the same when cut.
int MarginRows(const VorlanDoc& document, double scale) {
    int64_t tallest = EndStub + 1;
    for (const DiagramItem* item : document.GetItems()) {
        if (const auto* table = dynamic_cast<const Table*>(item)) {
            tallest = std::max<int64_t>(tallest, table->height);
        } else if (const auto* label = dynamic_cast<const TextLabel*>(item)) {
            tallest = std::max<int64_t>(tallest, label->height);
        }
    }
    // A few pixels over for pen widths and the rounding of scaled coordinates.
    const double rows = std::ceil(static_cast<double>(tallest) * scale) + 4;
    return static_cast<int>(std::min(rows, 1.0e9));
}

// The canvas holds picture rows from `canvasTop`; only the band's rows are filled and painted
// (the clip keeps the rest untouched, so those pages are never made resident). The transform
// is the one-piece painting's moved up by whole pixels, so each pixel comes out the same.
void PaintBand(QImage& canvas, int canvasTop, int top, int rows, VorlanDoc& document,
               const DrawResources& resources, const Rect& area, double scale) {
    const int first = top - canvasTop;
    std::memset(canvas.scanLine(first), 0xff, static_cast<size_t>(canvas.bytesPerLine()) * rows);
    QPainter painter(&canvas);
    painter.setClipRect(QRect(0, first, canvas.width(), rows));
    painter.setWorldTransform(QTransform::fromScale(scale, scale) *
                              QTransform::fromTranslate(0, -canvasTop));
    PaintForExport(painter, document, resources, area);
}

// The export draws black, white and the greys of antialiased text; one sample per pixel says
// it all. False when a pixel has colour, and the picture needs RGB instead.
bool ToGrey(const QImage& canvas, int first, int rows, uint8_t* grey) {
    const int w = canvas.width();
    for (int y = 0; y < rows; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(first + y));
        uint8_t* dst = grey + static_cast<size_t>(y) * w;
        uint32_t mixed = 0;
        for (int x = 0; x < w; ++x) {
            const QRgb p = src[x];
            const uint32_t b = p & 0xff;
            mixed |= (((p >> 16) & 0xff) ^ b) | (((p >> 8) & 0xff) ^ b);
            dst[x] = static_cast<uint8_t>(b);
        }
        if (mixed != 0) {
            return false;
        }
    }
    return true;
}

void ToRgb(const QImage& canvas, int first, int rows, uint8_t* rgb) {
    const int w = canvas.width();
    for (int y = 0; y < rows; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(first + y));
        uint8_t* dst = rgb + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<uint8_t>(qRed(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qBlue(src[x]));
        }
    }
}

// The whole picture in one colour type; nothing when grey was asked for and colour turned up.
std::optional<QByteArray> Encode(VorlanDoc& document, const DrawResources& resources,
                                 const Rect& area, double scale, int w, int h, PngColour colour) {
    const int bandRows = std::min(h, kBandRows);
    const int64_t margin = MarginRows(document, scale);
    const int canvasRows = static_cast<int>(std::min<int64_t>(h, bandRows + 2 * margin));
    QImage canvas(w, canvasRows, QImage::Format_RGB32);
    if (canvas.isNull()) {
        return QByteArray();
    }
    const int channels = colour == PngColour::Rgb ? 3 : 1;
    std::vector<uint8_t> samples(static_cast<size_t>(w) * channels * bandRows);
    QByteArray out;
    PngEncoder encoder(out, w, h, colour);
    for (int top = 0; top < h; top += bandRows) {
        const int rows = std::min(bandRows, h - top);
        const int canvasTop =
            static_cast<int>(std::clamp<int64_t>(top - margin, 0, int64_t{h} - canvasRows));
        PaintBand(canvas, canvasTop, top, rows, document, resources, area, scale);
        if (colour == PngColour::Grey) {
            if (!ToGrey(canvas, top - canvasTop, rows, samples.data())) {
                return std::nullopt;
            }
        } else {
            ToRgb(canvas, top - canvasTop, rows, samples.data());
        }
        for (int y = 0; y < rows; ++y) {
            encoder.AddRow(samples.data() + static_cast<size_t>(y) * w * channels);
        }
    }
    if (!encoder.Finish()) {
        return QByteArray();
    }
    return out;
}

}  // namespace

QByteArray ExportPng(VorlanDoc& document, const DrawResources& resources, const Rect& area,
                     double scale) {
    const int w = std::max(1, static_cast<int>(std::lround(area.Width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(area.Height() * scale)));
    if (auto grey = Encode(document, resources, area, scale, w, h, PngColour::Grey)) {
        return *grey;
    }
    // Painting again costs little next to compressing, and no colour is lost.
    return Encode(document, resources, area, scale, w, h, PngColour::Rgb).value_or(QByteArray());
}

}  // namespace vorlan
