#include "persist/qt/selection_picture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "model/diagram_item.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"
#include "platform/draw_resources.h"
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

struct ImageSize {
    int width = 1;
    int height = 1;
    double scale = 1.0;
};

// One canvas unit per pixel unless that would be too large; then scaled to fit.
ImageSize ImageSizeFor(const Rect& frame) {
    const qint64 width = qint64(frame.right) - frame.left;
    const qint64 height = qint64(frame.bottom) - frame.top;
    const double area = double(width) * double(height);
    double scale = 1.0;
    scale = std::min(scale, std::sqrt(double(kMaxPicturePixels) / area));
    scale = std::min(scale, double(kMaxPictureSide) / double(width));
    scale = std::min(scale, double(kMaxPictureSide) / double(height));
    return ImageSize{std::max(1, int(std::floor(double(width) * scale))),
                     std::max(1, int(std::floor(double(height) * scale))), scale};
}

// The bitmap of `frame`, drawn by paint(image, size) into the image allocated for it: an empty
// one for an empty frame, a null one when out of memory or when paint gives up (stopped).
QImage FramedImage(const Rect& frame, const std::function<bool(QImage&, const ImageSize&)>& paint) {
    if (Empty(frame)) {
        QImage empty(1, 1, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    const ImageSize size = ImageSizeFor(frame);
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;  // out of memory: no bitmap rather than a crash
    }
    return paint(image, size) ? image : QImage();
}

QImage ImageInFrame(VorlanDoc& doc, const DrawResources& resources, QImage& measure,
                    const Rect& frame, const std::atomic<bool>* stop) {
    return FramedImage(frame, [&](QImage& image, const ImageSize& size) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(size.scale, size.scale);
        painter.translate(-qreal(frame.left), -qreal(frame.top));
        QtDrawContext dc(painter, resources, &measure);
        // Scaled down far, rows are specks of grey: the view's level of detail for that scale.
        DrawSelection(dc, doc, stop, DrawsOutlines(resources.rowPitch, size.scale),
                      DrawsEndSymbols(size.scale));
        return !Stopped(stop);
    });
}

