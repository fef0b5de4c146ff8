// Connect mode, the item context menu, and gestures that outlive a change of mode.

#include <QContextMenuEvent>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

#include "gesture_driver.h"

using namespace vorlan;
using namespace vorlan::testing;

Q_DECLARE_METATYPE(vorlan::PromptAnswer)

namespace {

struct StatusTips : QObject {
    QStringList seen;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) {
            seen << static_cast<QStatusTipEvent*>(event)->tip();
        }
        return false;
    }
};

// Runs `act` on the popup once it is up; `seen` tells whether one came up at all. A popup
// that nobody expected is closed, so that a wrong menu fails the test instead of hanging it.
void WhenPopupOpens(bool& seen, std::function<void(QMenu&)> act) {
    QTimer::singleShot(50, [&seen, act] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            act(*menu);
            if (menu->isVisible()) {
                menu->close();
            }
        }
    });
}

}  // namespace

class GestureConnectTest : public QObject {
    Q_OBJECT

  private slots:
    void dimensionToFactJoinsWithoutQuestion();
    void twoDimensionsAskThePrompt_data();
    void twoDimensionsAskThePrompt();
    void gestureWithoutBothItemsCreatesNothing_data();
    void gestureWithoutBothItemsCreatesNothing();
    void pressOnOverlapTakesTheBackItem();
    void releaseOutsideWindowEndsConnection();
    void modeChangeDuringGesture();
    void itemDeletedDuringGesture();
    void contextMenuOnlyOverHitItems();
    void contextMenuCommandActsOnItem();
    void contextMenuFromTheKeyboard();
};

void GestureConnectTest::dimensionToFactJoinsWithoutQuestion() {
    ViewFixture f;
    DimensionTable* dim = f.AddDimension("Customer", 100, 100);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    f.Settle();
    f.doc.SetModifiedFlag(false);
    f.app.canvasMode = CanvasMode::Connect;

    GestureDriver mouse(*f.view);
    mouse.Press(Centre(*dim));
    QVERIFY(f.view->connecting);
    QCOMPARE(f.view->connectSource, dim->Handle());
    mouse.Move(Point{300, 130});
    QCOMPARE(f.view->connectEnd, (Point{300, 130}));
    QCOMPARE(f.view->connectStart, Centre(*dim));
    mouse.Release(Centre(*fact));

    QCOMPARE(f.prompt.calls, 0);
    const ItemList rels = f.doc.GetRelationships();
    QCOMPARE(rels.size(), size_t(1));
    auto* rel = static_cast<Relationship*>(rels.front());
    QCOMPARE(rel->fromTable, dim);
    QCOMPARE(rel->toTable, fact);
    QCOMPARE(rel->Kind(), RelationshipKind::OneToMany);
    QVERIFY(!f.view->connecting);
    QVERIFY(f.doc.IsModified());

    // The same gesture again: the relationship exists, yet the document counts as modified.
    f.doc.SetModifiedFlag(false);
    mouse.Drag(Centre(*dim), {Centre(*fact)});
    QCOMPARE(f.doc.GetRelationships().size(), size_t(1));
    QVERIFY(f.doc.IsModified());
}

void GestureConnectTest::twoDimensionsAskThePrompt_data() {
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<int>("kind");  // -1: nothing created
    QTest::newRow("1 : M") << PromptAnswer::OneToMany << int(RelationshipKind::OneToMany);
    QTest::newRow("M : N") << PromptAnswer::ManyToMany << int(RelationshipKind::ManyToMany);
    QTest::newRow("Cancel") << PromptAnswer::Cancel << -1;
}

