// The document windows in the main window: the Window menu, titles with the modified mark,
// cascading, tiling, closing and restoring.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <memory>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/vorlan_app.h"
#include "canvas/command_ids.h"
#include "main_frame_fixture.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

namespace {

// The title as the desktop shows it, with the modified mark in place of "[*]".
QString ShownTitle(const QWidget& window) {
    return window.windowHandle()->title();
}

// Whether a document window leaves room to work in, not just a title bar.
bool LargeEnough(const QMdiSubWindow& window, const QRect& area) {
    return window.width() >= area.width() / 2 && window.height() >= area.height() / 2 &&
           window.widget()->height() >= area.height() / 2 - window.widget()->y();
}

}  // namespace

class MainFrameWindowsTest : public QObject, public MainFrameFixture {
    Q_OBJECT

  private slots:
    void init() { Start({QStringLiteral("vorlan")}); }

    void cleanup() { Stop(); }

    void menusFollowTheDocumentWindows() {
        ChildFrame* first = NewDocument();
        ChildFrame* second = NewDocument();
        QCOMPARE(second->Title(), QStringLiteral("Pellumo2"));
        // The window opened beside another is maximised too.
        QVERIFY(second->isMaximized());
        QCOMPARE(frame_->ActiveChild(), second);
        QCOMPARE(DescribeMenu(Popup(*frame_, "Mode&l")),
                 QStringList({"Chec&k Model|", "-", "&Star Layout|", "-", "Export &SQL...|",
                              "Export &Picture...|", "-", "&Import from Database...|",
                              "Import S&QL...|"}));
        QMenu* window = Popup(*frame_, "&Window");
        OpenPopup(window);
        const QStringList items = DescribeMenu(window);
        QCOMPARE(items.mid(3), QStringList({"-", "&1 Pellumo1|", "&2 Pellumo2|"}));
        QAction* entry = window->actions().value(5);
        QVERIFY(entry->isChecked());  // the active one
        // A document with unsaved changes is marked as in its title.
        first->Document().Add(std::make_unique<FactTable>());
        OpenPopup(window);
        QCOMPARE(DescribeMenu(window).mid(3), QStringList({"-", "&1 Pellumo1*|", "&2 Pellumo2|"}));
        first->Document().SetModifiedFlag(false);

        window->actions().value(4)->trigger();
        QCOMPARE(frame_->ActiveChild(), first);
        QVERIFY(first->isMaximized());

        first->close();
        QVERIFY(frame_->ShowingDocumentMenu());
        second->close();
        QVERIFY(!frame_->ShowingDocumentMenu());
        QCOMPARE(MenuTitles(*frame_).size(), 3);
    }

    void modifiedFlagInTitles() {
        ChildFrame* child = NewDocument();
        QVERIFY(!child->isWindowModified());
        child->Document().Add(std::make_unique<FactTable>());
        QVERIFY(child->Document().IsModified());
        QVERIFY(child->isWindowModified());
        QVERIFY(frame_->isWindowModified());
        // The maximised document's title follows the frame's own; "[*]" shows as "*".
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Pellumo - [Pellumo1[*]]"));
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - [Pellumo1*]"));
        child->Document().SetModifiedFlag(false);
        QVERIFY(!child->isWindowModified());
        QVERIFY(!frame_->isWindowModified());
    }

    // Out of the maximised state the active document's title follows the frame's without
    // brackets, through activation, renaming, maximising again and closing.
    void titleNamesTheActiveDocument_data() {
        QTest::addColumn<int>("arrange");  // a Window command, or 0 to restore the active one
        QTest::newRow("tiled") << int(cmd::WindowTile);
        QTest::newRow("cascaded") << int(cmd::WindowCascade);
        QTest::newRow("restored") << 0;
    }

