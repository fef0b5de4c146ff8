// The command surface of the main window: menus in both states, accelerators, toolbar,
// status bar, popup check marks and greying.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <vector>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/vorlan_app.h"
#include "canvas/command_ids.h"
#include "canvas/vorlan_view.h"
#include "main_frame_fixture.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

// QtTest calls init before and cleanup after each test function and each data row, so a test gets
// its own application and leaves no document, mode or recorded dialog to the next. Input comes as
// keys sent to a widget, as triggered actions or as direct calls of the frame; results are read
// from the actions, the commandRouted signal, the document, and the fixture's editor_ and
// helpOpened_. QObject must stay the first base class, as moc requires.
class MainFrameTest : public QObject, public MainFrameFixture {
    Q_OBJECT

  private slots:
    void init() { Start({QStringLiteral("vorlan")}); }

    void cleanup() { Stop(); }

    // DescribeMenu gives one string per entry, the text and the shortcut joined by a bar:
    // "&New|Ctrl+N". An entry without a shortcut ends in the bar, and a separator is "-". Order
    // and mnemonics are compared too, so moving an entry or its ampersand fails here.
    void noDocumentMenu() {
        QVERIFY(!frame_->ShowingDocumentMenu());
        QCOMPARE(MenuTitles(*frame_), QStringList({"&File", "&View", "&Help"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&File")),
                 QStringList({"&New|Ctrl+N", "&Open...|Ctrl+O", "-", "P&rint Setup...|", "-",
                              "Recent File|", "-", "E&xit|Ctrl+Q"}));
        // The profile was reset in Start, so there is no recent file to open and the entry stays
        // in the menu greyed.
        QVERIFY(!frame_->Action(cmd::FileMruFirst)->isEnabled());
        QCOMPARE(DescribeMenu(Popup(*frame_, "&View")), QStringList({"&Toolbar|", "&Status Bar|"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&Help")),
                 QStringList({"&About Pellumo...|", "&Help ...|"}));
        QVERIFY(frame_->MdiArea()->subWindowList().isEmpty());
    }

    // One open document is enough to swap the whole bar. Popup searches the frame's current menus,
    // so "&File" now finds the longer popup with Close, Save and Print, not the one checked in
    // noDocumentMenu.
    void documentMenu() {
        NewDocument();
        QVERIFY(frame_->ShowingDocumentMenu());
        QCOMPARE(MenuTitles(*frame_), QStringList({"&File", "&Edit", "&View", "&Insert", "&Mode",
                                                   "Mode&l", "&Window", "&Help"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&File")),
                 QStringList({"&New|Ctrl+N", "&Open...|Ctrl+O", "&Close|Ctrl+W", "&Save|Ctrl+S",
                              "Save &As...|Ctrl+Shift+S", "-", "&Print...|Ctrl+P",
                              "Print Pre&view|", "P&rint Setup...|", "Fit to page|", "-",
                              "Recent File|", "-", "E&xit|Ctrl+Q"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&Edit")),
                 QStringList({"&Undo|Ctrl+Z", "&Redo|Ctrl+Y", "-", "Cu&t|Ctrl+X", "&Copy|Ctrl+C",
                              "&Paste|Ctrl+V", "&Delete|Del", "-", "Copy Dia&gram|", "-",
                              "Select &All|Ctrl+A", "-", "&Find...|Ctrl+F"}));
        QCOMPARE(
            DescribeMenu(Popup(*frame_, "&View")),
            QStringList({"&Toolbar|", "&Status Bar|", "-", "Zoom &In|Ctrl++", "Zoom &Out|Ctrl+-",
                         "&Actual Size|Ctrl+0", "&Fit Diagram|Ctrl+Shift+F", "Fit &Selection|", "-",
                         "Show Column &Types|"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&Insert")),
                 QStringList({"Facts...|Shift+F", "Dimensions...|Shift+D",
                              "Relationships...|Shift+R", "Labels...|Shift+L"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&Mode")),
                 QStringList({"&Select Mode|Shift+S", "&Connect Mode|Shift+C"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "Mode&l")),
                 QStringList({"Chec&k Model|", "-", "&Star Layout|", "-", "Export &SQL...|",
                              "Export &Picture...|", "-", "&Import from Database...|",
                              "Import S&QL...|"}));
        // Opened before it is described, so the list is read as a user would see it. With one
        // document there is one numbered entry after the last separator.
        QMenu* window = Popup(*frame_, "&Window");
        OpenPopup(window);
        QCOMPARE(DescribeMenu(window),
                 QStringList({"&Cascade|", "&Tile|", "&Arrange Icons|", "-", "&1 Pellumo1|"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&Help")),
                 QStringList({"&About Pellumo...|", "&Help ...|"}));
    }

    // QtTest runs this before accelerators and then calls that once per row, with a fresh
    // application each time. Modifiers are stored as int so that they can be combined with | and
    // turned back into flags by the test; 0 means the bare key.
    void accelerators_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << cmd::SelectAll;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << cmd::EditCopy;
        QTest::newRow("Shift+C") << int(Qt::Key_C) << shift << cmd::ConnectMode;
        QTest::newRow("Shift+D") << int(Qt::Key_D) << shift << cmd::InsertDimensions;
        QTest::newRow("Shift+F") << int(Qt::Key_F) << shift << cmd::InsertFacts;
        QTest::newRow("Shift+L") << int(Qt::Key_L) << shift << cmd::InsertLabels;
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << cmd::FileNew;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << cmd::FileOpen;
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << cmd::FilePrint;
        QTest::newRow("Shift+R") << int(Qt::Key_R) << shift << cmd::InsertRelationships;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << cmd::FileSave;
        QTest::newRow("Shift+S") << int(Qt::Key_S) << shift << cmd::SelectMode;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << cmd::EditPaste;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << cmd::EditDelete;
        // Cut has a second key here, and so do Copy and Paste in the two Insert rows below. The
        // menus show Ctrl+X, Ctrl+C and Ctrl+V for them, so documentMenu would not notice if these
        // were lost.
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << cmd::EditCut;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << cmd::MoveDown;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << cmd::Help;
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << cmd::EditCopy;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << cmd::EditPaste;
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << cmd::MoveLeft;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << cmd::MoveRight;
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << cmd::MoveUp;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << cmd::EditCut;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << cmd::FileSaveAs;
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << ctrl << cmd::FileClose;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << cmd::AppExit;
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << cmd::EditFind;
        // The menu shows Ctrl++, but the key sent is the equals key without Shift, which has to
        // zoom in as well.
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << cmd::ViewZoomIn;
        QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << ctrl << cmd::ViewZoomOut;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << cmd::ViewActualSize;
        QTest::newRow("Ctrl+Shift+F") << int(Qt::Key_F) << (ctrl | shift) << cmd::ViewFitDiagram;
    }

    // Each key of the table reaches its command while the canvas has the focus.
    void accelerators() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        ChildFrame* child = NewDocument();
        child->View()->setFocus();
        // Connected after NewDocument, so that what is counted below comes from the key press
        // alone.
        QSignalSpy routed(frame_, &MainFrame::commandRouted);
        // Must be in place before the key goes down: a command that runs a modal dialog does not
        // return from keyClick until that dialog is closed.
        ModalCloser closer;
        QTest::keyClick(child->View(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one signal: a key bound to a shortcut and also handled as a plain key press by
        // the view could run its command twice, and a wrong binding is caught by the id.
        QCOMPARE(routed.size(), 1);
        QCOMPARE(routed.first().at(0).toInt(), command);
        QVERIFY(routed.first().at(1).toBool());
    }

    // The pane shows the zoom of the active view; each view has its own.
    void zoomPaneFollowsTheActiveView() {
        ChildFrame* first = NewDocument();
        QCOMPARE(frame_->ZoomPane()->text(), QStringLiteral("100 %"));
        first->View()->setFocus();
        QTest::keyClick(first->View(), Qt::Key_Equal, Qt::ControlModifier);
        // One step in from 100 % multiplies the zoom by 1.25, which the pane shows as 125 %.
        QCOMPARE(first->View()->Zoom(), 1.25);
        QCOMPARE(frame_->ZoomPane()->text(), QStringLiteral("125 %"));
        ChildFrame* second = NewDocument();
        QCOMPARE(second->View()->Zoom(), 1.0);
        QCOMPARE(frame_->ZoomPane()->text(), QStringLiteral("100 %"));
        // No zoom command runs here. The first view still holds 1.25, so activating its window
        // must be enough to refresh the pane.
        first->ActivateFrame();
        QCOMPARE(frame_->ZoomPane()->text(), QStringLiteral("125 %"));
    }

    // Where accelerators stops at the routed command, this follows a few keys through to what they
    // change: the position of a table, the dialog asked for and the help.
    void acceleratorEffects() {
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        auto* table = doc.Add(std::make_unique<DimensionTable>());
        // The arrow keys move the selection, so without this the table would stay where it is.
        table->selected = true;
        const int32_t x = table->x;
        const int32_t y = table->y;
        child->View()->setFocus();

        QTest::keyClick(child->View(), Qt::Key_Left);
        QTest::keyClick(child->View(), Qt::Key_Down);
        // A single arrow press moves by one unit, and y grows downwards: Left takes 1 from x, Down
        // adds 1 to y.
        QCOMPARE(table->x, x - 1);
        QCOMPARE(table->y, y + 1);

        QTest::keyClick(child->View(), Qt::Key_F, Qt::ShiftModifier);
        QTest::keyClick(child->View(), Qt::Key_L, Qt::ShiftModifier);
        // NewDocument gave the view the fake editor, which notes the command id of each dialog
        // instead of opening it. The vector keeps the order of the key presses.
        QCOMPARE(editor_.opened, std::vector<int>({cmd::InsertFacts, cmd::InsertLabels}));

        QTest::keyClick(child->View(), Qt::Key_F1);
        QCOMPARE(helpOpened_, 1);
    }

    // The menu bar is reached from the keyboard with F10 and with a tap of Alt alone.
    void menuBarFromTheKeyboard() {
        ChildFrame* child = NewDocument();
        child->View()->setFocus();
        QMenuBar* bar = frame_->menuBar();
        QTest::keyClick(child->View(), Qt::Key_F10);
        QVERIFY(bar->activeAction() != nullptr);
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("&File"));
        QTest::keyClick(bar, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        // The bar has to be left completely before the Alt part starts; otherwise the check for
        // "&File" after the tap could pass on the state F10 left behind.
        QTRY_VERIFY(bar->activeAction() == nullptr);

        // A tap of Alt enters the bar and a second one leaves it. The events are those of X11,
        // which gives the modifiers as they stood before the key went down.
        const auto tapAlt = [](QWidget* widget) {
            // Qt offers a key as ShortcutOverride before it delivers it as KeyPress, so code that
            // watches for the tap sees both events for one press and must still count one tap.
            for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress}) {
                QKeyEvent press(type, Qt::Key_Alt, Qt::NoModifier);
                QApplication::sendEvent(widget, &press);
            }
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
            QApplication::sendEvent(widget, &release);
        };
        child->View()->setFocus();
        tapAlt(child->View());
        QVERIFY(bar->activeAction() != nullptr);
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("&File"));
        QVERIFY(bar->hasFocus());
        // The arrows walk the bar, though they move tables on the canvas.
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("&Edit"));
        // Sent to the bar, since the first tap moved the focus there. Leaving must also hand the
        // focus back to the canvas, or the arrow keys would no longer move tables.
        tapAlt(bar);
        QVERIFY(bar->activeAction() == nullptr);
        QVERIFY(child->View()->hasFocus());
        // Alt held with another key is no tap.
        QTest::keyPress(child->View(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(child->View(), Qt::Key_Left, Qt::AltModifier);
        QTest::keyRelease(child->View(), Qt::Key_Alt);
        QVERIFY(bar->activeAction() == nullptr);
    }

    // With no document window, the view's keys reach nothing; the framework's still work.
    void acceleratorsWithoutDocument() {
        QSignalSpy routed(frame_, &MainFrame::commandRouted);
        for (int key : {int(Qt::Key_Delete), int(Qt::Key_Left), int(Qt::Key_Up)}) {
            QTest::keyClick(frame_, Qt::Key(key));
        }
        // With a document open these three would insert facts, copy and save. The frame gets the
        // keys directly, so the missing document is what stops them, not a missing focus.
        QTest::keyClick(frame_, Qt::Key_F, Qt::ShiftModifier);
        QTest::keyClick(frame_, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(frame_, Qt::Key_S, Qt::ControlModifier);
        // Counted before F1 and Ctrl+N, which do work without a document and would spoil the zero.
        QCOMPARE(routed.size(), 0);
        QTest::keyClick(frame_, Qt::Key_F1);
        QCOMPARE(helpOpened_, 1);
        // This window comes from the program's own New command, not from the fixture's
        // NewDocument, so its view does not have the fake editor.
        QTest::keyClick(frame_, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(frame_->Children().size(), size_t(1));
    }

    // A command is enabled when somebody handles it: the framework or, once a document is open,
    // the view. The test derives the expected state from those two predicates instead of a list,
    // so a new menu entry without a handler is expected to be grey.
    void greyingFollowsTheHandlers() {
        for (int id : {cmd::EditCut, cmd::EditDelete, cmd::InsertFacts, cmd::SelectMode,
                       cmd::FilePrint, cmd::FileSave, cmd::FileClose, cmd::MoveLeft}) {
            // The id goes into the failure message because a loop would otherwise not tell which
            // command failed.
            QVERIFY2(!frame_->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        QVERIFY(frame_->Action(cmd::FileNew)->isEnabled());
        QVERIFY(frame_->Action(cmd::Help)->isEnabled());

        NewDocument();
        for (QMenu* menu : frame_->CurrentMenus()) {
            // Opened first, so that any update done as the popup appears is included in the states
            // read below.
            OpenPopup(menu);
            for (QAction* action : menu->actions()) {
                const int id = action->data().toInt();
                // The recent files take a half-open range of RecentFileCount ids from
                // FileMruFirst. Their state depends on the profile and not on a handler, so they
                // are left out.
                const bool recentFile =
                    id >= cmd::FileMruFirst && id < cmd::FileMruFirst + RecentFileCount;
                // An action without data converts to 0, which marks entries that carry no command
                // id.
                if (action->isSeparator() || id == 0 || recentFile) {
                    continue;
                }
                // A new document has nothing to undo or redo.
                const bool history = id == cmd::EditUndo || id == cmd::EditRedo;
                // Undo is expected grey although it may have a handler, because history makes the
                // whole expression false. For Save the first part is true and the predicates
                // decide.
                const bool expected =
                    !history && (IsFrameworkCommand(id) || VorlanView::HandlesCommand(id));
                QVERIFY2(action->isEnabled() == expected, qPrintable(action->text()));
            }
        }
    }

    void modePopupAndButtons() {
        NewDocument();
        QAction* select = frame_->Action(cmd::SelectMode);
        QAction* connectMode = frame_->Action(cmd::ConnectMode);
        // Before any mode command: Select Mode is checked.
        QVERIFY(select->isChecked());
        QVERIFY(!connectMode->isChecked());

        QTest::keyClick(frame_->ActiveView(), Qt::Key_C, Qt::ShiftModifier);
        // The mode lives in the application's state, not in the view or the document, so it is
        // compared there before the marks that mirror it.
        QCOMPARE(app_->State().canvasMode, CanvasMode::Connect);
        QVERIFY(!select->isChecked());
        QVERIFY(connectMode->isChecked());

        // Even if something else disturbed the marks, opening the popup restores them.
        select->setChecked(true);
        OpenPopup(Popup(*frame_, "&Mode"));
        QVERIFY(!select->isChecked());
        QVERIFY(connectMode->isChecked());

        QTest::keyClick(frame_->ActiveView(), Qt::Key_S, Qt::ShiftModifier);
        QVERIFY(select->isChecked());
        QVERIFY(!connectMode->isChecked());
        // The toolbar holds the same QAction objects as the menu. Their marks therefore change
        // together, and the buttons need no update of their own; separate actions would fail here.
        const QList<QAction*> buttons = frame_->ToolBar()->actions();
        QVERIFY(buttons.contains(select));
        QVERIFY(buttons.contains(connectMode));
    }

    void fitToPageCheckMark() {
        NewDocument();
        QAction* fit = frame_->Action(cmd::FitToPage);
        // Written straight into the state, past the command, so opening the popup is what has to
        // bring the mark into line.
        app_->State().fitPage = true;
        OpenPopup(Popup(*frame_, "&File"));
        QVERIFY(fit->isChecked());

        // The command inverts the option; the mark follows when the popup opens.
        fit->trigger();
        QVERIFY(!app_->State().fitPage);
        OpenPopup(Popup(*frame_, "&File"));
        QVERIFY(!fit->isChecked());
    }

    // InitPopupMenu knows a popup by the text of its first entry, not by its title or identity.
    // That decides whether it refreshes the Fit to page mark, so changing the first entry of the
    // File menu can stop the mark from following the option.
    void popupRecognisedByItsFirstItem() {
        QAction* fit = frame_->Action(cmd::FitToPage);
        // The mark is off while the option is on. The two disagree on purpose, so any refresh of
        // the mark becomes visible.
        fit->setChecked(false);
        app_->State().fitPage = true;

        // Menu 128's File popup has no Fit to page: the request changes nothing.
        OpenPopup(Popup(*frame_, "&File"));
        QVERIFY(!fit->isChecked());

        QMenu other;
        other.addAction(QStringLiteral("&Open"));
        // addAction with an existing action does not take ownership, so the frame keeps its action
        // when this local menu is destroyed.
        other.addAction(fit);
        frame_->InitPopupMenu(&other);
        QVERIFY(!fit->isChecked());

        QMenu newWindow;
        // The text is not exactly "&New" and the menu is not the File popup, yet it is accepted: a
        // full match is not required. The menu above, starting with "&Open", is refused though it
        // holds the same action.
        newWindow.addAction(QStringLiteral("&New Window"));
        newWindow.addAction(fit);
        frame_->InitPopupMenu(&newWindow);
        QVERIFY(fit->isChecked());
    }

    // The Edit menu names the step Undo and Redo would take; the title's mark follows the
    // saved state through them.
    void undoAndRedoNameTheirStep() {
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        QAction* undo = frame_->Action(cmd::EditUndo);
        QAction* redo = frame_->Action(cmd::EditRedo);
        QCOMPARE(undo->text(), QStringLiteral("&Undo"));
        // With an empty history the entries carry no step name, just the bare verb.
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        DimensionTable* table = doc.EditAdd(std::make_unique<DimensionTable>(), "New");
        doc.SelectAll(false);
        // Selecting is no step of its own: further down, Undo goes from Move straight to New.
        doc.EditSelect(table->Handle(), true);
        doc.EditNudgeSelection(1, 0);
        doc.EditNudgeSelection(0, 1);  // runs of nudges are one step
        // The edits above went to the document directly, not through a command, so the frame gets
        // a turn of the event loop to notice them. After OnCommand the texts are read at once.
        QApplication::processEvents();
        QCOMPARE(undo->text(), QStringLiteral("&Undo Move"));
        QCOMPARE(undo->statusTip(), QStringLiteral("Undo the last action: Move"));
        QVERIFY(undo->isEnabled() && !redo->isEnabled());
        QVERIFY(child->isWindowModified());

        // The two nudges go back together, which leaves New as the next step to undo and Move as
        // the one to redo.
        QVERIFY(frame_->OnCommand(cmd::EditUndo));
        QCOMPARE(undo->text(), QStringLiteral("&Undo New"));
        QCOMPARE(redo->text(), QStringLiteral("&Redo Move"));
        QVERIFY(redo->isEnabled());
        QVERIFY(frame_->OnCommand(cmd::EditUndo));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!child->isWindowModified());  // back at the empty document it started as
        QCOMPARE(doc.ItemCount(), size_t(0));
        QVERIFY(frame_->OnCommand(cmd::EditRedo));
        QVERIFY(frame_->OnCommand(cmd::EditRedo));
        QCOMPARE(doc.ItemCount(), size_t(1));
        // The table starts at 100 and the replayed Move adds 1. Reading through the old pointer
        // relies on the history keeping the removed table and putting the same object back, not a
        // copy.
        QCOMPARE(table->x, 101);
        QVERIFY(doc.IsModified());
    }

    // Flattens the toolbar into one string of command ids, with a bar for each separator, so that
    // order and grouping are checked in a single comparison.
    void toolbarButtons() {
        QStringList shown;
        for (QAction* action : frame_->ToolBar()->actions()) {
            if (action->isSeparator()) {
                shown << QStringLiteral("|");
                continue;
            }
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
            shown << QString::number(action->data().toInt());
        }
        // The ids are written out as numbers rather than taken from cmd, so a renumbered command
        // fails here even when the rest of the program agrees with itself.
        QCOMPARE(shown.join(' '),
                 QStringLiteral("57600 57601 57603 | 57635 57634 57637 32776 | "
                                "57607 | 32810 32811 | 32772 32773 32774 32779 | 32777 32778"));
        QCOMPARE(frame_->ToolBar()->iconSize(), QSize(16, 16));

        struct Texts {
            int id;
            const char* prompt;
            const char* tip;
        };
        // The prompt is the longer text for the status bar and the tip the short one at the
        // button. Both hang on the action, so menu and toolbar share them.
        const Texts own[] = {
            {cmd::InsertFacts, "Display fact dialog box", "Facts"},
            {cmd::InsertDimensions, "Display dimension dialog box", "Dimensions"},
            {cmd::InsertRelationships, "Display relationship dialog box", "Relationships"},
            {cmd::EditDelete, "Delete selected items", "Delete"},
            {cmd::SelectMode, "Insert mode", "Insert Mode"},
            {cmd::ConnectMode, "Connect mode", "Connect Mode"},
            {cmd::InsertLabels, "Display text label dialog box", "Labels"},
            {cmd::Help, "Help", "Help"},
        };
        for (const Texts& t : own) {
            QCOMPARE(frame_->Action(t.id)->statusTip(), QString::fromLatin1(t.prompt));
            QCOMPARE(frame_->Action(t.id)->toolTip(), QString::fromLatin1(t.tip));
        }
        QCOMPARE(frame_->Action(cmd::FitToPage)->statusTip(),
                 QStringLiteral("Shrink or stretch the document to fit on one printed page"));
        QCOMPARE(frame_->Action(cmd::CopyDiagram)->statusTip(),
                 QStringLiteral("Copy entire diagram to the clipboard"));
        QCOMPARE(frame_->Action(cmd::SelectAll)->statusTip(), QStringLiteral("Select all items"));
    }

    void toolbarAndStatusBarToggle() {
        QVERIFY(frame_->ToolBar()->isVisible());
        frame_->Action(cmd::ViewToolbar)->trigger();
        QVERIFY(!frame_->ToolBar()->isVisible());
        // The mark is read after the popup was opened, whereas for the status bar below it has to
        // be right straight after the second trigger.
        OpenPopup(Popup(*frame_, "&View"));
        QVERIFY(!frame_->Action(cmd::ViewToolbar)->isChecked());
        frame_->Action(cmd::ViewStatusBar)->trigger();
        QVERIFY(!frame_->statusBar()->isVisible());
        frame_->Action(cmd::ViewStatusBar)->trigger();
        QVERIFY(frame_->statusBar()->isVisible());
        QVERIFY(frame_->Action(cmd::ViewStatusBar)->isChecked());
    }

    void statusBarPanes() {
        // Found by object name, so renaming the label breaks this lookup even if it looks the same
        // on screen.
        auto* ready = frame_->statusBar()->findChild<QLabel*>(QStringLiteral("MessagePane"));
        QVERIFY(ready != nullptr);
        QCOMPARE(ready->text(), QStringLiteral("Ready"));
        // The panes are addressed by position, so their order is fixed: 0 is CAP, 1 is NUM, 2 is
        // SCRL. Just the texts are compared, which leaves the result independent of the lock keys
        // on the machine running the test.
        QCOMPARE(frame_->IndicatorPane(0)->text(), QStringLiteral("CAP"));
        QCOMPARE(frame_->IndicatorPane(1)->text(), QStringLiteral("NUM"));
        QCOMPARE(frame_->IndicatorPane(2)->text(), QStringLiteral("SCRL"));
    }
};

QTEST_MAIN(MainFrameTest)
#include "main_frame_qtest.moc"