void GestureConnectTest::twoDimensionsAskThePrompt() {
    QFETCH(PromptAnswer, answer);
    QFETCH(int, kind);
    ViewFixture f;
    DimensionTable* source = f.AddDimension("Product", 100, 100);
    DimensionTable* target = f.AddDimension("Brand", 400, 100);
    f.Settle();
    f.doc.SetModifiedFlag(false);
    f.app.canvasMode = CanvasMode::Connect;
    f.prompt.answer = answer;

    GestureDriver mouse(*f.view);
    mouse.Drag(Centre(*source), {Point{250, 120}, Centre(*target)});

    QCOMPARE(f.prompt.calls, 1);
    QCOMPARE(f.prompt.lastSource, std::string("Product"));
    QCOMPARE(f.prompt.lastTarget, std::string("Brand"));
    const ItemList rels = f.doc.GetRelationships();
    if (kind < 0) {
        QVERIFY(rels.empty());
    } else {
        QCOMPARE(rels.size(), size_t(1));
        auto* rel = static_cast<Relationship*>(rels.front());
        QCOMPARE(rel->fromTable, source);
        QCOMPARE(rel->toTable, target);
        QCOMPARE(rel->kind, kind);
    }
    // Cancel too: a connection that ends over an item marks the document.
    QVERIFY(f.doc.IsModified());
}

void GestureConnectTest::gestureWithoutBothItemsCreatesNothing_data() {
    QTest::addColumn<bool>("pressOnTable");
    QTest::addColumn<bool>("releaseOnTable");
    QTest::newRow("release on empty canvas") << true << false;
    QTest::newRow("press on empty canvas") << false << true;
}

void GestureConnectTest::gestureWithoutBothItemsCreatesNothing() {
    QFETCH(bool, pressOnTable);
    QFETCH(bool, releaseOnTable);
    ViewFixture f;
    DimensionTable* dim = f.AddDimension("Customer", 100, 100);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    f.Settle();
    f.doc.SetModifiedFlag(false);
    f.app.canvasMode = CanvasMode::Connect;
    const Point empty{650, 500};

    GestureDriver mouse(*f.view);
    mouse.Press(pressOnTable ? Centre(*dim) : empty);
    QCOMPARE(f.view->connecting, pressOnTable);
    mouse.Move(Point{300, 300});
    mouse.Release(releaseOnTable ? Centre(*fact) : empty);

    QVERIFY(f.doc.GetRelationships().empty());
    QVERIFY(!f.doc.IsModified());
    QVERIFY(!f.view->connecting);  // the rubber line is gone with the repaint
}

void GestureConnectTest::pressOnOverlapTakesTheBackItem() {
    ViewFixture f;
    DimensionTable* front = f.AddDimension("Front", 100, 100);
    DimensionTable* back = f.AddDimension("Back", 130, 110);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    f.Settle();
    f.app.canvasMode = CanvasMode::Connect;

    GestureDriver mouse(*f.view);
    const Point overlap{150, 120};
    QVERIFY(front->HitTest(overlap) && back->HitTest(overlap));
    mouse.Drag(overlap, {Centre(*fact)});

    const ItemList rels = f.doc.GetRelationships();
    QCOMPARE(rels.size(), size_t(1));
    QCOMPARE(static_cast<Relationship*>(rels.front())->fromTable, back);
}

void GestureConnectTest::releaseOutsideWindowEndsConnection() {
    // A second table lies at the canvas point of the release, but where the canvas is not
    // shown: beyond the window's bottom edge, or under the vertical scroll bar.
    for (const bool underBar : {false, true}) {
        ViewFixture f;
        DimensionTable* dim = f.AddDimension("Customer", 100, 100);
        const QSize area = f.view->CanvasAreaSize();
        DimensionTable* hidden = underBar ? f.AddDimension("Hidden", area.width() - 40, 300)
                                          : f.AddDimension("Hidden", 100, 100 + f.view->height());
        f.Settle();
        f.doc.SetModifiedFlag(false);
        f.app.canvasMode = CanvasMode::Connect;
        const Point release = underBar ? Point{area.width() + 5, hidden->y + 10} : Centre(*hidden);

        GestureDriver mouse(*f.view);
        mouse.Press(Centre(*dim));
        mouse.Move(Point{150, 120});
        mouse.Move(release);  // off the canvas: not followed
        QCOMPARE(f.view->connectEnd, (Point{150, 120}));
        mouse.Release(release);

        QVERIFY(!f.view->connecting);
        QVERIFY(f.doc.GetRelationships().empty());
        QVERIFY(!f.doc.IsModified());
    }
}