// Runs draw(part, resources, measure device) for every part below `parts` on at most `threads`
// threads, the calling one among them, each taking the next part not taken yet. The other
// threads draw with copies of `resources` (made here, on the thread that owns them) and
// measure on devices of their own. False if a part ran out of memory.
using PartDrawer = std::function<void(size_t, const DrawResources&, QImage&)>;
bool RunParts(const DrawResources& resources, int threads, size_t parts, const PartDrawer& draw) {
    const size_t helpers = std::min(parts, size_t(std::max(threads, 1))) - 1;
    std::vector<DrawResources> copies;
    copies.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        copies.push_back(CopyForThread(resources));
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&](const DrawResources& own) {
        try {
            QImage measure = MeasureDevice();
            for (size_t part = next++; part < parts && !failed.load(); part = next++) {
                draw(part, own, measure);
            }
        } catch (const std::exception&) {
            failed = true;  // out of memory: no picture rather than a crash
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(helpers);
    for (const DrawResources& own : copies) {
        try {
            workers.emplace_back(work, std::cref(own));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running take the rest
        }
    }
    work(resources);
    for (std::thread& worker : workers) {
        worker.join();
    }
    return !failed.load();
}

// MeasureFrame in runs of the selected items on several threads, each run measured on a
// context of its own; with `reaches`, where each item can draw as well. An empty rect once
// stopped or out of memory (`ok` then false).
Rect FrameInRuns(const std::vector<const DiagramItem*>& items, const DrawResources& resources,
                 const std::atomic<bool>* stop, int threads, std::vector<Rect>* reaches, bool& ok) {
    const size_t runs = std::max<size_t>(1, std::min(items.size(), size_t(std::max(threads, 1))));
    std::vector<Rect> bounds(runs);
    if (reaches != nullptr) {
        reaches->assign(items.size(), Rect{});
    }
    ok = RunParts(resources, threads, runs,
                  [&](size_t run, const DrawResources& own, QImage& measure) {
                      const size_t from = items.size() * run / runs;
                      const size_t to = items.size() * (run + 1) / runs;
                      const auto part = std::span(items).subspan(from, to - from);
                      QImage scratch = MeasureDevice();
                      QPainter painter(&scratch);
                      QtDrawContext dc(painter, own, &measure);
                      dc.SetTextMapping();
                      bounds[run] = DrawSelectedPart(dc, part, true, stop, true, false);
                      const Rect rest = DrawSelectedPart(dc, part, false, stop, true, false);
                      Widen(bounds[run], rest.left, rest.top, rest.right, rest.bottom);
                      if (reaches != nullptr) {
                          ExportReaches(dc, part, std::span(*reaches).subspan(from, to - from));
                      }
                  }) &&
         !Stopped(stop);
    if (!ok) {
        return Rect{};
    }
    Rect all = bounds[0];
    for (const Rect& run : bounds) {
        Widen(all, run.left, run.top, run.right, run.bottom);
    }
    return FrameAround(all);
}

// Selected items a piece of the SVG holds at most, in each pass.
constexpr size_t kSvgRunItems = 256;

// The SVG, written directly rather than through the toolkit's generator, whose markup for a
// large selection grows to hundreds of megabytes and takes seconds to build. The frame's corner
// becomes the picture's origin. Each pass is written in runs of items, each run by a context
// of its own (the lines pass over the relationships, the other over the rest, which is all
// each pass draws), the pieces put together in drawing order: the runs may be written on
// several threads, and the bytes are the same on any number. A selection of one run per pass
// is written as one context writes it; past that a path of lines ends where its run ends, and
// the clips of a run have ids of their own.
QByteArray SvgInRuns(const std::vector<const DiagramItem*>& selected,
                     const DrawResources& resources, const Rect& frame,
                     const std::atomic<bool>* stop, int threads) {
    if (Empty(frame)) {
        return EmptySvg();
    }
    std::vector<const DiagramItem*> passes[2];
    for (const DiagramItem* item : selected) {
        passes[item->TypeCode() == kRelationshipCode ? 0 : 1].push_back(item);
    }
    const qint64 width = qint64(frame.right) - frame.left;
    const qint64 height = qint64(frame.bottom) - frame.top;
    auto runsOf = [](size_t items) {
        return std::max<size_t>(1, (items + kSvgRunItems - 1) / kSvgRunItems);
    };
    const size_t linesRuns = runsOf(passes[0].size());
    const size_t parts = linesRuns + runsOf(passes[1].size());
    std::vector<std::string> bodies(parts);
    std::string header;
    const bool drawn = RunParts(
        resources, threads, parts, [&](size_t part, const DrawResources& own, QImage& measure) {
            const bool linesPass = part < linesRuns;
            const std::vector<const DiagramItem*>& items = passes[linesPass ? 0 : 1];
            const size_t run = linesPass ? part : part - linesRuns;
            const size_t from = std::min(items.size(), run * kSvgRunItems);
            const size_t to = std::min(items.size(), from + kSvgRunItems);
            SvgDrawContext dc(own, &measure, int32_t(std::min<qint64>(width, INT32_MAX)),
                              int32_t(std::min<qint64>(height, INT32_MAX)));
            if (run != 0 || linesPass) {
                dc.SetClipPrefix((linesPass ? "l" : "c") + std::to_string(run) + "_");
            }
            dc.SetWindowOrigin(frame.left, frame.top);
            dc.SetTextMapping();
            DrawSelectedPart(dc, std::span(items).subspan(from, to - from), linesPass, stop);
            if (part + 1 == parts) {
                DrawSelectionFrame(dc, frame);
            }
            if (part == 0) {
                header = dc.Header();
            }
            bodies[part] = dc.TakeBody();
        });
    if (!drawn || Stopped(stop)) {
        return QByteArray();
    }
    qsizetype total = qsizetype(header.size() + SvgDrawContext::kClosing.size());
    for (const std::string& body : bodies) {
        total += qsizetype(body.size());
    }
    QByteArray svg;
    svg.reserve(total);
    svg.append(header.data(), qsizetype(header.size()));
    for (std::string& body : bodies) {
        svg.append(body.data(), qsizetype(body.size()));
        std::string().swap(body);
    }
    svg.append(SvgDrawContext::kClosing.data(), qsizetype(SvgDrawContext::kClosing.size()));
    return svg;
}

// ImageInFrame's bitmap in horizontal bands, each painted by a painter of its own clipped to
// its rows of the one image, under the same mapping: the pixels are the ones a single painter
// gives. The bands share no pixels, and drawing only reads the document.
QImage ImageInBands(const std::vector<const DiagramItem*>& items, const std::vector<Rect>& reaches,
                    const DrawResources& resources, const Rect& frame,
                    const std::atomic<bool>* stop, int threads) {
    return FramedImage(frame, [&](QImage& image, const ImageSize& size) {
        const bool outlines = DrawsOutlines(resources.rowPitch, size.scale);
        const bool endSymbols = DrawsEndSymbols(size.scale);
        const size_t bands = size_t(std::clamp(threads, 1, size.height));
        // Taken here: the workers touch the pixels only through images of their own over them.
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const bool drawn = RunParts(
            resources, threads, bands, [&](size_t band, const DrawResources& own, QImage& measure) {
                const int top = int(qint64(size.height) * qint64(band) / qint64(bands));
                const int bottom = int(qint64(size.height) * qint64(band + 1) / qint64(bands));
                // The items that can reach the band's rows, with slack for rounding and strokes;
                // the drawing culls the rest exactly as one painter would.
                const double slack = 4.0 / size.scale + 4.0;
                const double from = frame.top + top / size.scale - slack;
                const double to = frame.top + bottom / size.scale + slack;
                std::vector<const DiagramItem*> near;
                for (size_t i = 0; i < items.size(); ++i) {
                    if (reaches[i].bottom >= from && reaches[i].top <= to) {
                        near.push_back(items[i]);
                    }
                }
                QImage rows(bits + top * stride, size.width, bottom - top, stride,
                            QImage::Format_RGB32);
                rows.fill(Qt::white);
                QImage whole(bits, size.width, size.height, stride, QImage::Format_RGB32);
                QPainter painter(&whole);
                painter.setClipRect(QRect(0, top, size.width, bottom - top));
                painter.scale(size.scale, size.scale);
                painter.translate(-qreal(frame.left), -qreal(frame.top));
                QtDrawContext dc(painter, own, &measure);
                dc.SetTextMapping();
                for (const bool linesPass : {true, false}) {
                    DrawSelectedPart(dc, near, linesPass, stop, outlines, endSymbols);
                }
                DrawSelectionFrame(dc, frame);
            });
        return drawn && !Stopped(stop);
    });
}

}  // namespace

