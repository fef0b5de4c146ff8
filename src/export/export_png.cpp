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
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/png_encoder.h"

namespace vorlan {

namespace {

// Rows written at once: enough that the per-band set-up vanishes, few enough that a wide
// picture stays at a few tens of megabytes.
constexpr int kBandRows = 512;
// The narrowest tile worth painting once the margins are around it.
constexpr int64_t kLeastTileCols = 64;

// Qt's aliased lines and frames come out differently when the device edge cuts them, so a
// tile is painted on a canvas reaching far enough past it that nothing touching the tile is
// cut: the tallest (widest) table or label, or a slanted crow's-foot prong. Relationship links
// are level or upright, and those come out the same when cut.
struct Margins {
    int64_t rows = 0;
    int64_t cols = 0;
};

Margins ItemMargins(const VorlanDoc& document, double scale) {
    int64_t tallest = EndStub + 1;
    int64_t widest = std::max<int64_t>(EndStub + 1, TableWidth);
    for (const DiagramItem* item : document.GetItems()) {
        if (const auto* table = dynamic_cast<const Table*>(item)) {
            tallest = std::max<int64_t>(tallest, table->height);
            widest = std::max<int64_t>(widest, table->width);
        } else if (const auto* label = dynamic_cast<const TextLabel*>(item)) {
            tallest = std::max<int64_t>(tallest, label->height);
            widest = std::max<int64_t>(widest, label->width);
        }
    }
    // A few pixels over for pen widths and the rounding of scaled coordinates.
    auto pixels = [&](int64_t units) {
        return static_cast<int64_t>(std::min(std::ceil(double(units) * scale) + 4, 1.0e9));
    };
    return Margins{pixels(tallest), pixels(widest)};
}

// Where the memory goes: a quarter to the encoder and the band of samples it is fed from, half
// to the canvas a tile is painted on (four bytes a pixel). The canvas is the tile with its
// margins; margins too big for the budget are cut down, which only risks the pixels of items
// bigger than some thousands of pixels where a tile's edge cuts them.
struct Tiling {
    int bandRows = 0;    // picture rows per band
    int tileCols = 0;    // picture columns per tile of a band
    int canvasRows = 0;  // the canvas: the tile and its margins, within the picture
    int canvasCols = 0;
    Margins margins;
};

Tiling PlanTiling(int w, int h, Margins margins, int channels, size_t budget) {
    const int64_t canvasPixels = std::max<int64_t>(int64_t(budget / 2 / 4), 1);
    const int64_t side = static_cast<int64_t>(std::sqrt(double(canvasPixels)));
    const int64_t marginCap = std::max<int64_t>((side - kLeastTileCols) / 2, 0);
    Tiling t;
    t.margins.rows = std::min({margins.rows, int64_t{h}, marginCap});
    t.margins.cols = std::min({margins.cols, int64_t{w}, marginCap});
    const int64_t sampleRows = int64_t(budget / 4) / (int64_t{w} * channels);
    // Even the narrowest tile must leave room in the canvas for the band's rows.
    const int64_t rowsBeside = canvasPixels / (2 * t.margins.cols + kLeastTileCols);
    int64_t band = std::min<int64_t>({kBandRows, h, sampleRows, rowsBeside - 2 * t.margins.rows});
    band = std::max<int64_t>(band, 1);
    t.bandRows = int(band);
    t.canvasRows = int(std::min<int64_t>(h, band + 2 * t.margins.rows));
    const int64_t cols = canvasPixels / t.canvasRows;
    if (cols >= w) {
        t.canvasCols = w;
        t.tileCols = w;
    } else {
        t.canvasCols = int(cols);
        t.tileCols = int(std::max<int64_t>(cols - 2 * t.margins.cols, 1));
    }
    return t;
}

// The canvas holds picture pixels from (`canvasLeft`, `canvasTop`); only the tile's pixels
// are filled and painted (the clip keeps the rest untouched, so those pages are never made
// resident). The transform is the one-piece painting's moved by whole pixels, so each pixel
// comes out the same.
void PaintTile(QImage& canvas, QPoint canvasAt, const QRect& tile, VorlanDoc& document,
               const DrawResources& resources, const Rect& area, double scale) {
    const QRect inCanvas = tile.translated(-canvasAt);
    for (int y = inCanvas.top(); y <= inCanvas.bottom(); ++y) {
        std::memset(canvas.scanLine(y) + size_t(inCanvas.left()) * 4, 0xff,
                    size_t(inCanvas.width()) * 4);
    }
    QPainter painter(&canvas);
    painter.setClipRect(inCanvas);
    painter.setWorldTransform(QTransform::fromScale(scale, scale) *
                              QTransform::fromTranslate(-canvasAt.x(), -canvasAt.y()));
    PaintForExport(painter, document, resources, area);
}

// Where a canvas covering `tile` with margins starts, kept inside the picture.
int CanvasStart(int tileStart, int64_t margin, int canvasSize, int pictureSize) {
    return static_cast<int>(
        std::clamp<int64_t>(tileStart - margin, 0, int64_t{pictureSize} - canvasSize));
}

// The whole picture in one colour type; nothing when grey was asked for and colour turned up.
std::optional<QByteArray> Encode(VorlanDoc& document, const DrawResources& resources,
                                 const Rect& area, double scale, int w, int h, PngColour colour,
                                 size_t budget) {
    const int channels = colour == PngColour::Rgb ? 3 : 1;
    const size_t forEncoder = PngEncoder::WorkingBytes(w, colour);
    const Tiling t = PlanTiling(w, h, ItemMargins(document, scale), channels,
                                budget > forEncoder ? budget - forEncoder : 0);
    QImage canvas(t.canvasCols, t.canvasRows, QImage::Format_RGB32);
    if (canvas.isNull()) {
        return QByteArray();
    }
    const size_t stride = static_cast<size_t>(w) * channels;
    std::vector<uint8_t> samples(stride * t.bandRows);
    QByteArray out;
    PngEncoder encoder(out, w, h, colour);
    for (int top = 0; top < h; top += t.bandRows) {
        const int rows = std::min(t.bandRows, h - top);
        const int canvasTop = CanvasStart(top, t.margins.rows, t.canvasRows, h);
        for (int left = 0; left < w; left += t.tileCols) {
            const QRect tile(left, top, std::min(t.tileCols, w - left), rows);
            const QPoint canvasAt(CanvasStart(left, t.margins.cols, t.canvasCols, w), canvasTop);
            PaintTile(canvas, canvasAt, tile, document, resources, area, scale);
            const QRect from = tile.translated(-canvasAt);
            uint8_t* to = samples.data() + static_cast<size_t>(left) * channels;
            if (colour == PngColour::Grey) {
                if (!PngGreyRows(canvas, from, to, stride)) {
                    return std::nullopt;
                }
            } else {
                PngRgbRows(canvas, from, to, stride);
            }
        }
        for (int y = 0; y < rows; ++y) {
            encoder.AddRow(samples.data() + static_cast<size_t>(y) * stride);
        }
    }
    if (!encoder.Finish()) {
        return QByteArray();
    }
    return out;
}

}  // namespace

bool PngFitsBudget(int64_t width, size_t budget) {
    // The encoder's rows and one row of samples, in a quarter of the budget.
    return width > 0 && width <= INT32_MAX &&
           PngEncoder::WorkingBytes(int(width), PngColour::Rgb) + size_t(width) * 3 <= budget / 4;
}

QByteArray ExportPng(VorlanDoc& document, const DrawResources& resources, const Rect& area,
                     double scale, size_t budget) {
    const int w = std::max(1, static_cast<int>(std::lround(area.Width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(area.Height() * scale)));
    if (!PngFitsBudget(w, budget)) {
        return QByteArray();
    }
    if (auto grey = Encode(document, resources, area, scale, w, h, PngColour::Grey, budget)) {
        return *grey;
    }
    // Painting again costs little next to compressing, and no colour is lost.
    return Encode(document, resources, area, scale, w, h, PngColour::Rgb, budget)
        .value_or(QByteArray());
}

}  // namespace vorlan
