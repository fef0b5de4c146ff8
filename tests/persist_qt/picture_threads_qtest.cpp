// The clipboard picture of a large selection drawn on several threads: the bitmap in bands and
// the SVG in runs of items must show exactly what one thread draws, and still stop at once.
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "model/column_type.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/qt/selection_picture.h"
#include "picture_fixture.h"
#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "platform/svg_draw_context.h"
#include "render/view_painting.h"

using namespace vorlan;

namespace {

// Groups on a grid `spacing` units apart, each with what a picture draws: texts in two fonts
// with column types, an inherited key row, both kinds of relationship ending on every side,
// a wrapped label, a label with a tab, a title too long for its box (clipped), and an item
// left out of the selection whose relationship is therefore not drawn.
void AddMixedGroups(VorlanDoc& doc, int columns, int rows, int32_t spacing) {
    doc.SetShowColumnTypes(true);
    for (int k = 0; k < columns * rows; ++k) {
        const int32_t x = (k % columns) * spacing;
        const int32_t y = (k / columns) * spacing;
        auto dim = std::make_unique<DimensionTable>();
        dim->x = x;
        dim->y = y;
        dim->headerHeight = 18;
        dim->height = 18 + 3 * 12 + 4;
        dim->name = "Customer";
        dim->AddAttributeNamed("key");
        dim->AddAttributeNamed("name");
        dim->primaryKey = dim->FindAttribute("key");
        dim->attributes[0]->type = *ParseColumnType("integer").type;
        auto other = std::make_unique<DimensionTable>();
        other->x = x + 170;
        other->y = y;
        other->name = "A title far too long to fit into the header of its table";
        other->AddAttributeNamed("code");
        other->primaryKey = other->FindAttribute("code");
        auto fact = std::make_unique<FactTable>();
        fact->x = x + 60;
        fact->y = y + 110;
        fact->AddAttributeNamed("amount");
        fact->AddAttributeNamed("quantity");
        auto hidden = std::make_unique<DimensionTable>();
        hidden->x = x + 200;
        hidden->y = y + 150;
        hidden->AddAttributeNamed("id");
        hidden->primaryKey = hidden->FindAttribute("id");
        DimensionTable* d = doc.Add(std::move(dim));
        DimensionTable* o = doc.Add(std::move(other));
        FactTable* f = doc.Add(std::move(fact));
        DimensionTable* h = doc.Add(std::move(hidden));
        CreateRelationship(doc, *d, *f, RelationshipKind::OneToMany);
        CreateRelationship(doc, *o, *f, RelationshipKind::ManyToMany);
        CreateRelationship(doc, *h, *f, RelationshipKind::OneToMany);
        auto wrapped = std::make_unique<TextLabel>();
        wrapped->x = x;
        wrapped->y = y + 200;
        wrapped->text = "A note long enough to wrap over several lines of its label";
        doc.Add(std::move(wrapped));
        auto tabbed = std::make_unique<TextLabel>();
        tabbed->x = x + 150;
        tabbed->y = y + 220;
        tabbed->text = "col\tvalue\nnext line";
        doc.Add(std::move(tabbed));
    }
    doc.SelectAll(true);
    for (size_t i = 0; i < doc.ItemCount(); ++i) {
        DiagramItem* item = doc.ItemAt(i);
        if (item->IsTable() && static_cast<Table*>(item)->y % spacing == 150) {
            item->selected = false;
        }
    }
}

// A path's data as its lines, each with the path's other attributes: one path or the same
// lines in several paths draw alike.
void AddLines(const QXmlStreamAttributes& attributes, QStringList& elements) {
    QString style;
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() != QLatin1String("d")) {
            style += ' ' + attribute.name().toString() + '=' + attribute.value().toString();
        }
    }
    const QString data = attributes.value(QLatin1String("d")).toString();
    QChar command;
    QString number;
    QList<double> numbers;
    double x = 0;
    double y = 0;
    auto segment = [&] {
        if (command.isNull()) {
            return;
        }
        double toX = x;
        double toY = y;
        if (command == 'H' && numbers.size() == 1) {
            toX = numbers[0];
        } else if (command == 'V' && numbers.size() == 1) {
            toY = numbers[0];
        } else if ((command == 'L' || command == 'M') && numbers.size() == 2) {
            toX = numbers[0];
            toY = numbers[1];
        } else if (command == 'Z') {
            elements.append(QStringLiteral("close") + style);
            return;
        } else {
            elements.append(QStringLiteral("bad path data ") + data);
            return;
        }
        if (command != 'M') {
            elements.append(QStringLiteral("line %1,%2 %3,%4").arg(x).arg(y).arg(toX).arg(toY) +
                            style);
        }
        x = toX;
        y = toY;
    };
    for (const QChar c : data + QLatin1Char('E')) {
        if (c.isDigit() || c == '.' || c == '-') {
            number += c;
            continue;
        }
        if (!number.isEmpty()) {
            numbers.append(number.toDouble());
            number.clear();
        }
        if (c.isLetter()) {
            segment();
            command = c;
            numbers.clear();
        }
    }
}