    void titleNamesTheActiveDocument() {
        QFETCH(int, arrange);
        ChildFrame* first = NewDocument();
        ChildFrame* second = NewDocument();
        if (arrange != 0) {
            QVERIFY(frame_->OnCommand(arrange));
        } else {
            second->showNormal();
        }
        QVERIFY(!second->isMaximized());
        QCOMPARE(frame_->ActiveChild(), second);
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Pellumo - Pellumo2[*]"));
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - Pellumo2"));
        second->Document().Add(std::make_unique<FactTable>());
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - Pellumo2*"));

        // Activated as by a click on it.
        frame_->MdiArea()->setActiveSubWindow(first);
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - Pellumo1"));
        first->SetTitle(QStringLiteral("s2.pmo"));  // as Save As does
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - s2.pmo"));
        first->Document().Add(std::make_unique<FactTable>());
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - s2.pmo*"));

        first->showMaximized();
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Pellumo - [s2.pmo[*]]"));
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - [s2.pmo*]"));
        first->showNormal();
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - s2.pmo*"));
        first->Document().SetModifiedFlag(false);
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - s2.pmo"));

        // The application goes to the background: the area reports no active window, and
        // the title and the commands stay with the document last used.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        QCOMPARE(frame_->MdiArea()->activeSubWindow(), nullptr);
        QCOMPARE(frame_->ActiveChild(), first);
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - s2.pmo"));
        QEvent activate(QEvent::ApplicationActivate);
        QApplication::sendEvent(qApp, &activate);

        frame_->MdiArea()->setActiveSubWindow(second);
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - Pellumo2*"));
        QVERIFY(second->close());
        QCOMPARE(frame_->ActiveChild(), first);
        QCOMPARE(ShownTitle(*frame_), QStringLiteral("Pellumo - s2.pmo"));
        QVERIFY(first->close());
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Pellumo"));
        QVERIFY(!frame_->isWindowModified());
    }

    // Cascaded windows overlap, each a title bar down and right of the one behind it, none
    // smaller than half the area; the active one stays active and in front.
    void cascadeLeavesWindowsToWorkIn_data() {
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("oneStack");
        QTest::newRow("two") << 2 << true;
        QTest::newRow("three") << 3 << true;
        // Nineteen title bars take more than half of any area the test window has.
        QTest::newRow("twenty") << 20 << false;
    }

    void cascadeLeavesWindowsToWorkIn() {
        QFETCH(int, documents);
        QFETCH(bool, oneStack);
        for (int i = 0; i < documents; ++i) {
            NewDocument();
        }
        ChildFrame* active = frame_->ActiveChild();
        QVERIFY(active->isMaximized());
        QVERIFY(frame_->OnCommand(cmd::WindowCascade));
        QApplication::processEvents();

        const QRect area = Area();
        const QList<QMdiSubWindow*> stack =
            frame_->MdiArea()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(stack.size(), documents);
        QCOMPARE(stack.back(), active);
        QCOMPARE(frame_->MdiArea()->activeSubWindow(), active);
        int restarts = 0;
        for (int i = 0; i < stack.size(); ++i) {
            const QMdiSubWindow& window = *stack[i];
            QVERIFY(!window.isMaximized());
            QVERIFY2(LargeEnough(window, area), qPrintable(window.windowTitle()));
            QVERIFY(area.contains(window.geometry()));
            if (window.pos() == QPoint(0, 0)) {
                restarts += i > 0 ? 1 : 0;  // a stack starts in the corner
                continue;
            }
            QVERIFY(i > 0);
            const QPoint step = window.pos() - stack[i - 1]->pos();
            const int titleBar = window.widget()->y();
            QCOMPARE(step.x(), step.y());
            QVERIFY2(step.y() >= titleBar / 2 && step.y() <= titleBar * 2,
                     qPrintable(QStringLiteral("%1 against %2").arg(step.y()).arg(titleBar)));
        }
        QCOMPARE(restarts == 0, oneStack);
    }

