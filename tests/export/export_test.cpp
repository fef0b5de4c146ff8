// Headless export of pictures: SVG, PNG painted in bands and tiles within its memory budget,
// PDF, and the targets and coordinates refused.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include "export/export_diagram.h"
#include "export/export_formats.h"
#include "export_test_support.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"
#include "platform/draw_resources.h"
#include "platform/png_encoder.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace vorlan {
namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "export_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

TEST(Export, SvgHoldsTheNamesAsText) {
    App();
    Fixture f;
    QTemporaryDir dir;
    const std::string out = dir.filePath("d.svg").toStdString();
    const ExportResult r = ExportDiagram(f.doc, out, ExportOptions{});
    ASSERT_TRUE(r.ok) << r.error;
    QFile file(QString::fromStdString(out));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument svg;
    ASSERT_TRUE(svg.setContent(&file));
    const QString text = svg.documentElement().text();
    EXPECT_TRUE(text.contains("Customer"));
    EXPECT_TRUE(text.contains("Sales fact table"));
    EXPECT_TRUE(text.contains("CustomerKey (PK)"));
    EXPECT_TRUE(text.contains("CustomerKey (FK)"));
    EXPECT_TRUE(text.contains("Sales star"));
    EXPECT_FALSE(f.dim->selected);
}

TEST(Export, PngIsCroppedToTheExtentsWithAMargin) {
    App();
    Fixture f;
    f.dim->selected = true;  // the picture never shows a selection
    QTemporaryDir dir;
    const std::string out = dir.filePath("d.png").toStdString();
    ASSERT_TRUE(ExportDiagram(f.doc, out, ExportOptions{}).ok);
    QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    // Left-most item at x 20 and the margin of 5: the dimension's left frame is at pixel 5.
    const int frameY = f.dim->y + f.dim->headerHeight + 5 - (f.dim->y - 5);
    EXPECT_EQ(image.width(), f.fact->x + TableWidth + 5 - (f.dim->x - 5));
    EXPECT_EQ(QColor(image.pixel(5, frameY)).lightness(), 0);
    EXPECT_EQ(QColor(image.pixel(2, frameY)).lightness(), 255);
    // No selection dot at the table's top-left corner.
    EXPECT_EQ(QColor(image.pixel(4, 5)).lightness(), 255);

    const std::string big = dir.filePath("d2.png").toStdString();
    ExportOptions twice;
    twice.scale = 2.0;
    ASSERT_TRUE(ExportDiagram(f.doc, big, twice).ok);
    EXPECT_EQ(QImage(QString::fromStdString(big)).width(), image.width() * 2);
}

// Heights as the export's layout gives them.
void StoreHeights(VorlanDoc& doc, const DrawResources& resources) {
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(resources.rowPitch));
}

// The picture painted in one piece, as the banded and tiled export must come out.
QImage OnePiece(VorlanDoc& doc, const DrawResources& resources, const Rect& area, double scale,
                QSize size) {
    QImage whole(size, QImage::Format_RGB32);
    whole.fill(Qt::white);
    QPainter painter(&whole);
    painter.setWorldTransform(QTransform::fromScale(scale, scale));
    PaintForExport(painter, doc, resources, area);
    return whole;
}

// The first row where two pictures differ, or -1 when every pixel agrees.
int FirstDifferentRow(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size()) {
        return 0;
    }
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (qRgb(qRed(p[col]), qGreen(p[col]), qBlue(p[col])) !=
                qRgb(qRed(q[col]), qGreen(q[col]), qBlue(q[col]))) {
                return row;
            }
        }
    }
    return -1;
}

