// What assistive technology sees, read from the toolkit's accessibility tree: every control of
// the dialogs named, the canvas's items and its selection, every command within the keyboard's
// reach.
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <memory>
#include <set>

#include "app/child_frame.h"
#include "app/command_table.h"
#include "app/main_frame.h"
#include "app/view_accessibility.h"
#include "app/vorlan_app.h"
#include "app_test_support.h"
#include "canvas/vorlan_view.h"
#include "dialogs/dimension_tables_dialog.h"
#include "dialogs/fact_tables_dialog.h"
#include "dialogs/labels_dialog.h"
#include "dialogs/new_relationship_dialog.h"
#include "dialogs/relationships_dialog.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

namespace {

// The controls a user works with: each must be named.
bool NeedsName(QAccessible::Role role) {
    // Controls of other roles are not reported themselves, but Unnamed still looks at their
    // children.
    switch (role) {
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::PushButton:
        case QAccessible::RadioButton:
        case QAccessible::CheckBox:
        case QAccessible::ComboBox:
            return true;
        default:
            return false;
    }
}

// The unnamed controls under the interface, by object name.
void Unnamed(QAccessibleInterface* node, QStringList& found) {
    // Qt may return no interface for an object or a child, so the walk accepts null and passes
    // over it.
    if (node == nullptr) {
        return;
    }
    // A read-only text box is read out by its content, as a label is.
    const bool display = node->role() == QAccessible::EditableText && node->state().readOnly;
    // A name made only of spaces counts as missing.
    if (NeedsName(node->role()) && !display && node->text(QAccessible::Name).trimmed().isEmpty()) {
        found << (node->object() != nullptr ? node->object()->objectName()
                                            : QStringLiteral("(no object)"));
    }
    // The walk goes on below a control whether or not it was reported, so one pass finds all the
    // gaps of a dialog.
    for (int i = 0; i < node->childCount(); ++i) {
        Unnamed(node->child(i), found);
    }
}

// Records what assistive technology is told.
struct EventLog {
    EventLog() {
        // The sink holds a pointer to this log, so the log must stay where it is until its
        // destructor takes the sink away. There is one sink, so only one log can listen at a time.
        SetAccessibilityEventSink([this](QAccessibleEvent* event) {
            QAccessibleInterface* about = event->accessibleInterface();
            // The name is copied at once, because the interface may be gone by the time a test
            // looks at the list.
            events.push_back({event->type(), about ? about->text(QAccessible::Name) : QString()});
        });
    }
    ~EventLog() { SetAccessibilityEventSink(nullptr); }
    bool Has(QAccessible::Event type, const QString& name = QString()) const {
        for (const auto& [t, n] : events) {
            // A null name, the default, matches an event of that type from any object.
            if (t == type && (name.isNull() || n == name)) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::pair<QAccessible::Event, QString>> events;
};

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

  private:
    // Made anew for each test by init; child_ is the document window it opens, which the test only
    // borrows.
    std::unique_ptr<VorlanApp> app_;
    ChildFrame* child_ = nullptr;

  private slots:
    void init() {
        ResetTestProfile();
        app_ = std::make_unique<VorlanApp>();
        QVERIFY(app_->InitInstance({QStringLiteral("vorlan")}, StartOptions{false, true}));
        child_ = app_->NewDocument();
    }

    void cleanup() {
        // The tests change the document, so the flag is cleared before the application goes:
        // nothing is left that would count as unsaved. The child must not be used after the reset.
        child_->Document().SetModifiedFlag(false);
        app_.reset();
    }

    void everyDialogControlIsNamed() {
        VorlanDoc& doc = child_->Document();
        // One item of each kind, so that the dialogs opened on the document have something to
        // show.
        auto* fact = doc.Add(std::make_unique<FactTable>());
        fact->AddAttributeNamed("Amount");
        doc.Add(std::make_unique<DimensionTable>())->AddAttributeNamed("Key");
        doc.Add(std::make_unique<TextLabel>());
        const VorlanView& view = *child_->View();
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<FactTablesDialog>(doc, view));
        dialogs.push_back(std::make_unique<DimensionTablesDialog>(doc, view));
        dialogs.push_back(std::make_unique<RelationshipsDialog>(doc, view));
        dialogs.push_back(std::make_unique<LabelsDialog>(doc, view));
        dialogs.push_back(std::make_unique<NewRelationshipDialog>());
        for (const auto& dialog : dialogs) {
            dialog->show();
            // The tree is read only once the window is on screen, with its controls created and
            // shown.
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QStringList unnamed;
            Unnamed(QAccessible::queryAccessibleInterface(dialog.get()), unnamed);
            // On failure the message gives the dialog's title and the object names of the controls
            // to fix.
            QVERIFY2(unnamed.isEmpty(), qPrintable(dialog->windowTitle() + QStringLiteral(": ") +
                                                   unnamed.join(QLatin1Char(' '))));
            dialog->hide();
        }
        // A name box is named by the label above it, which takes the user to it.
        auto* factName = dialogs[0]->findChild<QWidget*>(QStringLiteral("idc1007"));
        // The lookup depends on the fact tables dialog having been pushed first.
        QVERIFY(factName != nullptr);
        QCOMPARE(QAccessible::queryAccessibleInterface(factName)->text(QAccessible::Name),
                 QStringLiteral("Fact Table Name"));
    }

