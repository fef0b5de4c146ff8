// Select-mode gestures: picking, Ctrl, rubber band, dragging items and relationship parts,
// label sizing, hover cursors and the double click.

#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

#include "gesture_driver.h"

using namespace vorlan;
using namespace vorlan::testing;

Q_DECLARE_METATYPE(vorlan::RelationshipPart)
Q_DECLARE_METATYPE(vorlan::Point)

namespace {

bool SameItems(std::vector<DiagramItem*> a, std::vector<DiagramItem*> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

}  // namespace

class GestureSelectTest : public QObject {
    Q_OBJECT

  private slots:
    void rubberBandSelectsExactlyInside();
    void pressPicksWithCtrl_data();
    void pressPicksWithCtrl();
    void scrolledViewPicksUnderPointer();
    void dragMovesSelectionWithRelationshipEnds();
    void dragPastTheWindowEdgeStopsAtTheLastPointInside();
    void dragRelationshipPart_data();
    void dragRelationshipPart();
    void labelCornerGripResizesThatLabelAlone();
    void hoverCursor_data();
    void hoverCursor();
    void hoverShowsAndHidesLabelFrame();
    void doubleClickOpensEditorOfPickedItem_data();
    void doubleClickOpensEditorOfPickedItem();
};

void GestureSelectTest::rubberBandSelectsExactlyInside() {
    ViewFixture f;
    DimensionTable* inside = f.AddDimension("Inside", 100, 100);
    DimensionTable* insideToo = f.AddDimension("InsideToo", 250, 100);
    FactTable* outside = f.AddFact("Outside", 500, 100);
    DimensionTable* below = f.AddDimension("Below", 100, 400);
    TextLabel* smallLabel = f.AddLabel(150, 200, 50, 50);
    TextLabel* straddling = f.AddLabel(350, 200, 100, 50);
    Relationship* within = f.Join(*inside, *insideToo);
    Relationship* leaving = f.Join(*inside, *below);
    f.Settle();
    outside->selected = true;
    leaving->selected = true;
    f.doc.SetModifiedFlag(false);

    GestureDriver mouse(*f.view);
    mouse.Press(Point{50, 50});
    QVERIFY(f.view->rubberBanding);
    QVERIFY(f.Selected().empty());  // the press clears the selection
    mouse.Move(Point{200, 150});
    mouse.Move(Point{400, 300});
    QCOMPARE(f.view->rubberBandCorner, (Point{400, 300}));
    // Released outside the window: Qt still delivers it, and the rectangle is the last move's,
    // which would otherwise take in the fact table and the straddling label.
    mouse.Release(Point{900, 700});

    QVERIFY(!f.view->rubberBanding);
    QVERIFY(SameItems(f.Selected(), {inside, insideToo, smallLabel, within}));
    QVERIFY(!straddling->selected);
    QVERIFY(!f.doc.IsModified());
}

void GestureSelectTest::pressPicksWithCtrl_data() {
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("clickedWasSelected");
    QTest::addColumn<bool>("otherStaysSelected");
    QTest::newRow("plain press on unselected") << false << false << false;
    QTest::newRow("ctrl press on unselected adds") << true << false << true;
    QTest::newRow("ctrl press on selected keeps all") << true << true << true;
    QTest::newRow("plain press on selected keeps all") << false << true << true;
}

void GestureSelectTest::pressPicksWithCtrl() {
    QFETCH(bool, ctrl);
    QFETCH(bool, clickedWasSelected);
    QFETCH(bool, otherStaysSelected);
    ViewFixture f;
    DimensionTable* clicked = f.AddDimension("Clicked", 100, 100);
    FactTable* other = f.AddFact("Other", 400, 100);
    f.Settle();
    other->selected = true;
    clicked->selected = clickedWasSelected;
    f.doc.SetModifiedFlag(false);

    GestureDriver mouse(*f.view);
    const auto mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    mouse.Press(Centre(*clicked), mods);
    mouse.Release(Centre(*clicked), mods);

    QVERIFY(clicked->selected);
    QCOMPARE(other->selected, otherStaysSelected);
    QVERIFY(!f.view->rubberBanding);
    QVERIFY(!f.doc.IsModified());
}

void GestureSelectTest::scrolledViewPicksUnderPointer() {
    ViewFixture f;
    DimensionTable* far = f.AddDimension("Far", 900, 700);
    f.Settle();
    f.view->HScroll(ScrollCode::ThumbTrack, 50);
    f.view->VScroll(ScrollCode::ThumbTrack, 50);
    QCOMPARE(f.view->canvasOrigin, (Point{-800, -600}));
    // Client point = canvas point + origin.
    const QPoint client(Centre(*far).x - 800, Centre(*far).y - 600);
    QTest::mouseClick(f.view.get(), Qt::LeftButton, Qt::NoModifier, client);
    QVERIFY(far->selected);
    QCOMPARE(f.view->lastPoint, Centre(*far));
}

void GestureSelectTest::dragMovesSelectionWithRelationshipEnds() {
    ViewFixture f;
    DimensionTable* a = f.AddDimension("A", 100, 100);
    FactTable* b = f.AddFact("B", 400, 150);
    DimensionTable* still = f.AddDimension("Still", 100, 300);
    Relationship* rel = f.Join(*a, *b);
    Relationship* toStill = f.Join(*still, *b);
    f.Settle();
    a->selected = true;
    b->selected = true;
    f.doc.SetModifiedFlag(false);
    const Point aAt{a->x, a->y}, bAt{b->x, b->y}, stillAt{still->x, still->y};
    const Point from = rel->fromPoint, to = rel->toPoint, mid{rel->midX, rel->midY};
    const Point stillFrom = toStill->fromPoint, stillTo = toStill->toPoint;

    GestureDriver mouse(*f.view);
    const Point start = Centre(*a);
    mouse.Drag(start, {Point{start.x + 4, start.y + 2}, Point{start.x + 10, start.y + 5}});

    QCOMPARE((Point{a->x, a->y}), (Point{aAt.x + 10, aAt.y + 5}));
    QCOMPARE((Point{b->x, b->y}), (Point{bAt.x + 10, bAt.y + 5}));
    QCOMPARE((Point{still->x, still->y}), stillAt);
    QCOMPARE(rel->fromPoint, (Point{from.x + 10, from.y + 5}));
    QCOMPARE(rel->toPoint, (Point{to.x + 10, to.y + 5}));
    // Both tables moved, yet the middle moves once, not twice.
    QCOMPARE((Point{rel->midX, rel->midY}), (Point{mid.x + 10, mid.y + 5}));
    // Only the end on the moved table follows.
    QCOMPARE(toStill->fromPoint, stillFrom);
    QCOMPARE(toStill->toPoint, (Point{stillTo.x + 10, stillTo.y + 5}));
    QVERIFY(a->selected && b->selected);
    QVERIFY(f.doc.IsModified());

    // The drag from press to release is one step: one Undo puts everything back.
    QCOMPARE(f.doc.UndoName(), std::string("Move"));
    f.doc.Undo();
    QCOMPARE((Point{a->x, a->y}), aAt);
    QCOMPARE((Point{b->x, b->y}), bAt);
    QCOMPARE(rel->fromPoint, from);
    QCOMPARE(toStill->toPoint, stillTo);
    QVERIFY(!f.doc.IsModified());
    f.doc.Redo();
    QCOMPARE((Point{a->x, a->y}), (Point{aAt.x + 10, aAt.y + 5}));
}

void GestureSelectTest::dragPastTheWindowEdgeStopsAtTheLastPointInside() {
    // A table pulled up over the toolbar would otherwise land above the canvas, where no
    // scrolling can reach it.
    ViewFixture f;
    DimensionTable* a = f.AddDimension("A", 100, 40);
    f.Settle();
    a->selected = true;
    GestureDriver mouse(*f.view);
    const Point start = Centre(*a);
    mouse.Drag(start, {Point{start.x, start.y - 30}, Point{start.x, -500}});
    QCOMPARE((Point{a->x, a->y}), (Point{100, 10}));
    QVERIFY(!f.view->rubberBanding);
}

void GestureSelectTest::dragRelationshipPart_data() {
    QTest::addColumn<RelationshipPart>("part");
    QTest::newRow("From end") << RelationshipPart::FromEnd;
    QTest::newRow("To end") << RelationshipPart::ToEnd;
    QTest::newRow("middle") << RelationshipPart::Middle;
}

void GestureSelectTest::dragRelationshipPart() {
    QFETCH(RelationshipPart, part);
    ViewFixture f;
    DimensionTable* a = f.AddDimension("A", 100, 100);
    FactTable* b = f.AddFact("B", 400, 100);
    // Tall enough that the ends placed at the bodies' middles need no fitting.
    for (Table* t : std::initializer_list<Table*>{a, b}) {
        for (int i = 0; i < 3; ++i) {
            t->AddAttributeNamed("row");
        }
    }
    Relationship* rel = f.Join(*a, *b);
    f.Settle();
    rel->PlaceEnds();
    a->selected = true;  // must not ride along: the press picks the relationship
    f.doc.SetModifiedFlag(false);
    const Point aAt{a->x, a->y};
    const Point oldFrom = rel->fromPoint, oldTo = rel->toPoint;

    // From leaves A's right side, To enters B's left side; each stub is 15 long.
    Point press;
    Point target;
    switch (part) {
        case RelationshipPart::FromEnd:
            press = Point{rel->fromPoint.x - 5, rel->fromPoint.y};
            target = Point{a->x + 50, a->y + a->height + 20};
            break;
        case RelationshipPart::ToEnd:
            press = Point{rel->toPoint.x + 5, rel->toPoint.y};
            target = Point{b->x + 30, b->y + b->height + 30};
            break;
        default:
            press = Point{rel->midX, rel->midY};
            target = Point{rel->midX + 37, rel->midY + 50};
            break;
    }
    QCOMPARE(rel->HitPart(press), part);

    GestureDriver mouse(*f.view);
    // A press, and for the middle a move along it, leave the line as it was: nothing changed.
    mouse.Press(press);
    if (part == RelationshipPart::Middle) {
        mouse.Move(Point{press.x, press.y + 40});
    }
    mouse.Release(press);
    QCOMPARE(rel->fromPoint, oldFrom);
    QCOMPARE(rel->toPoint, oldTo);
    QVERIFY(!f.doc.IsModified());

    mouse.Press(press);
    QCOMPARE(f.view->dragPart, part);
    QCOMPARE(f.view->dragRelationship, rel->Handle());
    mouse.Move(Point{(press.x + target.x) / 2, (press.y + target.y) / 2});
    mouse.Move(target);
    mouse.Release(target);

    switch (part) {
        case RelationshipPart::FromEnd: {
            const SnappedEnd snapped = SnapEndToTable(*a, target);
            QCOMPARE(rel->fromPoint, snapped.point);
            QCOMPARE(rel->fromSide, int32_t(BorderSide::Bottom));
            QCOMPARE(rel->toPoint, oldTo);
            break;
        }
        case RelationshipPart::ToEnd: {
            const SnappedEnd snapped = SnapEndToTable(*b, target);
            QCOMPARE(rel->toPoint, snapped.point);
            QCOMPARE(rel->toSide, int32_t(BorderSide::Bottom));
            QCOMPARE(rel->fromPoint, oldFrom);
            break;
        }
        default:
            QCOMPARE(rel->midX, target.x);
            QCOMPARE(rel->fromPoint, oldFrom);
            QCOMPARE(rel->toPoint, oldTo);
            break;
    }
    QCOMPARE((Point{a->x, a->y}), aAt);
    QVERIFY(rel->selected && !a->selected);
    QCOMPARE(f.view->dragPart, RelationshipPart::None);
    // The new shape is saved with the diagram: closing must offer to save it.
    QVERIFY(f.doc.IsModified());
}

void GestureSelectTest::labelCornerGripResizesThatLabelAlone() {
    ViewFixture f;
    DimensionTable* table = f.AddDimension("T", 100, 100);
    TextLabel* label = f.AddLabel(300, 300, 100, 80);
    f.Settle();
    table->selected = true;
    f.doc.SetModifiedFlag(false);

    GestureDriver mouse(*f.view);
    const Point corner{300, 300};
    mouse.Move(corner);
    QCOMPARE(f.view->cursor(), f.resources->SizeNWSECursor);
    mouse.Drag(corner, {Point{295, 296}, Point{290, 290}});

    QVERIFY(SameItems(f.Selected(), {label}));
    QCOMPARE(label->Box(), (Rect{290, 290, 400, 380}));
    QCOMPARE((Point{table->x, table->y}), (Point{100, 100}));
    QVERIFY(f.doc.IsModified());

    // The grip stays from the hover, so a press on the body after hovering it moves instead.
    const Point body{340, 330};
    mouse.Move(body);
    mouse.Drag(body, {Point{350, 340}});
    QCOMPARE(label->Box(), (Rect{300, 300, 410, 390}));
}

void GestureSelectTest::hoverCursor_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<Point>("at");
    QTest::addColumn<QString>("expected");
    // Fixture below: table T at (100, 100), table U at (400, 100) joined by a relationship,
    // a label at (100, 300) of 100 x 80. A point with y = -1 stands for the relationship's
    // middle, which depends on the tables' drawn heights.
    const int select = int(CanvasMode::Select), connect = int(CanvasMode::Connect);
    QTest::newRow("nothing") << select << Point{650, 500} << "Arrow";
    QTest::newRow("table") << select << Point{150, 120} << "Move";
    QTest::newRow("relationship middle") << select << Point{305, -1} << "Move";
    QTest::newRow("label body") << select << Point{150, 340} << "Move";
    QTest::newRow("label top edge") << select << Point{150, 301} << "SizeNS";
    QTest::newRow("label right edge") << select << Point{199, 340} << "SizeWE";
    QTest::newRow("label bottom right") << select << Point{201, 381} << "SizeNWSE";
    QTest::newRow("label bottom left") << select << Point{99, 380} << "SizeNESW";
    QTest::newRow("connect: nothing") << connect << Point{650, 500} << "Connect";
    QTest::newRow("connect: table") << connect << Point{150, 120} << "ConnectHit";
    QTest::newRow("connect: label") << connect << Point{150, 340} << "ConnectHit";
    QTest::newRow("connect: relationship") << connect << Point{305, -1} << "Connect";
}