void GestureConnectTest::modeChangeDuringGesture() {
    ViewFixture f;
    DimensionTable* dim = f.AddDimension("Customer", 100, 100);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    f.Settle();
    f.doc.SetModifiedFlag(false);
    GestureDriver mouse(*f.view);

    // A connection drag that ends in select mode creates nothing.
    f.app.canvasMode = CanvasMode::Connect;
    mouse.Press(Centre(*dim));
    f.app.canvasMode = CanvasMode::Select;
    mouse.Release(Centre(*fact));
    QVERIFY(!f.view->connecting);
    QVERIFY(f.doc.GetRelationships().empty());
    QVERIFY(!f.doc.IsModified());

    // A rubber band survives a release in connect mode and ends at the next select release.
    mouse.Press(Point{50, 50});
    mouse.Move(Point{600, 300});
    f.app.canvasMode = CanvasMode::Connect;
    mouse.Release(Centre(*fact));
    QVERIFY(f.view->rubberBanding);
    QVERIFY(!dim->selected && !fact->selected);
    f.app.canvasMode = CanvasMode::Select;
    mouse.Release(Point{600, 300});
    QVERIFY(!f.view->rubberBanding);
    QVERIFY(dim->selected && fact->selected);
}

void GestureConnectTest::itemDeletedDuringGesture() {
    // A command may delete what a held button refers to; the gesture must then end quietly.
    ViewFixture f;
    DimensionTable* source = f.AddDimension("Source", 100, 100);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    DimensionTable* other = f.AddDimension("Other", 100, 300);
    Relationship* rel = f.Join(*other, *fact);
    f.Settle();
    rel->PlaceEnds();
    GestureDriver mouse(*f.view);

    f.app.canvasMode = CanvasMode::Connect;
    mouse.Press(Centre(*source));
    f.doc.DeleteItemById(source->id);
    mouse.Release(Centre(*fact));
    QVERIFY(f.doc.GetRelationships().size() == 1);

    f.app.canvasMode = CanvasMode::Select;
    const Point fromEnd{rel->fromPoint.x - 5, rel->fromPoint.y};
    mouse.Press(fromEnd);
    QCOMPARE(f.view->dragRelationship, rel->Handle());
    f.doc.DeleteItemById(other->id);  // takes its relationship along
    mouse.Move(Point{fromEnd.x + 30, fromEnd.y + 30});
    mouse.Release(Point{fromEnd.x + 30, fromEnd.y + 30});
    QVERIFY(f.doc.GetRelationships().empty());
    QCOMPARE(f.view->dragPart, RelationshipPart::None);
}

void GestureConnectTest::contextMenuOnlyOverHitItems() {
    ViewFixture f;
    DimensionTable* dim = f.AddDimension("Customer", 100, 100);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    Relationship* rel = f.Join(*dim, *fact);
    f.Settle();
    rel->PlaceEnds();
    GestureDriver mouse(*f.view);

    for (const Point at : {Point{650, 500}, Point{rel->midX, rel->midY}}) {
        bool seen = false;
        WhenPopupOpens(seen, [](QMenu&) {});
        mouse.Press(at, Qt::NoModifier, Qt::RightButton);
        mouse.Release(at, Qt::NoModifier, Qt::RightButton);
        QTest::qWait(100);
        QVERIFY(!seen);
        QCOMPARE(f.view->contextItem, ItemHandle(0));
    }

    // A table reaching under the vertical scroll bar: a right release over the bar is not
    // over the canvas, and opens no menu for the hidden part of the table.
    const QSize area = f.view->CanvasAreaSize();
    DimensionTable* under = f.AddDimension("Under", area.width() - 50, 300);
    f.Settle();
    const Point overBar{area.width() + 5, 320};
    QVERIFY(under->HitTest(overBar));
    bool seen = false;
    WhenPopupOpens(seen, [](QMenu&) {});
    mouse.Press(Point{under->x + 10, 320}, Qt::NoModifier, Qt::RightButton);
    mouse.Release(overBar, Qt::NoModifier, Qt::RightButton);
    QTest::qWait(100);
    QVERIFY(!seen);
    QCOMPARE(f.view->contextItem, ItemHandle(0));
}

