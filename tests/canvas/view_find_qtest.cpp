// The find bar and the zoom commands: what matches, cycling through the matches, Escape giving
// the keyboard back, and fitting the diagram or the selection into the window.

#include <QLabel>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QTest>

#include "canvas/command_ids.h"
#include "canvas/find_bar.h"
#include "gesture_driver.h"
#include "platform/text_codec.h"

using namespace vorlan;
using namespace vorlan::testing;

namespace {

// The status texts the view is given, as the main window would show them.
struct StatusTips : QObject {
    bool seen = false;
    QString last = QStringLiteral("none");
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StatusTip) {
            seen = true;
            last = static_cast<QStatusTipEvent*>(event)->tip();
        }
        return false;
    }
};

void AddAttribute(Table& table, const std::string& name) {
    auto attribute = std::make_unique<Attribute>();
    attribute->name = name;
    table.AddAttribute(std::move(attribute));
}

// Shown inside the rect narrowed by `mx` and `my` on each side.
bool ShowsWithin(const Rect& shown, const DiagramItem& item, int32_t mx, int32_t my) {
    Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    item.AddToBounds(r);
    return shown.left + mx <= r.left && r.right <= shown.right - mx && shown.top + my <= r.top &&
           r.bottom <= shown.bottom - my;
}

bool Shows(const Rect& shown, const DiagramItem& item) {
    return ShowsWithin(shown, item, 0, 0);
}

// Well inside the window: a fifth of its size away from every edge.
bool ShowsWell(const Rect& shown, const DiagramItem& item) {
    return ShowsWithin(shown, item, shown.Width() / 5, shown.Height() / 5);
}

}  // namespace

class ViewFindTest : public QObject {
    Q_OBJECT
  private slots:
    void whatMatches_data();
    void whatMatches();
    void cyclesThroughMatchesAndGivesTheKeyboardBack();
    void fitDiagramAndSelection();
};

void ViewFindTest::whatMatches_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    // In reading order: top to bottom, then left to right.
    QTest::newRow("table names, any case") << "CUSTOMER" << QStringList{"Customer", "customer_x"};
    QTest::newRow("accents ignored both ways")
        << QString::fromUtf8("cafe") << QStringList{QString::fromUtf8("Café"), "Label"};
    QTest::newRow("accented query")
        << QString::fromUtf8("CAFÉ") << QStringList{QString::fromUtf8("Café"), "Label"};
    QTest::newRow("attribute names") << "amount" << QStringList{"Sales"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
    QTest::newRow("empty query matches nothing") << "" << QStringList{};
}

void ViewFindTest::whatMatches() {
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    ViewFixture f;
    f.AddDimension("customer_x", 300, 100);
    DimensionTable* customer = f.AddDimension("Customer", 100, 100);
    f.AddDimension(ToLocal(QString::fromUtf8("Café")), 100, 50);
    FactTable* sales = f.AddFact("Sales", 500, 300);
    AddAttribute(*sales, "Net_Amount");
    TextLabel* label = f.AddLabel(100, 400, 100, 40);
    label->text = ToLocal(QString::fromUtf8("Best CAFE in town"));
    // A relationship has no name of its own to find.
    f.Join(*sales, *customer);

    QStringList names;
    for (const ItemHandle handle : FindMatches(f.doc, query)) {
        const DiagramItem* item = f.doc.Resolve(handle);
        names << (item->TypeCode() == kLabelCode
                      ? QStringLiteral("Label")
                      : FromLocal(static_cast<const Table*>(item)->name));
    }
    QCOMPARE(names, found);
}