void GestureSelectTest::hoverCursor() {
    QFETCH(int, mode);
    QFETCH(Point, at);
    QFETCH(QString, expected);
    ViewFixture f;
    DimensionTable* t = f.AddDimension("T", 100, 100);
    FactTable* u = f.AddFact("U", 400, 100);
    f.AddLabel(100, 300, 100, 80);
    Relationship* rel = f.Join(*t, *u);
    f.Settle();
    rel->PlaceEnds();
    if (at.y == -1) {
        at = Point{rel->midX, rel->midY};
    }
    const AppResources& r = *f.resources;
    const std::map<QString, const QCursor*> cursors = {
        {"Arrow", &r.ArrowCursor},       {"Move", &r.MoveCursor},
        {"SizeNS", &r.SizeNSCursor},     {"SizeWE", &r.SizeWECursor},
        {"SizeNWSE", &r.SizeNWSECursor}, {"SizeNESW", &r.SizeNESWCursor},
        {"Connect", &r.ConnectCursor},   {"ConnectHit", &r.ConnectHitCursor},
    };
    f.app.canvasMode = CanvasMode(mode);
    // Start from a cursor that no case expects, so that a handler that sets nothing fails.
    f.view->setCursor(Qt::WaitCursor);

    GestureDriver mouse(*f.view);
    mouse.Move(at);
    QCOMPARE(f.view->cursor(), *cursors.at(expected));
}

