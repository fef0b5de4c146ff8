#include "persist/qt/selection_picture.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "model/diagram_item.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"
#include "platform/png_encoder.h"
#include "platform/qt_draw_context.h"
#include "platform/svg_draw_context.h"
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

// The frame of the selection, found by drawing once where nothing is kept; as outlines, since
// texts and end symbols do not move it.
Rect MeasureFrame(VorlanDoc& doc, const DrawResources& resources, QImage& measure,
                  const std::atomic<bool>* stop) {
    QImage scratch = MeasureDevice();
    QPainter painter(&scratch);
    QtDrawContext dc(painter, resources, &measure);
    return DrawSelection(dc, doc, stop, true, false);
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

bool Empty(const Rect& frame) {
    return qint64(frame.right) - frame.left <= 0 || qint64(frame.bottom) - frame.top <= 0;
}

QByteArray SvgInFrame(VorlanDoc& doc, const DrawResources& resources, QImage& measure,
                      const Rect& frame, const std::atomic<bool>* stop) {
    if (Empty(frame)) {
        return EmptySvg();
    }
    // Written directly rather than through the toolkit's generator, whose markup for a large
    // selection grows to hundreds of megabytes and takes seconds to build. The frame's corner
    // becomes the picture's origin.
    const qint64 width = qint64(frame.right) - frame.left;
    const qint64 height = qint64(frame.bottom) - frame.top;
    SvgDrawContext dc(resources, &measure, int32_t(std::min<qint64>(width, INT32_MAX)),
                      int32_t(std::min<qint64>(height, INT32_MAX)));
    dc.SetWindowOrigin(frame.left, frame.top);
    DrawSelection(dc, doc, stop);
    return Stopped(stop) ? QByteArray() : dc.Finish();
}

QImage ImageInFrame(VorlanDoc& doc, const DrawResources& resources, QImage& measure,
                    const Rect& frame, const std::atomic<bool>* stop) {
    if (Empty(frame)) {
        QImage empty(1, 1, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    // One canvas unit per pixel unless that would be too large; then scaled to fit.
    const qint64 width = qint64(frame.right) - frame.left;
    const qint64 height = qint64(frame.bottom) - frame.top;
    const double area = double(width) * double(height);
    double scale = 1.0;
    scale = std::min(scale, std::sqrt(double(kMaxPicturePixels) / area));
    scale = std::min(scale, double(kMaxPictureSide) / double(width));
    scale = std::min(scale, double(kMaxPictureSide) / double(height));
    const int imageWidth = std::max(1, int(std::floor(double(width) * scale)));
    const int imageHeight = std::max(1, int(std::floor(double(height) * scale)));
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;  // out of memory: no bitmap rather than a crash
    }
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.translate(-qreal(frame.left), -qreal(frame.top));
        QtDrawContext dc(painter, resources, &measure);
        // Scaled down far, rows are specks of grey: the view's level of detail for that scale.
        DrawSelection(dc, doc, stop, DrawsOutlines(resources.rowPitch, scale),
                      DrawsEndSymbols(scale));
    }
    return Stopped(stop) ? QImage() : image;
}

}  // namespace

SelectionPicture MakeSelectionPicture(VorlanDoc& doc, const DrawResources& resources) {
    QImage measure = MeasureDevice();
    const Rect frame = MeasureFrame(doc, resources, measure, nullptr);
    SelectionPicture picture;
    picture.svg = SvgInFrame(doc, resources, measure, frame, nullptr);
    picture.image = ImageInFrame(doc, resources, measure, frame, nullptr);
    return picture;
}

QByteArray MakeSelectionSvg(VorlanDoc& doc, const DrawResources& resources,
                            const std::atomic<bool>* stop) {
    QImage measure = MeasureDevice();
    const Rect frame = MeasureFrame(doc, resources, measure, stop);
    return Stopped(stop) ? QByteArray() : SvgInFrame(doc, resources, measure, frame, stop);
}

QImage MakeSelectionImage(VorlanDoc& doc, const DrawResources& resources,
                          const std::atomic<bool>* stop) {
    QImage measure = MeasureDevice();
    const Rect frame = MeasureFrame(doc, resources, measure, stop);
    return Stopped(stop) ? QImage() : ImageInFrame(doc, resources, measure, frame, stop);
}

namespace {

// The picture as one byte a pixel if every pixel is a grey, else a null image.
QImage GreyOnly(const QImage& image) {
    if (image.format() != QImage::Format_RGB32) {
        return QImage();
    }
    QImage grey(image.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) {
        return grey;
    }
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* to = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = from[x];
            if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) {
                return QImage();
            }
            to[x] = uchar(qRed(pixel));
        }
    }
    return grey;
}

}  // namespace

