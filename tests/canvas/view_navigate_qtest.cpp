// Reaching the whole diagram: the bars' range, the wheel, panning, the zoom around a point,
// gestures at other zooms and the outline drawing of small scales.

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "canvas/view_geometry.h"
#include "gesture_driver.h"
#include "render/view_painting.h"

using namespace vorlan;
using namespace vorlan::testing;

Q_DECLARE_METATYPE(vorlan::Point)

namespace {

bool Shows(const Rect& shown, const Rect& item) {
    return shown.left <= item.left && item.right <= shown.right && shown.top <= item.top &&
           item.bottom <= shown.bottom;
}

Rect BoxOf(const DiagramItem& item) {
    Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    item.AddToBounds(r);
    return r;
}

void SendWheel(QWidget* target, QPoint angle, QPoint pixels, Qt::KeyboardModifiers mods,
               QPoint at = QPoint(50, 50)) {
    QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), pixels, angle, Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

class ViewNavigateTest : public QObject {
    Q_OBJECT
  private slots:
    void reachSpanArithmetic_data();
    void reachSpanArithmetic();
    void farAndNegativeItemsCanBeScrolledTo();
    void reachFollowsEditsWithoutJumping();
    void wheelScrolls_data();
    void wheelScrolls();
    void panByMiddleButtonAndSpaceDrag();
    void zoomKeepsThePointUnderThePointer();
    void gesturesHitTheSameItemsAtEveryZoom_data();
    void gesturesHitTheSameItemsAtEveryZoom();
    void smallScalesDrawOutlines();
};

void ViewNavigateTest::reachSpanArithmetic_data() {
    QTest::addColumn<bool>("hasItems");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    // 1600 units over 100 positions: 16 a position; a window of 400 pixels.
    QTest::newRow("empty") << false << 0 << 0 << 1.0 << 0 << 0 << 100;
    QTest::newRow("inside the span") << true << 0 << 1900 << 1.0 << 0 << 0 << 100;
    QTest::newRow("just past the window") << true << 10 << 2001 << 1.0 << 0 << 0 << 102;
    QTest::newRow("negative") << true << -800 << 500 << 1.0 << 0 << -52 << 100;
    QTest::newRow("keeps the current position") << true << 0 << 500 << 1.0 << 140 << 0 << 140;
    QTest::newRow("fixed span scales down") << true << 0 << 100 << 0.25 << 0 << 0 << 25;
    QTest::newRow("far at 300 %") << true << 0 << 10000 << 3.0 << 0 << 0 << 1852;
    // The origin is 16 times the position: it stays a 32-bit value.
    QTest::newRow("top of the range")
        << true << INT32_MIN << INT32_MAX << 4.0 << 0 << -134217726 << 134217726;
}

void ViewNavigateTest::reachSpanArithmetic() {
    QFETCH(bool, hasItems);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(double, zoom);
    QFETCH(int, current);
    QFETCH(int, min);
    QFETCH(int, max);
    std::optional<AxisExtent> items;
    if (hasItems) {
        items = AxisExtent{low, high};
    }
    const ScrollSpan span = ReachSpan(items, 1600.0, zoom, 400, current);
    QCOMPARE(span, (ScrollSpan{min, max}));
    // Every position of the range gives an origin without overflow.
    QVERIFY(std::abs(double(span.min) * 16.0) < double(INT32_MAX));
    QVERIFY(std::abs(double(span.max) * 16.0) < double(INT32_MAX));
}

void ViewNavigateTest::farAndNegativeItemsCanBeScrolledTo() {
    ViewFixture f;
    DimensionTable* west = nullptr;
    DimensionTable* east = nullptr;
    f.doc.EditAddItems("Add", [&] {
        west = f.AddDimension("West", -5000, -3000);
        east = f.AddDimension("East", 40000, 30000);
        f.AddDimension("Edge", INT32_MAX - 200, INT32_MAX - 200);
    });
    f.Settle();
    VorlanView& v = *f.view;
    QVERIFY(v.HorizontalBar()->minimum() < 0);
    QVERIFY(v.VerticalBar()->minimum() < 0);
    v.HScroll(ScrollCode::ToStart);
    v.VScroll(ScrollCode::ToStart);
    QVERIFY(Shows(v.VisibleCanvasRect(), BoxOf(*west)));
    // A click lands on what is shown.
    GestureDriver mouse(v);
    mouse.Press(Centre(*west));
    mouse.Release(Centre(*west));
    QVERIFY(west->selected);

    v.HScroll(ScrollCode::ThumbTrack, 40000 / 16);
    v.VScroll(ScrollCode::ThumbTrack, 30000 / 12);
    QVERIFY(Shows(v.VisibleCanvasRect(), BoxOf(*east)));
    // The table at the end of the coordinate range: the bars end before the origin overflows.
    v.HScroll(ScrollCode::ToEnd);
    v.VScroll(ScrollCode::ToEnd);
    QVERIFY(v.canvasOrigin.x < 0 && v.canvasOrigin.y < 0);
    QVERIFY(v.VisibleCanvasRect().left > 2000000000);
}

void ViewNavigateTest::reachFollowsEditsWithoutJumping() {
    ViewFixture f;
    DimensionTable* t = nullptr;
    f.doc.EditAddItems("Add", [&] { t = f.AddDimension("T", 100, 100); });
    f.Settle();
    VorlanView& v = *f.view;
    // A small diagram keeps today's bars.
    QCOMPARE(v.HorizontalBar()->minimum(), 0);
    QCOMPARE(v.HorizontalBar()->maximum(), 100);
    f.doc.SetSelection({t->Handle()});
    f.doc.EditMoveSelection(9000, 0);
    const int widened = v.HorizontalBar()->maximum();
    QVERIFY(widened > 500);
    v.HScroll(ScrollCode::ThumbTrack, widened);
    const Point origin = v.canvasOrigin;
    QVERIFY(Shows(v.VisibleCanvasRect(), BoxOf(*t)));
    // Moving it back narrows the range, but not under the part in view.
    f.doc.EditMoveSelection(-9000, -50);
    QCOMPARE(v.canvasOrigin, origin);
    QCOMPARE(v.hScrollPos, widened);
    QCOMPARE(v.HorizontalBar()->maximum(), widened);
    v.HScroll(ScrollCode::ToStart);
    QCOMPARE(v.HorizontalBar()->maximum(), 100);
    // Deleting everything leaves the fixed span.
    f.doc.EditDeleteSelection();
    QCOMPARE(v.HorizontalBar()->maximum(), 100);
}

void ViewNavigateTest::wheelScrolls_data() {
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<int>("mods");
    QTest::addColumn<Point>("origin");
    // A notch is three line steps: 36 units down, 48 across.
    QTest::newRow("wheel down") << QPoint(0, -120) << QPoint() << int(Qt::NoModifier)
                                << Point{0, -36};
    QTest::newRow("wheel up at the top stays")
        << QPoint(0, 120) << QPoint() << int(Qt::NoModifier) << Point{0, 0};
    QTest::newRow("shift turns it sideways")
        << QPoint(0, -120) << QPoint() << int(Qt::ShiftModifier) << Point{-48, 0};
    QTest::newRow("touchpad pixels both ways")
        << QPoint(-40, -40) << QPoint(-7, -5) << int(Qt::NoModifier) << Point{-7, -5};
}

void ViewNavigateTest::wheelScrolls() {
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixels);
    QFETCH(int, mods);
    QFETCH(Point, origin);
    ViewFixture f;
    VorlanView& v = *f.view;
    SendWheel(&v, angle, pixels, Qt::KeyboardModifiers(mods));
    QCOMPARE(v.canvasOrigin, origin);
    // The bars show the nearest position.
    QCOMPARE(v.VerticalBar()->value(), int(std::lround(-origin.y / 12.0)));
    QCOMPARE(v.HorizontalBar()->value(), int(std::lround(-origin.x / 16.0)));
    // Over a bar the wheel does the same.
    SendWheel(v.VerticalBar(), angle, pixels, Qt::KeyboardModifiers(mods));
    QCOMPARE(v.canvasOrigin.y, origin.y == 0 ? 0 : 2 * origin.y);
}

