// Headless export and dump: the pictures and the JSON, and the command line's error lines.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "export/dump_json.h"
#include "export/export_diagram.h"
#include "export/export_formats.h"
#include "export/png_encoder.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"
#include "platform/draw_resources.h"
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

// A dimension with a key joined to a fact, and a label: every kind once.
struct Fixture {
    VorlanDoc doc;
    DimensionTable* dim;
    FactTable* fact;
    Relationship* rel;
    TextLabel* label;

    Fixture() {
        auto d = std::make_unique<DimensionTable>();
        d->name = "Customer";
        d->x = 20;
        d->y = 30;
        d->AddAttributeNamed("CustomerKey");
        d->AddAttributeNamed("Name");
        d->primaryKey = d->FindAttribute("CustomerKey");
        // Heights as a first painting stores them, so that the ends sit on the bodies.
        d->headerHeight = 18;
        d->height = 18 + 2 * 12 + 6;
        dim = doc.Add(std::move(d));
        auto f = std::make_unique<FactTable>();
        f->name = "Sales";
        f->x = 300;
        f->y = 30;
        f->AddAttributeNamed("Amount");
        f->headerHeight = 18;
        f->height = 18 + 2 * 12 + 6;
        fact = doc.Add(std::move(f));
        rel = CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
        auto l = std::make_unique<TextLabel>();
        l->text = "Sales star";
        l->x = 20;
        l->y = 200;
        label = doc.Add(std::move(l));
    }
};

// `environment` goes in front of the command, for instance "env -u DISPLAY".
std::string RunVorlan(const std::string& args, int& status, const std::string& environment = "") {
    const std::string command =
        environment + " " + std::string(VORLAN_BINARY_DIR) + "/vorlan " + args + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        out.append(buf.data(), n);
    }
    status = pclose(pipe);
    return out;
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

TEST(Dump, ListsEveryKindInDocumentOrder) {
    Fixture f;
    const std::string json = DumpDocumentJson(f.doc);
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    ASSERT_TRUE(parsed.isObject()) << json;
    const QJsonArray items = parsed.object()["items"].toArray();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]["kind"].toString(), "relationship");  // relationships sit in front
    EXPECT_EQ(items[0]["from"]["table"].toInt(), f.dim->id);
    EXPECT_EQ(items[0]["to"]["side"].toString(), "left");
    EXPECT_EQ(items[0]["cardinality"].toString(), "1:M");
    EXPECT_EQ(items[1]["primaryKey"].toString(), "CustomerKey");
    EXPECT_EQ(items[2]["inheritedKeys"][0].toString(), "CustomerKey");
    EXPECT_EQ(items[3]["text"].toString(), "Sales star");
}

TEST(Dump, ShowsColumnDetailsOnlyForTablesThatHaveThem) {
    Fixture f;
    f.dim->attributes[1]->type = *ParseColumnType("varchar(40)").type;
    f.dim->attributes[1]->notNull = true;
    f.dim->attributes[1]->description = "full \"name\"";
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray::fromStdString(DumpDocumentJson(f.doc)));
    const QJsonArray details = parsed.object()["items"][1]["attributeDetails"].toArray();
    ASSERT_EQ(details.size(), 2);  // one per attribute, in their order
    EXPECT_TRUE(details[0]["type"].isNull());
    EXPECT_FALSE(details[0]["notNull"].toBool());
    EXPECT_EQ(details[1]["type"].toString(), "varchar(40)");
    EXPECT_TRUE(details[1]["notNull"].toBool());
    EXPECT_EQ(details[1]["description"].toString(), "full \"name\"");
    EXPECT_FALSE(parsed.object()["items"][2].toObject().contains("attributeDetails"));
}

TEST(Dump, ShowsATablesDescriptionOnlyWhereThereIsOne) {
    Fixture f;
    f.dim->description = "who \"buys\"";
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray::fromStdString(DumpDocumentJson(f.doc)));
    EXPECT_EQ(parsed.object()["items"][1]["description"].toString(), "who \"buys\"");
    EXPECT_FALSE(parsed.object()["items"][2].toObject().contains("description"));
}