// The drawn elements in order with their attributes, paths as their lines (a run ends its
// path where it ends) and clips named by their size rather than their id (each run has its
// own).
QStringList DrawnElements(const QByteArray& svg) {
    QXmlStreamReader xml(svg);
    QHash<QString, QString> clipSizes;
    QStringList elements;
    QString clipId;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("clipPath")) {
            clipId.clear();
        }
        if (!xml.isStartElement()) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("clipPath")) {
            clipId = attributes.value(QLatin1String("id")).toString();
            continue;
        }
        if (!clipId.isEmpty()) {
            clipSizes[clipId] = attributes.value(QLatin1String("width")).toString() + 'x' +
                                attributes.value(QLatin1String("height")).toString();
            continue;
        }
        if (xml.name() == QLatin1String("defs")) {
            continue;
        }
        if (xml.name() == QLatin1String("path")) {
            AddLines(attributes, elements);
            continue;
        }
        QString element = xml.name().toString();
        for (const QXmlStreamAttribute& attribute : attributes) {
            QString value = attribute.value().toString();
            if (attribute.name() == QLatin1String("clip-path")) {
                value = clipSizes.value(value.mid(5, value.size() - 6), QStringLiteral("?"));
            }
            element += ' ' + attribute.name().toString() + '=' + value;
        }
        elements.append(element);
    }
    if (xml.hasError()) {
        elements.append(QStringLiteral("error: ") + xml.errorString());
    }
    return elements;
}