TEST(Export, PngPaintedInBandsMatchesOnePiece) {
    App();
    // A tall column of tables with relationships slanting across it: at any scale the edges
    // between bands of rows cut through frames, text and lines.
    VorlanDoc doc;
    DimensionTable* previous = nullptr;
    FactTable* previousFact = nullptr;
    for (int k = 0; k < 24; ++k) {
        auto d = std::make_unique<DimensionTable>();
        d->name = "Dimension " + std::to_string(k);
        d->x = 20 + (k % 3) * 7;
        d->y = 20 + k * 90;
        d->AddAttributeNamed("Key");
        d->AddAttributeNamed("Description of row " + std::to_string(k));
        d->primaryKey = d->FindAttribute("Key");
        DimensionTable* dim = doc.Add(std::move(d));
        auto f = std::make_unique<FactTable>();
        f->name = "Fact " + std::to_string(k);
        f->x = 330;
        f->y = 45 + k * 90;
        f->AddAttributeNamed("Amount");
        FactTable* fact = doc.Add(std::move(f));
        previousFact = fact;
        CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
        if (previous != nullptr) {
            CreateRelationship(doc, *previous, *fact, RelationshipKind::OneToMany);
        }
        previous = dim;
    }
    // A table taller than a band, whose frame every band in its reach cuts.
    auto tall = std::make_unique<DimensionTable>();
    tall->name = "Tall";
    tall->x = 640;
    tall->y = 40;
    for (int k = 0; k < 70; ++k) {
        tall->AddAttributeNamed("Attribute " + std::to_string(k));
    }
    tall->primaryKey = tall->FindAttribute("Attribute 0");
    CreateRelationship(doc, *doc.Add(std::move(tall)), *previousFact, RelationshipKind::ManyToMany);
    const DrawResources resources = CreateDrawResources();
    StoreHeights(doc, resources);
    const Rect area = ComputeExtents(doc);
    for (const double scale : {1.0, 1.5, 2.0, 0.7}) {
        const QImage banded = QImage::fromData(ExportPng(doc, resources, area, scale), "PNG");
        ASSERT_FALSE(banded.isNull()) << scale;
        EXPECT_EQ(banded.format(), QImage::Format_Grayscale8) << scale;
        const QImage whole = OnePiece(doc, resources, area, scale, banded.size());
        ASSERT_GT(whole.height(), 1500) << "the picture should span several bands";
        EXPECT_EQ(FirstDifferentRow(banded, whole), -1) << scale;
    }
}

// Squeezed into a small memory budget, the export paints tiles across as well as bands down,
// and every pixel still comes out as the one-piece painting's.
TEST(Export, PngPaintedInTilesMatchesOnePiece) {
    App();
    // A grid of tables with relationships slanting across it, and labels, wider than a tile.
    VorlanDoc doc;
    std::vector<DimensionTable*> dims;
    for (int k = 0; k < 96; ++k) {
        auto d = std::make_unique<DimensionTable>();
        d->name = "Dimension " + std::to_string(k);
        d->x = 20 + (k % 16) * 170;
        d->y = 20 + (k / 16) * 190;
        d->AddAttributeNamed("Key");
        d->AddAttributeNamed("Description " + std::to_string(k));
        d->primaryKey = d->FindAttribute("Key");
        dims.push_back(doc.Add(std::move(d)));
        if (k % 5 == 0) {
            auto l = std::make_unique<TextLabel>();
            l->text = "Note " + std::to_string(k) + " on the grid";
            l->x = dims.back()->x + 60;
            l->y = dims.back()->y + 90;
            doc.Add(std::move(l));
        }
    }
    for (int k = 0; k + 17 < 96; k += 2) {
        auto f = std::make_unique<FactTable>();
        f->name = "Fact " + std::to_string(k);
        f->x = dims[k + 17]->x - 40;
        f->y = dims[k + 17]->y + 100;
        f->AddAttributeNamed("Amount");
        FactTable* fact = doc.Add(std::move(f));
        CreateRelationship(doc, *dims[k], *fact, RelationshipKind::OneToMany);
    }
    const DrawResources resources = CreateDrawResources();
    StoreHeights(doc, resources);
    const Rect area = ComputeExtents(doc);
    constexpr size_t kSmallBudget = size_t{6} << 20;
    for (const double scale : {1.0, 0.7}) {
        const QImage tiled =
            QImage::fromData(ExportPng(doc, resources, area, scale, kSmallBudget), "PNG");
        ASSERT_FALSE(tiled.isNull()) << scale;
        // A band of rows is more than the canvas the budget holds: tiles across are needed.
        ASSERT_GT(int64_t{tiled.width()} * std::min(tiled.height() - 1, 512),
                  int64_t{kSmallBudget / 8})
            << scale;
        const QImage whole = OnePiece(doc, resources, area, scale, tiled.size());
        EXPECT_EQ(FirstDifferentRow(tiled, whole), -1) << scale;
    }
}