SelectionPicture MakeSelectionPicture(VorlanDoc& doc, const DrawResources& resources) {
    QImage measure = MeasureDevice();
    const Rect frame = MeasureFrame(doc, resources, measure, nullptr);
    SelectionPicture picture;
    picture.svg = SvgInRuns(SelectedBackToFront(doc), resources, frame, nullptr, 1);
    picture.image = ImageInFrame(doc, resources, measure, frame, nullptr);
    return picture;
}

QByteArray MakeSelectionSvg(VorlanDoc& doc, const DrawResources& resources,
                            const std::atomic<bool>* stop, int threads) {
    const std::vector<const DiagramItem*> items = SelectedBackToFront(doc);
    bool ok = false;
    const Rect frame = FrameInRuns(items, resources, stop, threads, nullptr, ok);
    return ok ? SvgInRuns(items, resources, frame, stop, threads) : QByteArray();
}

QImage MakeSelectionImage(VorlanDoc& doc, const DrawResources& resources,
                          const std::atomic<bool>* stop, int threads) {
    if (threads <= 1) {
        QImage measure = MeasureDevice();
        const Rect frame = MeasureFrame(doc, resources, measure, stop);
        return Stopped(stop) ? QImage() : ImageInFrame(doc, resources, measure, frame, stop);
    }
    const std::vector<const DiagramItem*> items = SelectedBackToFront(doc);
    std::vector<Rect> reaches;
    bool ok = false;
    const Rect frame = FrameInRuns(items, resources, stop, threads, &reaches, ok);
    return ok ? ImageInBands(items, reaches, resources, frame, stop, threads) : QImage();
}

int PictureThreads(size_t selected) {
    const size_t most = std::clamp(std::thread::hardware_concurrency(), 1U, kMaxPictureThreads);
    return int(std::clamp<size_t>(selected / kItemsPerPictureThread, 1, most));
}

QByteArray EncodeSelectionPng(const QImage& image) {
    const QImage pixels = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull()) {
        return QByteArray();
    }
    const auto width = size_t(pixels.width());
    const auto height = size_t(pixels.height());
    std::vector<uint8_t> rows;
    bool grey = true;
    try {
        rows.resize(width * height);
        grey = PngGreyRows(pixels, pixels.rect(), rows.data(), width);
        if (!grey) {
            rows.resize(3 * width * height);
            PngRgbRows(pixels, pixels.rect(), rows.data(), 3 * width);
        }
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
    // The export's encoder (zlib level 2, the Up filter): choosing a filter for every row, as
    // the toolkit's writer does, took most of the time a program asking at once had to wait.
    QByteArray png;
    PngEncoder encoder(png, pixels.width(), pixels.height(),
                       grey ? PngColour::Grey : PngColour::Rgb);
    const size_t stride = grey ? width : 3 * width;
    for (size_t y = 0; y < height; ++y) {
        if (!encoder.AddRow(rows.data() + y * stride)) {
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