TEST(Dump, KeepsBytesThatAreNotUtf8) {
    EXPECT_EQ(JsonBytes("plain \"q\"\n"), "\"plain \\\"q\\\"\\n\"");
    EXPECT_EQ(JsonBytes("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    // Not UTF-8: every byte, and beside them the text shown for them, read as Windows-1252.
    EXPECT_EQ(JsonBytes("caf\xe9"), "{\"hex\": \"636166e9\", \"text\": \"caf\xc3\xa9\"}");
    EXPECT_EQ(JsonBytes("\xc0\xaf"),
              "{\"hex\": \"c0af\", \"text\": \"\xc3\x80\xc2\xaf\"}");  // overlong
    EXPECT_EQ(JsonBytes("\xe2\x82"),
              "{\"hex\": \"e282\", \"text\": \"\xc3\xa2\xe2\x80\x9a\"}");  // cut off
    EXPECT_EQ(JsonBytes("\xed\xa0\x80"),
              "{\"hex\": \"eda080\", \"text\": \"\xc3\xad\xc2\xa0\xe2\x82\xac\"}");  // a surrogate
}

// Without a display to reach, the editor says so and ends with 1; the toolkit alone would abort.
TEST(CommandLine, AnUnreachableDisplayIsReportedInsteadOfAnAbort) {
    for (const std::string display : {"DISPLAY=:4242", "-u DISPLAY"}) {
        int status = 0;
        const std::string said =
            RunVorlan("", status, "env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE " + display);
        ASSERT_TRUE(WIFEXITED(status)) << display;
        EXPECT_EQ(WEXITSTATUS(status), 1) << display << " -> " << said;
        EXPECT_NE(said.find("cannot connect to the X display"), std::string::npos) << said;
    }
}

TEST(CommandLine, ReportsEachErrorOnOneLine) {
    QTemporaryDir dir;
    const QString notDiagram = dir.filePath("other.pmo");
    {
        QFile file(notDiagram);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello\n");
    }
    const QString cut = dir.filePath("cut.pmo");
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Vorlan Document v1.00\n\x03\x00\x00\x00\x06\x00", 28);
    }
    Fixture f;
    const std::string good = dir.filePath("good.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(f.doc, good).ok);
    VorlanDoc wide;  // 300 inches across
    wide.Add(std::make_unique<TextLabel>())->x = 0;
    wide.Add(std::make_unique<TextLabel>())->x = 30000;
    const std::string wideIn = dir.filePath("wide.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(wide, wideIn).ok);
    VorlanDoc tooWide;  // a row of the picture alone would not fit the export's memory
    for (const int32_t x : {0, 6000000}) {
        TextLabel* label = tooWide.Add(std::make_unique<TextLabel>());
        label->x = x;
        label->height = 10;
    }
    const std::string tooWideIn = dir.filePath("too-wide.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(tooWide, tooWideIn).ok);
    const std::string out = dir.path().toStdString();

    // The work failing ends with 1 and one line; a command line that makes no sense with 2,
    // its reason on the first line (the usage may follow).
    struct Case {
        std::string args;
        std::string expected;
        int exitCode;
    };
    const Case cases[] = {
        {"--dump /nonexistent.pmo", "/nonexistent.pmo", 1},
        {"--dump " + notDiagram.toStdString(), "not a diagram file", 1},
        {"--dump " + cut.toStdString(), "cut.pmo", 1},
        {"--export /nonexistent-dir/x.svg " + good, "Cannot save the file", 1},
        {"--export " + out + "/x.pdf " + wideIn, "too large for one PDF page", 1},
        {"--export " + out + "/x.png " + tooWideIn, "too large for PNG", 1},
        {"--export " + dir.filePath("x.gif").toStdString() + " " + good, "unknown output format",
         2},
        {"--export x.svg", "--export needs", 2},
        {"--export " + out + "/x.png " + good + " --fit", "--fit applies to PDF", 2},
        {"--export " + out + "/x.svg --scale 2 " + good, "--scale applies to PNG", 2},
        {"--export " + out + "/x.png --scale 0 " + good, "the scale must lie above 0", 2},
        {"--dump " + good + " --bogus", "Unknown option 'bogus'", 2},
        {"--dump " + good + " " + good, "--dump needs exactly one", 2},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string said = RunVorlan(c.args, status);
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args << " -> " << said;
        const std::string first = said.substr(0, said.find('\n'));
        EXPECT_NE(first.find(c.expected), std::string::npos) << c.args << " -> " << said;
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    }
    int status = 1;
    EXPECT_EQ(RunVorlan("--version", status), "Vorlan 1.0.0\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RunVorlan(good + " -v", status), "Vorlan 1.0.0\n");
    EXPECT_EQ(status, 0);
    const std::string json = RunVorlan("--dump " + good, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(json.find("\"Customer\""), std::string::npos);
    const std::string svg = dir.filePath("good.svg").toStdString();
    RunVorlan("--export " + svg + " " + good, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(svg)));
    const std::string help = RunVorlan(good + " --help", status);
    EXPECT_EQ(status, 0);
    for (const char* command :
         {"--export", "--dump", "--print ", "--print-to ", "--print-to-pdf"}) {
        EXPECT_NE(help.find(command), std::string::npos) << command;
    }
}

TEST(CommandLine, CheckAndSqlExport) {
    QTemporaryDir dir;
    Fixture f;
    const std::string good = dir.filePath("good.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(f.doc, good).ok);
    f.fact->AddAttributeNamed("amount");  // "Amount" twice, as engines that ignore case see it
    f.fact->AddAttributeNamed("x");
    const std::string bad = dir.filePath("bad.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(f.doc, bad).ok);
    const std::string out = dir.filePath("out.sql").toStdString();

    int status = 0;
    std::string said = RunVorlan("--check " + good, status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("warning: "), std::string::npos);
    said = RunVorlan("--check " + bad + " --json", status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(said)).object();
    EXPECT_EQ(json["errors"].toInt(), 1) << said;
    EXPECT_EQ(json["findings"][0]["code"].toString(), "duplicate-attribute");
    EXPECT_EQ(json["findings"][0]["item"].toInt(), f.fact->id);
    said = RunVorlan("--check /nonexistent.pmo", status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;

    // Refused with the first error, and no file left behind.
    said = RunVorlan("--export " + out + " " + bad + " --dialect sqlite", status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("\"amount\" is there twice"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    said = RunVorlan("--export " + out + " " + good + " --dialect oracle", status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(said.find("unknown dialect"), std::string::npos) << said;
    said = RunVorlan(
        "--export " + dir.filePath("x.svg").toStdString() + " " + good + " --dialect sqlite",
        status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;

    said = RunVorlan("--export " + out + " " + good, status);  // postgresql by default
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    QFile sql(QString::fromStdString(out));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    const QByteArray ddl = sql.readAll();
    EXPECT_TRUE(ddl.startsWith("-- Written by Vorlan for postgresql."));
    EXPECT_TRUE(ddl.contains("REFERENCES \"Customer\" (\"CustomerKey\")"));
}

TEST(CommandLine, PrintingToPdfNeedsNoDisplayAndNeverWaitsForAnAnswer) {
    QTemporaryDir dir;
    // No display, no chosen platform, and settings of its own (fit to page off); a message
    // box would hold the program until the time limit ends it with 124.
    const std::string environment =
        "HOME=" + dir.path().toStdString() +
        " XDG_CONFIG_HOME=" + dir.filePath("config").toStdString() +
        " timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    Fixture f;
    const std::string good = dir.filePath("good.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(f.doc, good).ok);
    VorlanDoc empty;
    const std::string nothing = dir.filePath("empty.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(empty, nothing).ok);
    VorlanDoc far;
    for (const int32_t at : {INT32_MIN, INT32_MAX - 200}) {
        far.Add(std::make_unique<TextLabel>())->x = at;
    }
    const std::string farOut = dir.filePath("far.pmo").toStdString();
    ASSERT_TRUE(SaveDocumentFile(far, farOut).ok);
    const std::string cut = dir.filePath("cut.pmo").toStdString();
    {
        QFile file(QString::fromStdString(cut));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Vorlan Document v1.00\n\x03\x00\x00\x00\x06\x00", 28);
    }

    const std::string foreign = dir.filePath("notes.pmo").toStdString();
    {
        QFile file(QString::fromStdString(foreign));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("shopping list\n");
    }

    struct Case {
        std::string input;
        int exitCode;
        bool pdfWritten;
        std::string expected;  // on standard error
    };
    const Case cases[] = {
        {good, 0, true, ""},
        // An empty diagram without fit to page prints nothing: the script is told.
        {nothing, 1, false, "no PDF was written"},
        {foreign, 1, false, "not a Vorlan document"},
        {farOut, 1, false, "too far"},
        {cut, 1, false, "cut.pmo"},
    };
    for (const Case& c : cases) {
        const QString pdf = dir.filePath("out.pdf");
        QFile::remove(pdf);
        int status = 0;
        const std::string out =
            RunVorlan("--print-to-pdf " + pdf.toStdString() + " " + c.input, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << c.input << " -> " << out;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.input << " -> " << out;
        EXPECT_EQ(QFile::exists(pdf), c.pdfWritten) << c.input;
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.input << " -> " << out;
    }
    // A PDF that cannot be written is named with the reason; a file already there is kept.
    for (const QString& pdf : {dir.filePath("no such folder/out.pdf"), dir.filePath("kept.pdf")}) {
        const bool existing = pdf.endsWith(QLatin1String("kept.pdf"));
        if (existing) {
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
            file.close();
            ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
        }
        int status = 0;
        const std::string out =
            RunVorlan("--print-to-pdf '" + pdf.toStdString() + "' " + good, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        if (existing && WEXITSTATUS(status) == 0) {
            continue;  // root writes through the permissions
        }
        EXPECT_EQ(WEXITSTATUS(status), 1) << out;
        EXPECT_NE(out.find("Cannot write the PDF file " + pdf.toStdString()), std::string::npos)
            << out;
        EXPECT_EQ(out.find("QPainter"), std::string::npos) << out;
        if (existing) {
            QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile file(pdf);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("old"));
        }
    }
    // Something other than a file in place of the output (a pipe here; a device likewise)
    // would hold the program or swallow the bytes: refused, and left as it is.
    for (const std::string& verb : {std::string("--print-to-pdf"), std::string("--export")}) {
        const std::string pipe =
            dir.filePath(verb == "--export" ? "pipe.svg" : "pipe.pdf").toStdString();
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const std::string args = verb + " " + pipe + " " + good;
        int status = 0;
        const std::string out = RunVorlan(args, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << args << " -> " << out;
        EXPECT_NE(WEXITSTATUS(status), 0) << args << " -> " << out;
        EXPECT_NE(out.find("it is not a plain file"), std::string::npos) << args << " -> " << out;
        EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    }
    // A command line that makes no sense is answered with the usage, display or not.
    for (const std::string& args :
         std::vector<std::string>{"--bogus", "--print", "--print " + good + " " + cut}) {
        int status = 0;
        const std::string out = RunVorlan(args, status, environment);
        ASSERT_TRUE(WIFEXITED(status)) << args << " -> " << out;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args << " -> " << out;
        EXPECT_NE(out.find("Usage: vorlan"), std::string::npos) << args << " -> " << out;
    }
}

// An imported schema arrives laid out as a star: the fact between its dimensions, the
// snowflake outside the dimension it hangs on, no table on another.
TEST(Export, ImportLaysTheSchemaOutAsAStar) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string script = dir.filePath("retail.sql").toStdString();
    const std::string out = dir.filePath("retail.pmo").toStdString();
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "CREATE TABLE category (id integer PRIMARY KEY, name text);\n"
        "CREATE TABLE product (id integer PRIMARY KEY, name text,\n"
        "  category_id integer REFERENCES category (id));\n"
        "CREATE TABLE store (id integer PRIMARY KEY, city text);\n"
        "CREATE TABLE day (id integer PRIMARY KEY, month integer, year integer);\n"
        "CREATE TABLE customer (id integer PRIMARY KEY, name text);\n"
        "CREATE TABLE sales (amount numeric,\n"
        "  product_id integer REFERENCES product (id), store_id integer REFERENCES store (id),\n"
        "  day_id integer REFERENCES day (id), customer_id integer REFERENCES customer (id));\n",
        f);
    std::fclose(f);
    int status = 0;
    const std::string said = RunVorlan("--import " + script + " " + out, status);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    if (said.find("cannot read SQL scripts") != std::string::npos && std::getenv("CI") == nullptr) {
        GTEST_SKIP() << "this build reads no SQL scripts";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0) << said;
    VorlanDoc doc;
    ASSERT_EQ(LoadDocumentFile(out, doc).status, LoadStatus::Ok);
    auto table = [&](const std::string& name) -> const Table* {
        for (DiagramItem* item : doc.GetTables()) {
            if (static_cast<Table*>(item)->name == name) {
                return static_cast<Table*>(item);
            }
        }
        return nullptr;
    };
    const Table* sales = table("sales");
    ASSERT_NE(sales, nullptr);
    ASSERT_EQ(sales->TypeCode(), kFactCode);
    int left = 0;
    int right = 0;
    for (const char* name : {"product", "store", "day", "customer"}) {
        const Table* d = table(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_NE(d->x, sales->x) << name;
        (d->x < sales->x ? left : right) += 1;
    }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
    const Table* product = table("product");
    const Table* category = table("category");
    ASSERT_NE(category, nullptr);
    EXPECT_GT(std::abs(category->x - sales->x), std::abs(product->x - sales->x));
    EXPECT_EQ(category->x < sales->x, product->x < sales->x);
    const ItemList tables = doc.GetTables();
    for (size_t i = 0; i < tables.size(); ++i) {
        for (size_t j = i + 1; j < tables.size(); ++j) {
            const auto* a = static_cast<Table*>(tables[i]);
            const auto* b = static_cast<Table*>(tables[j]);
            EXPECT_FALSE(a->x < b->x + TableWidth && b->x < a->x + TableWidth &&
                         a->y < b->y + b->height && b->y < a->y + a->height)
                << a->name << " on " << b->name;
        }
    }
}

}  // namespace
}  // namespace vorlan