// The peak resident memory of one run of the editor's command line, in megabytes.
double PeakMegabytesOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    const std::string program = std::string(VORLAN_BINARY_DIR) + "/vorlan";
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Freed blocks go back at once under the address sanitizer too.
        setenv("ASAN_OPTIONS", "quarantine_size_mb=0:detect_leaks=0", 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[1];
    return double(usage.ru_maxrss) / 1024.0;
}

// Two labels far apart make a picture millions of pixels wide and a few rows high: its memory
// stays within the export's budget, beyond what a small picture costs.
TEST(Export, PngOfAnyProportionsStaysWithinTheMemoryBudget) {
    QTemporaryDir dir;
    VorlanDoc wide;
    for (const int32_t x : {0, 2000000}) {
        wide.Add(std::make_unique<TextLabel>())->x = x;
    }
    Fixture small;
    const std::string wideIn = dir.filePath("wide.pmo").toStdString();
    const std::string smallIn = dir.filePath("small.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(wide, wideIn).ok);
    ASSERT_TRUE(SaveDocumentFile(small.doc, smallIn).ok);
    const std::string wideOut = dir.filePath("wide.png").toStdString();
    const double smallPeak =
        PeakMegabytesOf({"--export", dir.filePath("small.png").toStdString(), smallIn});
    const double widePeak = PeakMegabytesOf({"--export", wideOut, wideIn});
    EXPECT_LT(widePeak - smallPeak, double(kPngMemoryBudget >> 20) + 32)
        << widePeak << " MB against " << smallPeak << " MB";
    // The picture is whole: its header gives the width of the two labels and their margins.
    QFile png(QString::fromStdString(wideOut));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray head = png.read(24);
    ASSERT_EQ(head.size(), 24);
    const auto* b = reinterpret_cast<const uint8_t*>(head.constData()) + 16;
    EXPECT_EQ(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3],
              uint32_t(2000000 + DefaultLabelWidth + 10));
}