void GestureConnectTest::contextMenuCommandActsOnItem() {
    ViewFixture f;
    DimensionTable* dim = f.AddDimension("Customer", 100, 100);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    f.Settle();
    fact->selected = true;
    QCOMPARE(f.doc.IndexOf(dim), int64_t(0));
    GestureDriver mouse(*f.view);

    // The prompts that reach the view's window, where its status bar shows them.
    StatusTips tips;
    f.view->installEventFilter(&tips);
    bool seen = false;
    QStringList texts;
    WhenPopupOpens(seen, [&texts](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->isVisible()) {
                texts << action->text();
            }
        }
        for (QAction* action : menu.actions()) {
            if (action->text() == "Send to Back") {
                menu.setActiveAction(action);
                QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier,
                                  menu.actionGeometry(action).center());
            }
        }
    });
    mouse.Press(Centre(*dim), Qt::NoModifier, Qt::RightButton);
    mouse.Release(Centre(*dim), Qt::NoModifier, Qt::RightButton);

    QVERIFY(seen);
    // A dimension table offers to become a fact table, and nothing else of that kind.
    QCOMPARE(texts, (QStringList{"Bring to Front", "Send to Back", "Convert to &Fact Table"}));
    QVERIFY(tips.seen.contains("Send object to background"));
    QCOMPARE(tips.seen.last(), QString());  // cleared when the menu closed
    QCOMPARE(f.view->contextItem, dim->Handle());
    QCOMPARE(f.doc.IndexOf(dim), int64_t(f.doc.ItemCount() - 1));
    QCOMPARE(f.view->cursor(), f.resources->ArrowCursor);
    // The right button never changes the selection.
    QVERIFY(!dim->selected && fact->selected);
}

// The Menu key and Shift+F10 open the menu of the front-most selected item that has one.
void GestureConnectTest::contextMenuFromTheKeyboard() {
    ViewFixture f;
    DimensionTable* dim = f.AddDimension("Customer", 100, 100);
    FactTable* fact = f.AddFact("Sales", 400, 100);
    Relationship* rel = f.Join(*dim, *fact);
    f.Settle();
    auto menuKey = [&f] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                f.view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(f.view.get(), &event);
    };

    // Nothing selected, or only a relationship: no menu.
    for (bool relationshipSelected : {false, true}) {
        rel->selected = relationshipSelected;
        bool seen = false;
        WhenPopupOpens(seen, [](QMenu&) {});
        menuKey();
        QTest::qWait(100);
        QVERIFY(!seen);
        QCOMPARE(f.view->contextItem, ItemHandle(0));
    }

    dim->selected = true;
    QCOMPARE(f.doc.IndexOf(dim), int64_t(1));
    bool seen = false;
    QPoint shownAt;
    WhenPopupOpens(seen, [&shownAt](QMenu& menu) {
        shownAt = menu.pos();
        for (QAction* action : menu.actions()) {
            if (action->text() == "Send to Back") {
                QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier,
                                  menu.actionGeometry(action).center());
            }
        }
    });
    menuKey();
    QVERIFY(seen);
    QCOMPARE(f.view->contextItem, dim->Handle());
    QCOMPARE(f.doc.IndexOf(dim), int64_t(f.doc.ItemCount() - 1));
    // At the item, not wherever the pointer happens to be.
    QCOMPARE(f.view->mapFromGlobal(shownAt), QPoint(dim->x + 10, dim->y + 10));

    // Shift+F10 does the same.
    seen = false;
    f.view->contextItem = 0;
    WhenPopupOpens(seen, [](QMenu&) {});
    QTest::keyClick(f.view.get(), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(seen);
    QCOMPARE(f.view->contextItem, dim->Handle());
}

QTEST_MAIN(GestureConnectTest)
#include "gesture_connect_qtest.moc"