    // The canvas lists its items by name and kind, and tells when the selection changes.
    void canvasReportsItsItemsAndSelection() {
        VorlanDoc& doc = child_->Document();
        auto* customer = doc.Add(std::make_unique<DimensionTable>());
        customer->name = "Customer";
        customer->x = 20;
        customer->y = 30;
        auto* label = doc.Add(std::make_unique<TextLabel>());
        label->text = "Sales star\r\nsecond line";
        label->x = 300;
        VorlanView* view = child_->View();
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(view);
        QVERIFY(canvas != nullptr);
        QCOMPARE(canvas->role(), QAccessible::Canvas);
        QCOMPARE(canvas->childCount(), 2);
        // Children of the canvas are numbered as the document's items are, so IndexOf gives the
        // child index.
        QAccessibleInterface* table = canvas->child(int(doc.IndexOf(customer)));
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Customer"));
        QCOMPARE(table->text(QAccessible::Description), QStringLiteral("Dimension table"));
        QCOMPARE(table->parent(), canvas);
        QCOMPARE(canvas->indexOfChild(table), int(doc.IndexOf(customer)));
        // The line break in the label's text is read out as one space.
        QCOMPARE(canvas->child(int(doc.IndexOf(label)))->text(QAccessible::Name),
                 QStringLiteral("Sales star second line"));
        QVERIFY(!table->state().selected);
        const QRect where = table->rect();
        // The rectangle is in screen coordinates: the item's canvas position, less what is
        // scrolled away at the left and top, mapped from the view to the screen.
        QCOMPARE(where.topLeft(),
                 view->mapToGlobal(QPoint(20, 30) - QPoint(view->VisibleCanvasRect().left,
                                                           view->VisibleCanvasRect().top)));

        // Created only now, so that events from setting up the items are not recorded.
        EventLog log;
        view->setFocus();
        customer->selected = true;
        // The flag was set directly on the item, so it is this call that lets the view notice the
        // change. The event is then waited for, since it need not arrive at once.
        view->Repaint();
        QTRY_VERIFY(log.Has(QAccessible::StateChanged, QStringLiteral("Customer")));
        QVERIFY(log.Has(QAccessible::SelectionWithin));
        QVERIFY(table->state().selected);
        QCOMPARE(canvas->focusChild(), table);
        // Whether the view gets the focus is up to the window system, so the focus event is
        // expected only when it did.
        if (view->hasFocus()) {
            QVERIFY(log.Has(QAccessible::Focus, QStringLiteral("Customer")));
        }
        // A deleted item leaves no stale child behind.
        doc.DeleteSelected();
        // From here on neither customer nor table is used; the remaining child is fetched afresh.
        view->Repaint();
        QCOMPARE(canvas->childCount(), 1);
        QCOMPARE(canvas->child(0)->text(QAccessible::Description), QStringLiteral("Text label"));
    }

    // Every command of the toolbar is on a menu, and every menu opens from the keyboard.
    void everyCommandIsReachableFromTheKeyboard() {
        MainFrame& frame = *app_->MainFrameWindow();
        std::set<int> onMenus;
        std::set<QChar> mnemonics;
        for (QAction* title : frame.menuBar()->actions()) {
            const QString text = title->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // An ampersand marks the letter that opens the menu, so it must be there and have a
            // character after it.
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            // The insertion fails when another menu has the same letter in either case: "&File"
            // and "&format" would both claim "f".
            QVERIFY2(mnemonics.insert(text[amp + 1].toLower()).second, qPrintable(text));
            for (QAction* item : title->menu()->actions()) {
                // Only the entries directly on a menu are collected. Entries without a number,
                // such as separators, come in as 0, which does no harm because 0 is skipped below.
                onMenus.insert(item->data().toInt());
            }
        }
        for (const ToolButtonDef& button : ToolbarButtons()) {
            if (button.id != 0) {
                // Names the button's icon on failure, which tells which command is on no menu.
                QVERIFY2(onMenus.count(button.id) == 1, button.icon);
            }
        }
    }
};

// Supplies main with a QApplication. The generated file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_qtest.moc"
