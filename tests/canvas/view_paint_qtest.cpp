// Painting: the canvas mapping, the overlays around the items and the second painting.

#include <QPainter>
#include <QTest>

#include "canvas_test_support.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

using namespace vorlan;
using namespace vorlan::viewtest;

namespace {

// A table whose body is plain white inside its frame: rows without names draw no text.
template <typename T>
T* BlankRows(T* table, int rows) {
    for (int i = 0; i < rows; ++i) {
        table->AddAttributeNamed("");
    }
    return table;
}

}  // namespace

class ViewPaintTest : public QObject {
    Q_OBJECT
  private slots:
    void canvasPointShownAtOriginOffset();
    void rubberLineUnderItemsSelectionBoxOver();
    void layoutNeedsNoPainting();
    void frameCoversWholeCanvasArea();
    void leavingOutWhatIsOutOfSightChangesNoPixel();
};

void ViewPaintTest::canvasPointShownAtOriginOffset() {
    ViewHarness h;
    VorlanView& v = *h.view;
    DimensionTable* table = BlankRows(h.AddDimension("", 250, 150), 3);
    h.doc.Relayout();
    v.canvasOrigin = Point{-200, -100};
    v.repaint();
    const QImage& frame = v.ShownFrame();
    // The header carries no frame; the body's frame spans the table's width down to its end.
    const QRect dark = DarkBounds(frame);
    QCOMPARE(dark.left(), 50);
    QCOMPARE(dark.right(), 50 + TableWidth - 1);
    QCOMPARE(dark.bottom(), 50 + table->height - 1);
    QCOMPARE(dark.top(), 50 + table->headerHeight);

    // Back at the top-left the same table stands at its canvas position.
    v.canvasOrigin = Point{0, 0};
    v.repaint();
    QCOMPARE(DarkBounds(v.ShownFrame()).left(), 250);
    QCOMPARE(DarkBounds(v.ShownFrame()).top(), 150 + table->headerHeight);
}

void ViewPaintTest::rubberLineUnderItemsSelectionBoxOver() {
    ViewHarness h;
    VorlanView& v = *h.view;
    FactTable* table = BlankRows(h.AddFact("", 150, 60), 8);
    h.doc.Relayout();
    v.repaint();
    const int bodyTop = table->y + table->headerHeight;
    QVERIFY(table->y + table->height > 120);

    v.connecting = true;
    v.connectStart = Point{20, 100};
    v.connectEnd = Point{390, 100};
    v.rubberBanding = true;
    v.rubberBandAnchor = Point{300, 200};  // corners in any order
    v.rubberBandCorner = Point{100, bodyTop + 10};
    v.repaint();
    const QImage& frame = v.ShownFrame();

    int redOutside = 0;
    int redInside = 0;
    for (int x = 20; x < 390; ++x) {
        const bool red = IsRed(frame.pixel(x, 100));
        if (x < 145 || x > 265) {
            redOutside += red ? 1 : 0;
        } else if (x > 155 && x < 255) {
            redInside += red ? 1 : 0;
        }
    }
    QVERIFY2(redOutside > 200, qPrintable(QString::number(redOutside)));
    QCOMPARE(redInside, 0);

    // The dotted top edge of the selection box crosses the white body of the table.
    const int edge = bodyTop + 10;
    const int dotsOverTable = CountDark(frame, QRect(156, edge, 98, 1));
    QVERIFY2(dotsOverTable > 30 && dotsOverTable < 98, qPrintable(QString::number(dotsOverTable)));
    QCOMPARE(CountDark(frame, QRect(156, edge + 3, 98, 1)), 0);

    // Gesture state gone: the next painting shows the items alone.
    v.connecting = false;
    v.rubberBanding = false;
    v.repaint();
    QCOMPARE(CountDark(v.ShownFrame(), QRect(156, edge, 98, 1)), 0);
    for (int x = 20; x < 145; ++x) {
        QVERIFY(!IsRed(v.ShownFrame().pixel(x, 100)));
    }
}

void ViewPaintTest::layoutNeedsNoPainting() {
    ViewHarness h;
    VorlanView& v = *h.view;
    h.Drain();
    QCOMPARE(DarkBounds(v.ShownFrame()), QRect());

    // Added through the document's editing interface: laid out at once, before any painting.
    const uint64_t before = v.PaintCount();
    auto made = std::make_unique<DimensionTable>();
    made->x = 40;
    made->y = 30;
    for (int i = 0; i < 4; ++i) {
        made->AddAttributeNamed("");
    }
    DimensionTable* table = h.doc.EditAdd(std::move(made), "New");
    QCOMPARE(v.PaintCount(), before);
    QVERIFY(table->headerHeight > 0);
    QCOMPARE(table->height, table->headerHeight + 4 * (table->headerHeight - 6) + 6);

    // One painting shows it.
    h.Drain();
    QCOMPARE(v.PaintCount(), before + 1);
    QCOMPARE(DarkBounds(v.ShownFrame()).left(), 40);
}