// Samples that defeat compression, so that the data runs over several chunks.
std::vector<uint8_t> Noise(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

TEST(Export, PngEncoderRowsReadBackUnchanged) {
    struct Case {
        PngColour colour;
        int width;
        int height;
    };
    for (const Case c :
         {Case{PngColour::Grey, 1, 1}, Case{PngColour::Rgb, 1, 3}, Case{PngColour::Grey, 37, 5},
          Case{PngColour::Grey, 900, 700}, Case{PngColour::Rgb, 640, 480}}) {
        const int channels = c.colour == PngColour::Rgb ? 3 : 1;
        const size_t rowBytes = size_t(c.width) * channels;
        const std::vector<uint8_t> samples = Noise(rowBytes * c.height, c.width * 31 + c.height);
        QByteArray png;
        PngEncoder encoder(png, c.width, c.height, c.colour);
        for (int y = 0; y < c.height; ++y) {
            ASSERT_TRUE(encoder.AddRow(samples.data() + y * rowBytes));
        }
        ASSERT_TRUE(encoder.Finish());
        const QImage image = QImage::fromData(png, "PNG");
        ASSERT_EQ(image.size(), QSize(c.width, c.height)) << c.width;
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* s = samples.data() + y * rowBytes + x * channels;
                const QRgb want =
                    c.colour == PngColour::Rgb ? qRgb(s[0], s[1], s[2]) : qRgb(s[0], s[0], s[0]);
                wrong += (image.pixel(x, y) & 0xffffff) != (want & 0xffffff);
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
    }
}

TEST(Export, PngEncoderRefusesAWrongNumberOfRows) {
    const std::vector<uint8_t> row(4, 0);
    QByteArray shortPng;
    PngEncoder shortOne(shortPng, 4, 2, PngColour::Grey);
    ASSERT_TRUE(shortOne.AddRow(row.data()));
    EXPECT_FALSE(shortOne.Finish());
    QByteArray longPng;
    PngEncoder longOne(longPng, 4, 1, PngColour::Grey);
    ASSERT_TRUE(longOne.AddRow(row.data()));
    EXPECT_FALSE(longOne.AddRow(row.data()));
    EXPECT_FALSE(longOne.Finish());
}

TEST(Export, PdfHasOnePage) {
    App();
    Fixture f;
    QTemporaryDir dir;
    for (bool fit : {false, true}) {
        const std::string out = dir.filePath(fit ? "fit.pdf" : "d.pdf").toStdString();
        ExportOptions options;
        options.fit = fit;
        ASSERT_TRUE(ExportDiagram(f.doc, out, options).ok);
        QFile file(QString::fromStdString(out));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 1) << fit;
    }
}

TEST(Export, RefusesUnknownFormatsAndUnwritableTargets) {
    App();
    Fixture f;
    EXPECT_FALSE(ExportDiagram(f.doc, "/tmp/x.bmp", ExportOptions{}).ok);
    const ExportResult r = ExportDiagram(f.doc, "/nonexistent-dir/x.svg", ExportOptions{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/nonexistent-dir/x.svg"), std::string::npos);
}

// Coordinates come from files unchecked: a label at the very left of the range must still be
// exported, and one spanning more than 32 bits refused rather than wrapped.
TEST(Export, HandlesItemsAtTheEndsOfTheCoordinateRange) {
    App();
    QTemporaryDir dir;
    VorlanDoc edge;
    auto l = std::make_unique<TextLabel>();
    l->text = "edge";
    l->x = INT32_MIN;
    l->y = INT32_MIN;
    l->width = 100;
    l->height = 20;
    edge.Add(std::move(l));
    // The extents reach from the label to the fixed start box near the origin: too large for a
    // PNG and for a PDF page at 100 units per inch, but SVG and a fitted PDF take it.
    ExportOptions fitted;
    fitted.fit = true;
    for (const auto& [name, options] :
         {std::pair{"edge.svg", ExportOptions{}}, std::pair{"edge.pdf", fitted}}) {
        const ExportResult r = ExportDiagram(edge, dir.filePath(name).toStdString(), options);
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
    }
    EXPECT_FALSE(ExportDiagram(edge, dir.filePath("edge.pdf").toStdString(), ExportOptions{}).ok);
    VorlanDoc wide;
    auto a = std::make_unique<TextLabel>();
    a->x = INT32_MIN;
    a->y = 0;
    a->width = 100;
    a->height = 20;
    wide.Add(std::move(a));
    auto b = std::make_unique<TextLabel>();
    b->x = INT32_MAX - 200;
    b->y = 0;
    b->width = 100;
    b->height = 20;
    wide.Add(std::move(b));
    for (const char* name : {"wide.svg", "wide.png", "wide.pdf"}) {
        const ExportResult r =
            ExportDiagram(wide, dir.filePath(name).toStdString(), ExportOptions{});
        EXPECT_FALSE(r.ok) << name;
        EXPECT_FALSE(r.error.empty()) << name;
    }
}

}  // namespace
}  // namespace vorlan