void ViewNavigateTest::panByMiddleButtonAndSpaceDrag() {
    ViewFixture f;
    DimensionTable* t = nullptr;
    f.doc.EditAddItems("Add", [&] { t = f.AddDimension("T", 100, 100); });
    f.Settle();
    VorlanView& v = *f.view;
    v.HScroll(ScrollCode::ThumbTrack, 5);
    v.VScroll(ScrollCode::ThumbTrack, 5);
    const Point start = v.canvasOrigin;
    // Pressed on the table: a pan moves the view, never the table.
    const QPoint at = v.ToClient(Centre(*t));
    QTest::mousePress(&v, Qt::MiddleButton, Qt::NoModifier, at);
    QTest::mouseMove(&v, at + QPoint(30, 20));
    QTest::mouseRelease(&v, Qt::MiddleButton, Qt::NoModifier, at + QPoint(30, 20));
    QCOMPARE(v.canvasOrigin, (Point{start.x + 30, start.y + 20}));
    QCOMPARE((Point{t->x, t->y}), (Point{100, 100}));
    QVERIFY(!t->selected);

    QTest::keyPress(&v, Qt::Key_Space);
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(&v, at + QPoint(-50, -10));
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, at + QPoint(-50, -10));
    QTest::keyRelease(&v, Qt::Key_Space);
    QCOMPARE(v.canvasOrigin, (Point{start.x - 20, start.y + 10}));
    QCOMPARE((Point{t->x, t->y}), (Point{100, 100}));
    QVERIFY(!t->selected);

    // Space let go while the keyboard was elsewhere leaves no pan behind.
    QWidget elsewhere;
    elsewhere.show();
    v.activateWindow();
    v.setFocus();
    QTest::keyPress(&v, Qt::Key_Space);
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&v, &away);
    QTest::keyRelease(&elsewhere, Qt::Key_Space);

    // Without Space the same drag moves the table again.
    GestureDriver mouse(v);
    mouse.Drag(Centre(*t), {Point{Centre(*t).x + 10, Centre(*t).y}});
    QCOMPARE(t->x, 110);
}