QByteArray EncodeSelectionPng(const QImage& image) {
    const QImage grey = GreyOnly(image);
    const QImage rgb = grey.isNull() ? image.convertToFormat(QImage::Format_RGB888) : QImage();
    const QImage& rows = grey.isNull() ? rgb : grey;
    if (rows.isNull()) {
        return QByteArray();
    }
    // The export's encoder (zlib level 2, the Up filter): choosing a filter for every row, as
    // the toolkit's writer does, took most of the time a program asking at once had to wait.
    QByteArray png;
    PngEncoder encoder(png, rows.width(), rows.height(),
                       grey.isNull() ? PngColour::Rgb : PngColour::Grey);
    for (int y = 0; y < rows.height(); ++y) {
        if (!encoder.AddRow(rows.constScanLine(y))) {
            return QByteArray();
        }
    }
    return encoder.Finish() ? png : QByteArray();
}

SelectionSnapshot::SelectionSnapshot(VorlanDoc& doc) : showColumnTypes_(doc.ShowColumnTypes()) {
    try {
        bytes_ = SaveDocumentToBytes(doc);
    } catch (const std::bad_alloc&) {
        bytes_.clear();  // no picture rather than no copy
        return;
    }
    // Loading puts the relationships first, in reverse order, and the rest after them in
    // their order: the selection is recorded in that order.
    const size_t count = doc.ItemCount();
    size_t relationships = 0;
    for (size_t i = 0; i < count; ++i) {
        relationships += doc.ItemAt(i)->TypeCode() == kRelationshipCode ? 1 : 0;
    }
    std::unordered_map<const DiagramItem*, uint32_t> reloaded;
    reloaded.reserve(count);
    selected_.assign(count, false);
    size_t relationshipsSeen = 0;
    size_t othersSeen = 0;
    for (size_t i = 0; i < count; ++i) {
        const DiagramItem* item = doc.ItemAt(i);
        const size_t at = item->TypeCode() == kRelationshipCode
                              ? relationships - 1 - relationshipsSeen++
                              : relationships + othersSeen++;
        reloaded[item] = uint32_t(at);
        selected_[at] = item->selected;
    }
    for (size_t i = 0; i < count; ++i) {
        const DiagramItem* item = doc.ItemAt(i);
        if (!item->IsTable() || static_cast<const Table*>(item)->incoming.size() < 2) {
            continue;
        }
        IncomingOrder order{reloaded[item], {}};
        for (const Relationship* rel : static_cast<const Table*>(item)->incoming) {
            const auto found = reloaded.find(rel);
            if (found == reloaded.end()) {
                order.relationships.clear();
                break;
            }
            order.relationships.push_back(found->second);
        }
        if (!order.relationships.empty()) {
            incoming_.push_back(std::move(order));
        }
    }
}

void SelectionSnapshot::Restore(VorlanDoc& doc) const {
    // Restored on the main thread (as tests do), the copy must not move the next default
    // names of the user's documents.
    const CountersKept kept;
    const bool loaded =
        !bytes_.empty() && LoadDocumentFromBytes(bytes_, doc).status == LoadStatus::Ok;
    doc.SetShowColumnTypes(showColumnTypes_);
    // Kinds a file cannot carry would shift the order; then nothing counts as selected.
    const bool matches = loaded && doc.ItemCount() == selected_.size();
    for (size_t i = 0; i < doc.ItemCount(); ++i) {
        doc.ItemAt(i)->selected = matches && selected_[i];
    }
    // Linking after a load lists a table's relationships in the document's order; the rows
    // they inherit are put back in the order the copied table showed them. Only a list that
    // holds exactly the same relationships is reordered.
    for (const IncomingOrder& order : matches ? incoming_ : std::vector<IncomingOrder>{}) {
        if (order.table >= doc.ItemCount() || !doc.ItemAt(order.table)->IsTable()) {
            continue;
        }
        auto* table = static_cast<Table*>(doc.ItemAt(order.table));
        RelationshipList wanted;
        for (const uint32_t at : order.relationships) {
            DiagramItem* item = at < doc.ItemCount() ? doc.ItemAt(at) : nullptr;
            if (item == nullptr || item->TypeCode() != kRelationshipCode) {
                wanted.clear();
                break;
            }
            wanted.push_back(static_cast<Relationship*>(item));
        }
        RelationshipList sortedWanted = wanted;
        RelationshipList sortedHeld = table->incoming;
        std::sort(sortedWanted.begin(), sortedWanted.end());
        std::sort(sortedHeld.begin(), sortedHeld.end());
        if (!wanted.empty() && sortedWanted == sortedHeld) {
            table->incoming = std::move(wanted);
        }
    }
}

}  // namespace vorlan