void GestureSelectTest::hoverShowsAndHidesLabelFrame() {
    ViewFixture f;
    // Added first, so the table is in front of the label it covers.
    DimensionTable* front = f.AddDimension("Front", 150, 150);
    TextLabel* label = f.AddLabel(100, 100, 150, 150);
    f.Settle();
    GestureDriver mouse(*f.view);
    // Paintings asked for by a hover, once the queue has run out.
    auto paintsAfter = [&f](const std::function<void()>& hover) {
        QTest::qWait(20);
        const uint64_t before = f.view->PaintCount();
        hover();
        QTest::qWait(20);
        return f.view->PaintCount() - before;
    };

    QCOMPARE(paintsAfter([&] { mouse.Move(Point{120, 120}); }), uint64_t(1));
    QVERIFY(label->hot);
    QCOMPARE(label->grip, LabelGrip::Body);
    // Still on the label: its frame stays, nothing to paint.
    QCOMPARE(paintsAfter([&] { mouse.Move(Point{125, 125}); }), uint64_t(0));
    // Over the part of the table in front that sticks out of the label: the label is not
    // asked and keeps its state, though the point is off the label.
    const Point offLabel{257, front->y + 5};
    QVERIFY(front->HitTest(offLabel) && !label->HitTest(offLabel));
    QCOMPARE(paintsAfter([&] { mouse.Move(offLabel); }), uint64_t(0));
    QVERIFY(label->hot);
    QCOMPARE(f.view->cursor(), f.resources->MoveCursor);
    QCOMPARE(paintsAfter([&] { mouse.Move(Point{600, 500}); }), uint64_t(1));
    QVERIFY(!label->hot);
    QCOMPARE(label->grip, LabelGrip::None);
    QCOMPARE(f.view->cursor(), f.resources->ArrowCursor);

    // The pointer leaves the window straight from the label's corner (to the toolbar, say):
    // the label keeps its state, so the arrow keys still resize it from that corner.
    mouse.Move(Point{label->x + 1, label->y + 1});
    QCOMPARE(label->grip, LabelGrip::TopLeft);
    QEvent leave(QEvent::Leave);
    QCOMPARE(paintsAfter([&] { QApplication::sendEvent(f.view.get(), &leave); }), uint64_t(0));
    QVERIFY(label->hot);
    QCOMPARE(label->grip, LabelGrip::TopLeft);
}

