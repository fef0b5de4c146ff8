// Scrolling: the codes, clamping, the origin arithmetic and what the bars themselves do.

#include <QScrollBar>
#include <QTest>

#include "canvas_test_support.h"

using namespace vorlan;
using namespace vorlan::viewtest;

// Each bar holds a position from 0 to 100, and a position is that percentage of a canvas 1600
// units wide and 1200 high. canvasOrigin is where canvas point (0, 0) is shown, so scrolling
// forward makes it negative.
class ViewScrollTest : public QObject {
    Q_OBJECT
  private slots:
    void codesMoveAndClamp_data();
    void codesMoveAndClamp();
    void originFollowsBothBars();
    void everyEventRepaints();
    void barsThemselvesScroll();
    void visibleRectAndResize();
};

// A row is a start position, a scroll code, a thumb value and the position wanted afterwards. Only
// the two thumb codes use the thumb value; the other rows pass 0 for it.
void ViewScrollTest::codesMoveAndClamp_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<int>("expected");
    QTest::newRow("line back at 0 stays") << 0 << ScrollCode::LineBack << 0 << 0;
    QTest::newRow("line back") << 40 << ScrollCode::LineBack << 0 << 39;
    QTest::newRow("line forward") << 40 << ScrollCode::LineForward << 0 << 41;
    QTest::newRow("line forward at 100 stays") << 100 << ScrollCode::LineForward << 0 << 100;
    // A page is five positions, so 98 + 5 = 103 is cut to 100, and in the next row 3 - 5 = -2 is
    // raised to 0.
    QTest::newRow("page forward at 98 clamps") << 98 << ScrollCode::PageForward << 0 << 100;
    QTest::newRow("page back at 3 clamps") << 3 << ScrollCode::PageBack << 0 << 0;
    QTest::newRow("page forward") << 10 << ScrollCode::PageForward << 0 << 15;
    QTest::newRow("thumb position") << 10 << ScrollCode::ThumbPosition << 77 << 77;
    QTest::newRow("thumb track") << 10 << ScrollCode::ThumbTrack << 50 << 50;
    QTest::newRow("thumb below range") << 10 << ScrollCode::ThumbTrack << -30 << 0;
    QTest::newRow("thumb above range") << 10 << ScrollCode::ThumbPosition << 250 << 100;
    QTest::newRow("to start") << 60 << ScrollCode::ToStart << 0 << 0;
    QTest::newRow("to end") << 60 << ScrollCode::ToEnd << 0 << 100;
    // The thumb value is 0 here, so treating the end of a drag as a thumb move would jump from 60
    // to 0.
    QTest::newRow("end of scrolling keeps") << 60 << ScrollCode::EndScroll << 0 << 60;
    QTest::newRow("unknown code keeps") << 60 << 42 << 0 << 60;
}

void ViewScrollTest::codesMoveAndClamp() {
    QFETCH(int, start);
    QFETCH(int, code);
    QFETCH(int, thumb);
    QFETCH(int, expected);
    ViewHarness h(QSize(420, 320), false);
    VorlanView& v = *h.view;
    // Both bars run the same rule; drive them alike and check each.
    v.HScroll(ScrollCode::ThumbPosition, start);
    // A thumb code sets an absolute position, which brings both bars to the row's start before the
    // code under test runs.
    v.VScroll(ScrollCode::ThumbPosition, start);
    v.HScroll(code, thumb);
    v.VScroll(code, thumb);
    QCOMPARE(v.hScrollPos, expected);
    QCOMPARE(v.vScrollPos, expected);
    // The view keeps its own position beside the value of the Qt bar. Both are checked, because
    // the next step would start from the wrong place if they drifted apart.
    QCOMPARE(v.HorizontalBar()->value(), expected);
    QCOMPARE(v.VerticalBar()->value(), expected);
    QCOMPARE(v.canvasOrigin.x, OriginForScrollPos(expected, 1600.0));
    QCOMPARE(v.canvasOrigin.y, OriginForScrollPos(expected, 1200.0));
}

// The two axes must stay independent: moving one bar leaves the other coordinate of the origin
// alone. Position 50 gives 50 * 0.01 * 1600 = 800 across and 50 * 0.01 * 1200 = 600 down.
void ViewScrollTest::originFollowsBothBars() {
    ViewHarness h(QSize(420, 320), false);
    VorlanView& v = *h.view;
    QCOMPARE(v.canvasOrigin, (Point{0, 0}));
    v.HScroll(ScrollCode::ThumbTrack, 50);
    QCOMPARE(v.canvasOrigin, (Point{-800, 0}));
    v.VScroll(ScrollCode::ThumbTrack, 50);
    QCOMPARE(v.canvasOrigin, (Point{-800, -600}));
    // The end position scrolls by the full canvas size, without taking off the window's size, so
    // the window's top-left corner then shows canvas point (1600, 1200).
    v.HScroll(ScrollCode::ToEnd);
    v.VScroll(ScrollCode::ToEnd);
    QCOMPARE(v.canvasOrigin, (Point{-1600, -1200}));
    // Every position against the double-precision rule, products in its order.
    for (int pos = 0; pos <= ScrollMax; ++pos) {
        v.HScroll(ScrollCode::ThumbTrack, pos);
        v.VScroll(ScrollCode::ThumbTrack, pos);
        // The cast drops the fraction, so the order of the products matters. At position 29, 29 *
        // 0.01 is just under 0.29 as a double, and times 1600 it lands just under 464, which gives
        // -463. Multiplying 29 by 1600 first would give -464.
        QCOMPARE(v.canvasOrigin.x, int32_t(pos * 0.01 * -1600.0));
        QCOMPARE(v.canvasOrigin.y, int32_t(pos * 0.01 * -1200.0));
    }
    // About 16 units per horizontal step and 12 per vertical step.
    v.HScroll(ScrollCode::ThumbTrack, 10);
    v.VScroll(ScrollCode::ThumbTrack, 10);
    QCOMPARE(v.canvasOrigin, (Point{-160, -120}));
}

