// The hand-written SVG: markup escaping, clipping, wrapping, and that it renders like the PNG.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/export_diagram.h"
#include "export/export_formats.h"
#include "model/column_type.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/draw_resources.h"
#include "platform/text_codec.h"
#include "render/view_painting.h"

#if defined(__SANITIZE_ADDRESS__)
// Font fallback for characters such as U+FFFD makes fontconfig keep patterns it never frees;
// that is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace vorlan {
namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "svg_export_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

DimensionTable* AddDimension(VorlanDoc& doc, const std::string& name, int32_t x, int32_t y) {
    auto d = std::make_unique<DimensionTable>();
    d->name = name;
    d->x = x;
    d->y = y;
    d->AddAttributeNamed("Key");
    d->primaryKey = d->FindAttribute("Key");
    return doc.Add(std::move(d));
}

TextLabel* AddLabel(VorlanDoc& doc, const std::string& text, int32_t width, int32_t height) {
    auto l = std::make_unique<TextLabel>();
    l->text = text;
    l->x = 10;
    l->y = 10;
    l->width = width;
    l->height = height;
    return doc.Add(std::move(l));
}

// Exports to `file` in `dir` and returns the bytes written.
QByteArray Export(VorlanDoc& doc, const QTemporaryDir& dir, const QString& file) {
    const std::string path = dir.filePath(file).toStdString();
    const ExportResult r = ExportDiagram(doc, path, ExportOptions{});
    EXPECT_TRUE(r.ok) << r.error;
    QFile in(QString::fromStdString(path));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

std::vector<QDomElement> ElementsNamed(const QDomDocument& svg, const QString& tag) {
    std::vector<QDomElement> found;
    const QDomNodeList nodes = svg.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i) {
        found.push_back(nodes.at(i).toElement());
    }
    return found;
}