void GestureSelectTest::doubleClickOpensEditorOfPickedItem_data() {
    QTest::addColumn<QString>("on");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    using K = FakeEditor::Kind;
    const int select = int(CanvasMode::Select), connect = int(CanvasMode::Connect);
    QTest::newRow("fact table") << "fact" << select << int(K::Facts);
    QTest::newRow("dimension table") << "dimension" << select << int(K::Dimensions);
    QTest::newRow("label") << "label" << select << int(K::Labels);
    QTest::newRow("relationship middle") << "relationship" << select << int(K::Relationships);
    QTest::newRow("empty canvas") << "empty" << select << int(K::None);
    QTest::newRow("connect mode: fact table") << "fact" << connect << int(K::Facts);
}

void GestureSelectTest::doubleClickOpensEditorOfPickedItem() {
    QFETCH(QString, on);
    QFETCH(int, mode);
    QFETCH(int, kind);
    ViewFixture f;
    DimensionTable* dim = f.AddDimension("Dim", 100, 100);
    FactTable* fact = f.AddFact("Fact", 400, 100);
    TextLabel* label = f.AddLabel(100, 300, 100, 80);
    Relationship* rel = f.Join(*dim, *fact);
    f.Settle();
    rel->PlaceEnds();
    f.app.canvasMode = CanvasMode(mode);
    const std::map<QString, std::pair<Point, const DiagramItem*>> targets = {
        {"fact", {Centre(*fact), fact}},       {"dimension", {Centre(*dim), dim}},
        {"label", {Point{150, 340}, label}},   {"relationship", {Point{rel->midX, rel->midY}, rel}},
        {"empty", {Point{650, 500}, nullptr}},
    };
    const auto& [at, item] = targets.at(on);
    const size_t relationships = f.doc.GetRelationships().size();

    GestureDriver mouse(*f.view);
    mouse.DoubleClick(at);

    QCOMPARE(int(f.editor.kind), kind);
    QCOMPARE(f.editor.calls, item != nullptr ? 1 : 0);
    QCOMPARE(f.editor.first, item);
    QCOMPARE(f.view->dragPart, RelationshipPart::None);
    QVERIFY(!f.view->connecting);
    // In connect mode the first click ends a connection on the item itself: nothing joins.
    QCOMPARE(f.doc.GetRelationships().size(), relationships);
}

QTEST_MAIN(GestureSelectTest)
#include "gesture_select_qtest.moc"