void ViewFindTest::cyclesThroughMatchesAndGivesTheKeyboardBack() {
    ViewFixture f;
    // Three matches far apart, and one that is not a match.
    DimensionTable* a = f.AddDimension("Date_A", 100, 100);
    DimensionTable* b = f.AddDimension("Date_B", 6000, 2000);
    DimensionTable* c = f.AddDimension("Date_C", -3000, 9000);
    f.AddDimension("Other", 300, 300);
    f.doc.EditAddItems("Add", [] {});
    f.Settle();
    VorlanView& v = *f.view;
    v.activateWindow();
    v.HandleCommand(cmd::EditFind);
    FindBar& bar = v.Finder();
    QVERIFY(bar.isVisible());
    auto* edit = bar.findChild<QLineEdit*>(QStringLiteral("FindText"));
    QVERIFY(edit != nullptr);
    QTest::keyClicks(edit, QStringLiteral("date"));
    QCOMPARE(bar.Matches().size(), size_t(3));
    // Typing went to the first match.
    QCOMPARE(f.Selected(), (std::vector<DiagramItem*>{a}));
    QCOMPARE(bar.CountText(), QStringLiteral("1 of 3"));

    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.Selected(), (std::vector<DiagramItem*>{b}));
    QVERIFY(ShowsWell(v.VisibleCanvasRect(), *b));
    QTest::keyClick(edit, Qt::Key_F3);
    QCOMPARE(f.Selected(), (std::vector<DiagramItem*>{c}));
    QVERIFY(ShowsWell(v.VisibleCanvasRect(), *c));
    QCOMPARE(bar.CountText(), QStringLiteral("3 of 3"));
    // Past the last comes the first, and back again.
    QTest::keyClick(edit, Qt::Key_F3);
    QCOMPARE(f.Selected(), (std::vector<DiagramItem*>{a}));
    QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(f.Selected(), (std::vector<DiagramItem*>{c}));
    QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("FindCount"))->text(), QStringLiteral("3 of 3"));

    // Escape closes the bar and takes its count out of the status bar; the match stays
    // selected and the arrows move it.
    StatusTips tips;
    v.installEventFilter(&tips);
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!bar.isVisible());
    QCOMPARE(tips.last, QString());
    QVERIFY(tips.seen);
    QVERIFY(c->selected);
    QVERIFY(!edit->hasFocus());
    v.HandleCommand(cmd::MoveRight);
    QCOMPARE(c->x, -2999);
    // F3 on the canvas still steps, and a match that was deleted is dropped.
    f.doc.SetSelection({a->Handle()});
    f.doc.EditDeleteSelection();
    QTest::keyClick(&v, Qt::Key_F3);
    QCOMPARE(bar.Matches().size(), size_t(2));
    QCOMPARE(f.Selected(), (std::vector<DiagramItem*>{b}));
}

void ViewFindTest::fitDiagramAndSelection() {
    ViewFixture f;
    DimensionTable* near = f.AddDimension("Near", 100, 100);
    DimensionTable* far = f.AddDimension("Far", 12000, -8000);
    f.doc.EditAddItems("Add", [] {});
    f.Settle();
    VorlanView& v = *f.view;
    // An empty selection fits nothing.
    v.HandleCommand(cmd::ViewFitSelection);
    QCOMPARE(v.Zoom(), 1.0);
    v.HandleCommand(cmd::ViewFitDiagram);
    QVERIFY(v.Zoom() < 0.1);
    QVERIFY(Shows(v.VisibleCanvasRect(), *near));
    QVERIFY(Shows(v.VisibleCanvasRect(), *far));
    // A click on the fitted far table still picks it.
    GestureDriver mouse(v);
    v.grab();
    mouse.Press(Point{far->x + 40, far->y + 20});
    mouse.Release(Point{far->x + 40, far->y + 20});
    QVERIFY(far->selected);

    v.HandleCommand(cmd::ViewFitSelection);
    QCOMPARE(v.Zoom(), MaxZoom);
    QVERIFY(Shows(v.VisibleCanvasRect(), *far));
    QVERIFY(!Shows(v.VisibleCanvasRect(), *near));
    v.HandleCommand(cmd::ViewActualSize);
    QCOMPARE(v.Zoom(), 1.0);
    QVERIFY(Shows(v.VisibleCanvasRect(), *far));
    v.HandleCommand(cmd::ViewZoomOut);
    QCOMPARE(v.Zoom(), 0.75);
    v.HandleCommand(cmd::ViewZoomIn);
    v.HandleCommand(cmd::ViewZoomIn);
    QCOMPARE(v.Zoom(), 1.25);
}

QTEST_MAIN(ViewFindTest)
#include "view_find_qtest.moc"