void ViewPaintTest::frameCoversWholeCanvasArea() {
    ViewHarness h(QSize(300, 200));
    VorlanView& v = *h.view;
    QVERIFY(v.testAttribute(Qt::WA_OpaquePaintEvent));
    v.repaint();
    const QSize area = v.CanvasAreaSize();
    QCOMPARE(v.ShownFrame().size() / v.ShownFrame().devicePixelRatio(), area);
    // Items far out of sight leave the frame white.
    TextLabel* label = h.AddLabel(5000, 5000, 50, 50);
    label->selected = true;
    h.AddDimension("far", 3000, 3000);
    v.repaint();
    QCOMPARE(v.ShownFrame().pixel(area.width() - 1, area.height() - 1), qRgb(255, 255, 255));
}

QTEST_MAIN(ViewPaintTest)
void ViewPaintTest::leavingOutWhatIsOutOfSightChangesNoPixel() {
    ViewHarness h(QSize(300, 220));
    VorlanView& v = *h.view;
    // Tables, labels and relationships around and across every edge of the window at the
    // scrolls below, selected ones with their dots, long lines reaching in from far away.
    std::vector<Table*> tables;
    for (int i = 0; i < 36; ++i) {
        const int32_t x = -500 + (i % 6) * 170 + (i * 37) % 60;
        const int32_t y = -400 + (i / 6) * 150 + (i * 53) % 50;
        Table* t = i % 2 == 0 ? static_cast<Table*>(h.AddDimension("dim", x, y))
                              : static_cast<Table*>(h.AddFact("fact", x, y));
        t->AddAttributeNamed("a rather long attribute name");
        t->selected = i % 5 == 0;
        tables.push_back(t);
    }
    for (size_t i = 0; i + 7 < tables.size(); i += 2) {
        h.Join(*tables[i], *tables[i + 7],
               i % 4 == 0 ? RelationshipKind::ManyToMany : RelationshipKind::OneToMany)
            ->selected = i % 3 == 0;
    }
    // Selected tables just past the left edge at the first scroll, whose dots may reach in.
    for (int32_t d = 0; d < 6; ++d) {
        Table* t = h.AddDimension("edge", -TableWidth - d, 20 + 30 * d);
        t->selected = true;
    }
    h.AddLabel(-60, 150, 400, 40)->selected = true;
    h.AddLabel(280, -30, 60, 300);
    h.doc.Relayout();
    const struct {
        double zoom;
        Point origin;  // where canvas point (0, 0) is shown
    } cases[] = {{1.0, {0, 0}},     {1.0, {-130, -95}}, {1.0, {240, 180}}, {1.0, {-37, 113}},
                 {0.35, {100, 90}}, {0.35, {40, -40}},  {2.5, {300, 200}}, {2.5, {-400, 650}}};
    for (const auto& c : cases) {
        v.SetZoom(c.zoom, QPointF(0, 0));
        v.ScrollByPixels(v.canvasOrigin.x - c.origin.x, v.canvasOrigin.y - c.origin.y);
        v.repaint();
        const QImage& shown = v.ShownFrame();
        // The same picture with every item drawn.
        QImage whole(shown.size(), QImage::Format_RGB32);
        {
            QPainter painter(&whole);
            const bool zoomed = v.Zoom() != 1.0;
            if (zoomed) {
                painter.fillRect(whole.rect(), Qt::white);
                painter.setTransform(
                    QTransform(v.Zoom(), 0, 0, v.Zoom(), v.canvasOrigin.x, v.canvasOrigin.y));
            }
            QtDrawContext dc(painter, h.resources->draw);
            if (!zoomed) {
                PaintCanvas(dc, h.doc, CanvasOverlay{}, v.canvasOrigin, whole.width(),
                            whole.height(), false);
            } else {
                dc.SetTextMapping();
                PaintItemsAndOverlay(dc, h.doc, CanvasOverlay{}, false,
                                     DrawsOutlines(h.resources->draw.rowPitch, v.Zoom()));
            }
        }
        QVERIFY2(DarkBounds(whole) != QRect(), "the window shows something");
        QVERIFY2(shown == whole, qPrintable(QString("zoom %1 at %2, %3")
                                                .arg(v.Zoom())
                                                .arg(v.canvasOrigin.x)
                                                .arg(v.canvasOrigin.y)));
    }
}

#include "view_paint_qtest.moc"