TEST(SvgExport, EscapesMarkupAndLocalBytes) {
    App();
    struct Case {
        std::string name;
        QString shown;
    };
    const Case cases[] = {
        {"Fish & Chips", QStringLiteral("Fish & Chips")},
        {"<b>\"quoted\"</b>", QStringLiteral("<b>\"quoted\"</b>")},
        {"caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
        // Bytes that are not UTF-8 (a file from Windows) read as Windows-1252.
        {"caf\xe9 bar", QString::fromUtf8("caf\xc3\xa9 bar")},
        {"5 \x80 \x93net\x94", QString::fromUtf8("5 \xe2\x82\xac \xe2\x80\x9cnet\xe2\x80\x9d")},
        // Control characters have no place in XML 1.0 and are left out.
        {"bell\x07one", QStringLiteral("bellone")},
    };
    VorlanDoc doc;
    int32_t x = 0;
    for (const Case& c : cases) {
        AddDimension(doc, c.name, x, 0);
        x += 150;
    }
    QTemporaryDir dir;
    const QByteArray bytes = Export(doc, dir, "names.svg");
    EXPECT_TRUE(bytes.contains("Fish &amp; Chips"));
    EXPECT_TRUE(bytes.contains("&lt;b&gt;"));
    QDomDocument svg;
    QString error;
    int line = 0;
    ASSERT_TRUE(svg.setContent(bytes, &error, &line)) << error.toStdString() << " line " << line;
    QStringList texts;
    for (const QDomElement& text : ElementsNamed(svg, "text")) {
        texts << text.text();
    }
    for (const Case& c : cases) {
        EXPECT_TRUE(texts.contains(c.shown)) << c.name << " in " << texts.join('|').toStdString();
    }
}

TEST(SvgExport, ClipsOverlongNamesToTheirHeader) {
    App();
    VorlanDoc doc;
    const std::string longName = "A_dimension_name_far_too_long_for_the_header_of_its_table";
    DimensionTable* first = AddDimension(doc, longName, 0, 0);
    AddDimension(doc, longName + "_2", 200, 0);
    AddDimension(doc, "Short", 400, 0);
    QTemporaryDir dir;
    QDomDocument svg;
    ASSERT_TRUE(svg.setContent(Export(doc, dir, "clip.svg")));

    const std::vector<QDomElement> clips = ElementsNamed(svg, "clipPath");
    // Both long headers share the clip of the header size.
    ASSERT_EQ(clips.size(), 1u);
    const QDomElement clipRect = clips[0].firstChildElement("rect");
    EXPECT_EQ(clipRect.attribute("width").toInt(), TableWidth);
    EXPECT_EQ(clipRect.attribute("height").toInt(), first->headerHeight);
    const QString reference = "url(#" + clips[0].attribute("id") + ")";
    int clipped = 0;
    for (const QDomElement& text : ElementsNamed(svg, "text")) {
        const bool isLong = text.text().startsWith(QString::fromStdString(longName));
        EXPECT_EQ(text.attribute("clip-path"), isLong ? reference : QString())
            << text.text().toStdString();
        clipped += isLong ? 1 : 0;
    }
    EXPECT_EQ(clipped, 2);
}

// A document showing its column types exports them as it shows them: "Name : type" rows in a
// frame wide enough for them with the fonts the picture is drawn in.
TEST(SvgExport, FollowsTheDocumentShowingColumnTypes) {
    App();
    VorlanDoc doc;
    DimensionTable* d = AddDimension(doc, "Orders", 0, 0);
    d->primaryKey->type = *ParseColumnType("timestamp with time zone").type;
    QTemporaryDir dir;
    const QString row = QStringLiteral("Key : timestamp with time zone (PK)");
    auto texts = [&](const QDomDocument& svg) {
        QStringList out;
        for (const QDomElement& text : ElementsNamed(svg, "text")) {
            out << text.text();
        }
        return out;
    };
    QDomDocument plain;
    ASSERT_TRUE(plain.setContent(Export(doc, dir, "plain.svg")));
    EXPECT_TRUE(texts(plain).contains(QStringLiteral("Key (PK)")));

    doc.SetShowColumnTypes(true);
    QDomDocument typed;
    ASSERT_TRUE(typed.setContent(Export(doc, dir, "typed.svg")));
    EXPECT_TRUE(texts(typed).contains(row)) << texts(typed).join('|').toStdString();
    const QFontMetrics bold(CreateDrawResources().BoldFont);
    EXPECT_LE(bold.horizontalAdvance(row) + 2 * TextMargin, d->width);
    bool frame = false;
    for (const QDomElement& rect : ElementsNamed(typed, "rect")) {
        frame = frame || rect.attribute("width").toInt() == d->width;
    }
    EXPECT_TRUE(frame) << "a frame " << d->width << " wide";
}

TEST(SvgExport, WrapsLabelsAsQtDoes) {
    App();
    struct Case {
        std::string text;
        int32_t width;
        QStringList lines;  // empty: several lines, each fitting, words in order
        bool clipped;
    };
    const Case cases[] = {
        {"alpha beta gamma delta epsilon zeta eta theta", 90, {}, false},
        {"first\r\nsecond", 200, {"first", "second"}, false},
        // Qt's word wrap leaves a word longer than the line whole; the rectangle cuts it.
        {"Supercalifragilisticexpialidocious", 60, {"Supercalifragilisticexpialidocious"}, true},
    };
    const DrawResources resources = CreateDrawResources();
    const QFontMetrics metrics(resources.NormalFont, &ExportMeasureDevice());
    for (const Case& c : cases) {
        VorlanDoc doc;
        TextLabel* label = AddLabel(doc, c.text, c.width, 400);
        QTemporaryDir dir;
        QDomDocument svg;
        ASSERT_TRUE(svg.setContent(Export(doc, dir, "label.svg")));
        const int textWidth = label->width - 2 * LabelTextMargin;
        QStringList lines;
        int previousY = -1;
        for (const QDomElement& text : ElementsNamed(svg, "text")) {
            const int y = text.attribute("y").toInt();
            if (previousY >= 0) {
                EXPECT_GE(y - previousY, metrics.height()) << c.text;
            }
            previousY = y;
            if (!c.clipped) {
                EXPECT_LE(metrics.horizontalAdvance(text.text()), textWidth)
                    << text.text().toStdString();
            }
            lines << text.text();
        }
        if (c.lines.isEmpty()) {
            EXPECT_GE(lines.size(), 3) << c.text;
            EXPECT_EQ(lines.join(' ').toStdString(), c.text);
        } else {
            EXPECT_EQ(lines, c.lines) << c.text;
        }
        const std::vector<QDomElement> clips = ElementsNamed(svg, "clipPath");
        ASSERT_EQ(clips.size(), c.clipped ? 1u : 0u) << c.text;
        if (c.clipped) {
            EXPECT_EQ(clips[0].firstChildElement("rect").attribute("width").toInt(), textWidth);
        }
    }
}

// Renders the SVG with rsvg-convert, the usual tool for turning these files into pixels.
QImage RenderWithRsvg(const QTemporaryDir& dir, const QString& svgFile) {
    const QString png = dir.filePath("rsvg.png");
    const std::string command = "rsvg-convert -o '" + png.toStdString() + "' '" +
                                dir.filePath(svgFile).toStdString() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return QImage();
    }
    return QImage(png);
}