// A scroll event must paint even when nothing moves: LineBack at 0 and EndScroll both leave the
// position as it was, and only PageForward changes it.
void ViewScrollTest::everyEventRepaints() {
    ViewHarness h;
    VorlanView& v = *h.view;
    for (int code : {ScrollCode::LineBack, ScrollCode::EndScroll, ScrollCode::PageForward}) {
        const uint64_t before = v.PaintCount();
        v.HScroll(code);
        h.Drain();
        QVERIFY2(v.PaintCount() > before, qPrintable(QString("code %1").arg(code)));
        // Counting afresh after the horizontal painting is done keeps it from passing for the
        // vertical one.
        const uint64_t middle = v.PaintCount();
        v.VScroll(code);
        h.Drain();
        QVERIFY(v.PaintCount() > middle);
    }
}

void ViewScrollTest::barsThemselvesScroll() {
    ViewHarness h;
    VorlanView& v = *h.view;
    QScrollBar* hBar = v.HorizontalBar();
    QScrollBar* vBar = v.VerticalBar();
    QCOMPARE(hBar->minimum(), 0);
    QCOMPARE(hBar->maximum(), 100);
    QCOMPARE(vBar->maximum(), 100);
    // With this policy a click on the bar does not take the keyboard focus.
    QCOMPARE(hBar->focusPolicy(), Qt::NoFocus);

    // From 0, a page step gives 5 and a single step 6, so the origin is 6 * 0.01 * -1600 = -96.
    // The steps made by Qt's bar must match those of the scroll codes.
    hBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(v.hScrollPos, 5);
    hBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(v.hScrollPos, 6);
    QCOMPARE(v.canvasOrigin.x, -96);
    hBar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(v.hScrollPos, 100);
    hBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(v.hScrollPos, 100);
    QCOMPARE(hBar->value(), 100);

    // Moving the thumb tracks: the origin follows while the thumb moves.
    vBar->setSliderPosition(50);
    QCOMPARE(v.vScrollPos, 50);
    QCOMPARE(v.canvasOrigin.y, -600);
    vBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(v.vScrollPos, 49);
    vBar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(v.vScrollPos, 0);
    QCOMPARE(v.canvasOrigin.y, 0);

    // A click in the trough pages by five.
    const QRect trough = hBar->rect();
    hBar->triggerAction(QAbstractSlider::SliderToMinimum);
    // The thumb is at the left end after the line above. The point lies one bar height plus 4
    // pixels in from the right, which clears a square arrow button there and hits the trough
    // beyond the thumb.
    QTest::mouseClick(hBar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(trough.right() - trough.height() - 4, trough.center().y()));
    QCOMPARE(v.hScrollPos, 5);

    // The bar's own menu ("Scroll here", "Top") sets the value without an action; the
    // canvas follows, and the next step goes on from there.
    hBar->setValue(80);
    QCOMPARE(v.hScrollPos, 80);
    QCOMPARE(v.canvasOrigin.x, OriginForScrollPos(80, 1600.0));
    hBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(v.hScrollPos, 81);
    vBar->setValue(30);
    QCOMPARE(v.vScrollPos, 30);
    QCOMPARE(v.canvasOrigin.y, OriginForScrollPos(30, 1200.0));
}

void ViewScrollTest::visibleRectAndResize() {
    ViewHarness h(QSize(420, 320));
    VorlanView& v = *h.view;
    const QSize area = v.CanvasAreaSize();
    // The bars take the right and the bottom edge; the canvas is the rest.
    QCOMPARE(area.width(), 420 - v.VerticalBar()->width());
    QCOMPARE(area.height(), 320 - v.HorizontalBar()->height());
    QCOMPARE(v.HorizontalBar()->geometry().top(), area.height());
    QCOMPARE(v.VerticalBar()->geometry().left(), area.width());

    QCOMPARE(v.VisibleCanvasRect(), (Rect{0, 0, area.width(), area.height()}));
    v.HScroll(ScrollCode::ToEnd);
    v.VScroll(ScrollCode::ToEnd);
    // The rectangle holds edges, not a size: right and bottom are left and top plus the area. At
    // the origin the two readings look the same, so the scrolled case is the one that tells them
    // apart.
    QCOMPARE(v.VisibleCanvasRect(), (Rect{1600, 1200, 1600 + area.width(), 1200 + area.height()}));

    v.HScroll(ScrollCode::ThumbTrack, 30);
    // Resizing keeps the positions and the range of the bars, so only the far edges of the visible
    // rectangle move. Position 30 still means 30 * 0.01 * 1600 = 480 at the left.
    v.resize(700, 500);
    h.Drain();
    QCOMPARE(v.hScrollPos, 30);
    QCOMPARE(v.vScrollPos, 100);
    QCOMPARE(v.HorizontalBar()->maximum(), 100);
    const QSize bigger = v.CanvasAreaSize();
    QCOMPARE(bigger.width(), 700 - v.VerticalBar()->width());
    QCOMPARE(v.VisibleCanvasRect(),
             (Rect{480, 1200, 480 + bigger.width(), 1200 + bigger.height()}));
}

// The test class is declared in a .cpp file, so the moc output has to be included after it; the
// test slots are found through that generated code.
QTEST_MAIN(ViewScrollTest)
#include "view_scroll_qtest.moc"