void ViewNavigateTest::zoomKeepsThePointUnderThePointer() {
    ViewFixture f;
    VorlanView& v = *f.view;
    v.HScroll(ScrollCode::ThumbTrack, 30);
    v.VScroll(ScrollCode::ThumbTrack, 30);
    const QPoint anchor(333, 222);
    const Point under = v.ToCanvas(anchor);
    // Many steps in by the wheel, then out by the menu's steps: no drift builds up.
    for (int i = 0; i < 12; ++i) {
        SendWheel(&v, QPoint(0, 120), QPoint(), Qt::ControlModifier, anchor);
        QVERIFY((v.ToClient(under) - anchor).manhattanLength() <= 2 * (v.Zoom() + 1));
    }
    QCOMPARE(v.Zoom(), MaxZoom);
    for (int i = 0; i < 20; ++i) {
        v.SetZoom(ZoomStepOut(v.Zoom()), QPointF(anchor));
        QVERIFY((v.ToClient(under) - anchor).manhattanLength() <= 2 * (v.Zoom() + 1));
    }
    QCOMPARE(v.Zoom(), MinZoom);
    v.SetZoom(1.0, QPointF(anchor));
    QCOMPARE(v.ToCanvas(anchor), under);
}

void ViewNavigateTest::gesturesHitTheSameItemsAtEveryZoom_data() {
    QTest::addColumn<double>("zoom");
    QTest::newRow("25 %") << 0.25;
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("300 %") << 3.0;
}