QImage RenderWithQt(const QTemporaryDir& dir, const QString& svgFile, QSize size) {
    QSvgRenderer renderer(dir.filePath(svgFile));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    return image;
}

bool Dark(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y)).lightness() < 128;
}

TEST(SvgExport, RendersTheFramesWhereThePngHasThem) {
    App();
    VorlanDoc doc;
    DimensionTable* dim = AddDimension(doc, "Customer", 20, 30);
    auto f = std::make_unique<FactTable>();
    f->name = "Sales";
    f->x = 300;
    f->y = 30;
    f->AddAttributeNamed("Amount");
    FactTable* fact = doc.Add(std::move(f));
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    QTemporaryDir dir;
    Export(doc, dir, "d.svg");
    const QImage png(QImage::fromData(Export(doc, dir, "d.png")));
    ASSERT_FALSE(png.isNull());
    const Rect area = ComputeExtents(doc);

    struct Renderer {
        const char* name;
        std::function<QImage()> render;
    };
    const Renderer renderers[] = {
        {"rsvg-convert", [&] { return RenderWithRsvg(dir, "d.svg"); }},
        {"QSvgRenderer", [&] { return RenderWithQt(dir, "d.svg", png.size()); }},
    };
    int used = 0;
    for (const Renderer& r : renderers) {
        const QImage svg = r.render();
        if (svg.isNull()) {
            continue;  // the tool is not installed
        }
        ++used;
        ASSERT_EQ(svg.size(), png.size()) << r.name;
        for (const Table* table :
             {static_cast<const Table*>(dim), static_cast<const Table*>(fact)}) {
            // The body's frame, around and one pixel outside of it, agrees pixel for pixel.
            const int left = table->x - area.left;
            const int right = left + TableWidth;
            const int top = table->y + table->headerHeight - area.top;
            const int bottom = table->y + table->height - area.top;
            int darkOnFrame = 0;
            for (int x = left - 2; x < right + 2; ++x) {
                for (const int y :
                     {top - 2, top - 1, top, top + 1, bottom - 2, bottom - 1, bottom, bottom + 1}) {
                    EXPECT_EQ(Dark(svg, x, y), Dark(png, x, y)) << r.name << " " << x << "," << y;
                    darkOnFrame += Dark(png, x, y) ? 1 : 0;
                }
            }
            for (int y = top; y < bottom; ++y) {
                for (const int x :
                     {left - 2, left - 1, left, left + 1, right - 2, right - 1, right, right + 1}) {
                    EXPECT_EQ(Dark(svg, x, y), Dark(png, x, y)) << r.name << " " << x << "," << y;
                }
            }
            EXPECT_GE(darkOnFrame, 2 * TableWidth - 4) << r.name;
        }
    }
    EXPECT_GE(used, 1);
}

}  // namespace
}  // namespace vorlan