QImage Rendered(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    const QSize size = renderer.viewBox().size();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The selection's SVG as one context writes it in one go, the way the picture was written
// before it was split into runs.
QByteArray OneContextSvg(VorlanDoc& doc, const DrawResources& resources) {
    QImage measure(1, 1, QImage::Format_RGB32);
    measure.fill(Qt::white);
    QImage scratch = measure;
    QPainter painter(&scratch);
    QtDrawContext outlines(painter, resources, &measure);
    const Rect frame = DrawSelection(outlines, doc, nullptr, true, false);
    SvgDrawContext dc(resources, &measure, frame.right - frame.left, frame.bottom - frame.top);
    dc.SetWindowOrigin(frame.left, frame.top);
    DrawSelection(dc, doc);
    return dc.Finish();
}

bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] != qRgb(255, 255, 255)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class PictureThreadsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { resources_ = CreateDrawResources(); }

    void pictureDrawnOnThreads_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("threads");
        // At 1:1; scaled down with legible rows; scaled down to outlines without end symbols.
        QTest::newRow("1:1, 2 threads") << 12 << 6 << 300 << 2;
        QTest::newRow("1:1, 3 threads") << 12 << 6 << 300 << 3;
        QTest::newRow("1:1, 8 threads") << 12 << 6 << 300 << 8;
        QTest::newRow("legible, 5 threads") << 14 << 9 << 300 << 5;
        QTest::newRow("outlines, 7 threads") << 8 << 8 << 2500 << 7;
        QTest::newRow("more threads than items") << 1 << 1 << 300 << 40;
    }

    // The bands put together are the one-thread bitmap pixel for pixel, and the runs the
    // one-thread SVG byte for byte. That SVG, in runs of items, parses, draws the elements one
    // context writes in the same order, and renders to the same pixels.
    void pictureDrawnOnThreads() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, spacing);
        QFETCH(int, threads);
        VorlanDoc doc;
        AddMixedGroups(doc, columns, rows, spacing);
        const QImage single = MakeSelectionImage(doc, resources_);
        QVERIFY(HasInk(single));
        const QImage banded = MakeSelectionImage(doc, resources_, nullptr, threads);
        QCOMPARE(banded.size(), single.size());
        QVERIFY(banded == single);

        const QByteArray one = MakeSelectionSvg(doc, resources_);
        QCOMPARE(MakeSelectionSvg(doc, resources_, nullptr, threads), one);
        QVERIFY(QSvgRenderer(one).isValid());
        const QByteArray reference = OneContextSvg(doc, resources_);
        const QStringList elements = DrawnElements(one);
        QVERIFY(elements.size() > 10);
        QCOMPARE(elements, DrawnElements(reference));
        if (columns > 1) {
            QVERIFY2(one.contains("url(#c1_0)"), "the items pass is written in several runs");
        } else {
            QCOMPARE(one, reference);  // one run a pass: as one context writes it
        }
        if (spacing == 300) {
            const QImage rendered = Rendered(one);
            QVERIFY(HasInk(rendered));
            QVERIFY(rendered == Rendered(reference));
        }
    }

    // A stop during the drawing ends every part soon with no picture; a picture that finished
    // first is the whole one.
    void stopEndsEveryThreadSoon() {
        VorlanDoc doc;
        AddStars(doc, 4000);
        const QImage image = MakeSelectionImage(doc, resources_);
        const QByteArray svg = MakeSelectionSvg(doc, resources_);
        int stopped = 0;
        for (const int delay : {2, 5, 10, 20, 40}) {
            for (const bool bitmap : {true, false}) {
                std::atomic<bool> stop{false};
                std::thread stopper([&stop, delay] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    stop = true;
                });
                const auto start = std::chrono::steady_clock::now();
                QVariant result;
                if (bitmap) {
                    result = MakeSelectionImage(doc, resources_, &stop, 6);
                } else {
                    result = MakeSelectionSvg(doc, resources_, &stop, 6);
                }
                stopper.join();
                const auto taken = std::chrono::steady_clock::now() - start;
                if (result.isNull() || (bitmap ? qvariant_cast<QImage>(result).isNull()
                                               : result.toByteArray().isNull())) {
                    ++stopped;
                    QVERIFY(taken < std::chrono::milliseconds(delay + 1000));
                } else if (bitmap) {
                    QVERIFY(qvariant_cast<QImage>(result) == image);
                } else {
                    QCOMPARE(result.toByteArray(), svg);
                }
            }
        }
        QVERIFY(stopped > 0);
    }

    // The job splits only selections large enough to be worth it, the larger the more, and
    // never over a few threads.
    void largeSelectionsOnlyAreSplit() {
        QCOMPARE(PictureThreads(0), 1);
        QCOMPARE(PictureThreads(2 * kItemsPerPictureThread - 1), 1);
        int last = 1;
        for (const size_t items : {size_t(4000), size_t(10000), size_t(40000), size_t(1000000)}) {
            const int threads = PictureThreads(items);
            QVERIFY(threads >= last && threads <= int(kMaxPictureThreads));
            last = threads;
        }
    }

  private:
    DrawResources resources_;
};

QTEST_MAIN(PictureThreadsTest)
#include "picture_threads_qtest.moc"