void ViewNavigateTest::gesturesHitTheSameItemsAtEveryZoom() {
    QFETCH(double, zoom);
    ViewFixture f;
    // Canvas points on multiples of 4, which 25 % maps to whole pixels and back.
    DimensionTable* a = f.AddDimension("A", 60, 60);
    DimensionTable* b = f.AddDimension("B", 200, 60);
    FactTable* fact = f.AddFact("F", 200, 200);
    TextLabel* label = f.AddLabel(60, 200, 100, 80);
    f.Settle();
    VorlanView& v = *f.view;
    v.resize(1400, 1000);
    // Zoomed around the diagram, so that every item is in the window at each zoom.
    v.SetZoom(zoom);
    v.ScrollIntoView(Rect{40, 40, 340, 300});
    v.grab();
    QVERIFY(Shows(v.VisibleCanvasRect(), Rect{40, 40, 340, 300}));
    GestureDriver mouse(v);

    // Press picks, drag moves in canvas units.
    mouse.Drag(Centre(*a), {Point{Centre(*a).x + 40, Centre(*a).y + 20}});
    QVERIFY(a->selected && !b->selected);
    QCOMPARE((Point{a->x, a->y}), (Point{100, 80}));
    mouse.Drag(Centre(*a), {Point{Centre(*a).x - 40, Centre(*a).y - 20}});

    // A rubber band around B and the fact table only.
    mouse.Drag(Point{192, 52}, {Point{260, 120}, Point{328, 292}});
    QVERIFY(b->selected && fact->selected && !a->selected && !label->selected);

    // The label's corner grip resizes it.
    mouse.Move(Point{160, 280});
    QCOMPARE(v.cursor(), f.resources->SizeNWSECursor);
    mouse.Drag(Point{160, 280}, {Point{180, 296}});
    QCOMPARE(label->Box(), (Rect{60, 200, 180, 296}));

    // The double click opens the editor of the item under it.
    mouse.DoubleClick(Centre(*fact));
    QCOMPARE(f.editor.first, static_cast<const DiagramItem*>(fact));

    // Connect mode joins the tables under the press and the release.
    f.app.canvasMode = CanvasMode::Connect;
    mouse.Drag(Centre(*b), {Centre(*fact)});
    f.app.canvasMode = CanvasMode::Select;
    QCOMPARE(f.doc.GetItems().size(), size_t(5));
    QCOMPARE(f.doc.GetItems().front()->TypeCode(), kRelationshipCode);

    // New items go into the part of the canvas in sight.
    const Rect shown = v.VisibleCanvasRect();
    QCOMPARE((Point{shown.left, shown.top}), v.ToCanvas(QPoint(0, 0)));
    QVERIFY(std::abs((shown.right - shown.left) * zoom - v.CanvasAreaSize().width()) <= 1 + zoom);
}

void ViewNavigateTest::smallScalesDrawOutlines() {
    // The row pitch of the fixtures' fonts decides where the text stops being legible.
    const int32_t pitch = 16;
    QVERIFY(!DrawsOutlines(pitch, 1.0));
    QVERIFY(!DrawsOutlines(pitch, 0.5));
    QVERIFY(DrawsOutlines(pitch, 0.25));

    ViewFixture f;
    DimensionTable* t = f.AddDimension("T", 40, 40);
    for (int i = 0; i < 8; ++i) {
        auto attribute = std::make_unique<Attribute>();
        attribute->name = "WWWWWWWWWWWWWWWWW";
        t->AddAttribute(std::move(attribute));
    }
    TextLabel* label = f.AddLabel(40, 300, 400, 60);
    label->text = "WWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    f.Settle();
    VorlanView& v = *f.view;
    // The dark pixels inside the body, away from its frame: the row texts; and the label's.
    auto textPixels = [&](double zoom) {
        v.SetZoom(zoom, QPointF(0, 0));
        v.grab();
        const QPoint topLeft = v.ToClient(Point{t->x, t->y + t->headerHeight});
        const QPoint bottomRight = v.ToClient(Point{t->x + TableWidth, t->y + t->height});
        const QRect inner = QRect(topLeft, bottomRight).adjusted(3, 3, -3, -3);
        const QRect text(v.ToClient(Point{label->x, label->y}),
                         v.ToClient(Point{label->x + label->width, label->y + label->height}));
        return viewtest::CountDark(v.ShownFrame(), inner) +
               viewtest::CountDark(v.ShownFrame(), text);
    };
    const int atHalf = textPixels(0.5);
    const int atLegibleEdge = textPixels(MinLegibleRowPixels / f.resources->draw.rowPitch + 0.01);
    const int belowIt = textPixels(MinLegibleRowPixels / f.resources->draw.rowPitch - 0.01);
    QVERIFY(atHalf > 0);
    QVERIFY(atLegibleEdge > 0);
    QCOMPARE(belowIt, 0);
    // The frame is still drawn.
    QVERIFY(viewtest::CountDark(v.ShownFrame(), QRect(QPoint(0, 0), v.CanvasAreaSize())) > 0);
}

QTEST_MAIN(ViewNavigateTest)
#include "view_navigate_qtest.moc"