    // Closing the active document brings back the one used before it, not the oldest.
    void closingGoesBackToThePreviousDocument() {
        ChildFrame* first = NewDocument();
        ChildFrame* second = NewDocument();
        ChildFrame* third = NewDocument();
        for (ChildFrame* child : {third, first, second, third}) {
            frame_->MdiArea()->setActiveSubWindow(child);
        }
        third->close();
        QApplication::processEvents();
        QCOMPARE(frame_->ActiveChild(), second);
        QVERIFY(second->isMaximized());
        second->close();
        QApplication::processEvents();
        QCOMPARE(frame_->ActiveChild(), first);
    }

    // A minimised active window keeps its icon in sight and hands the activation to the front
    // of the stack.
    void cascadeWithTheActiveWindowMinimised() {
        ChildFrame* first = NewDocument();
        ChildFrame* second = NewDocument();
        QVERIFY(frame_->OnCommand(cmd::WindowTile));
        second->showMinimized();
        frame_->MdiArea()->setActiveSubWindow(second);
        QVERIFY(frame_->OnCommand(cmd::WindowCascade));
        QApplication::processEvents();
        QVERIFY(second->isMinimized());
        QCOMPARE(frame_->MdiArea()->subWindowList(QMdiArea::StackingOrder).back(), second);
        QCOMPARE(frame_->MdiArea()->activeSubWindow(), first);
        QVERIFY(!first->isMaximized());
    }

    // Tile and maximise still fill the area after a cascade, and a cascade is not tiled again
    // when the main window is resized.
    void tileAndMaximiseAfterCascade() {
        ChildFrame* first = NewDocument();
        NewDocument();
        NewDocument();
        QMdiArea* mdi = frame_->MdiArea();
        QVERIFY(frame_->OnCommand(cmd::WindowTile));
        QVERIFY(frame_->OnCommand(cmd::WindowCascade));
        frame_->resize(frame_->size() + QSize(60, 40));
        QApplication::processEvents();
        const QList<QMdiSubWindow*> windows = mdi->subWindowList();
        QVERIFY(windows[0]->geometry().intersects(windows[1]->geometry()));

        QVERIFY(frame_->OnCommand(cmd::WindowTile));
        QApplication::processEvents();
        qint64 covered = 0;
        for (int i = 0; i < windows.size(); ++i) {
            QVERIFY(!windows[i]->isMaximized());
            QVERIFY(Area().contains(windows[i]->geometry()));
            for (int j = i + 1; j < windows.size(); ++j) {
                QVERIFY(!windows[i]->geometry().intersects(windows[j]->geometry()));
            }
            covered += qint64(windows[i]->width()) * windows[i]->height();
        }
        QVERIFY(covered >= qint64(Area().width()) * Area().height() * 95 / 100);

        first->ActivateFrame();
        QVERIFY(first->isMaximized());
        QCOMPARE(first->geometry(), Area());
    }

    // A restored document window is one to work in, also when it was opened before the main
    // window first showed.
    void restoredWindowIsLargeEnough_data() {
        QTest::addColumn<bool>("fromCommandLine");
        QTest::newRow("opened in the shown window") << false;
        QTest::newRow("opened from the command line") << true;
    }

    void restoredWindowIsLargeEnough() {
        QFETCH(bool, fromCommandLine);
        ChildFrame* child = nullptr;
        if (fromCommandLine) {
            app_.reset();
            Start({QStringLiteral("vorlan"),
                   QStringLiteral(VORLAN_SOURCE_DIR "/examples/sales.pmo")});
            child = frame_->ActiveChild();
        } else {
            child = NewDocument();
        }
        QVERIFY(child != nullptr);
        QVERIFY(child->isMaximized());
        child->showNormal();
        QApplication::processEvents();
        QVERIFY(!child->isMaximized());
        QVERIFY2(LargeEnough(*child, Area()),
                 qPrintable(QStringLiteral("%1x%2").arg(child->width()).arg(child->height())));
        QVERIFY(Area().contains(child->geometry()));
    }
};

QTEST_MAIN(MainFrameWindowsTest)
#include "main_frame_windows_qtest.moc"
