// The command surface of the main window: menus in both states, accelerators, toolbar,
// status bar, popup check marks, greying and the document windows.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

#include "app/child_frame.h"
#include "app/findings_panel.h"
#include "app/help.h"
#include "app/main_frame.h"
#include "app/model_commands.h"
#include "app/vorlan_app.h"
#include "app_test_support.h"
#include "canvas/command_ids.h"
#include "canvas/vorlan_view.h"
#include "model/column_type.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

namespace {

// Records which dialog the view asked for instead of opening it.
struct FakeEditor : ItemEditor {
    std::vector<int> opened;
    void EditFacts(VorlanView&, FactTable*) override { opened.push_back(cmd::InsertFacts); }
    void EditDimensions(VorlanView&, DimensionTable*) override {
        opened.push_back(cmd::InsertDimensions);
    }
    void EditRelationships(VorlanView&, Relationship*) override {
        opened.push_back(cmd::InsertRelationships);
    }
    void EditLabels(VorlanView&, TextLabel*) override { opened.push_back(cmd::InsertLabels); }
};

QStringList MenuTitles(MainFrame& frame) {
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions()) {
        titles << action->text();
    }
    return titles;
}

QMenu* Popup(MainFrame& frame, const QString& title) {
    for (QMenu* menu : frame.CurrentMenus()) {
        if (menu->title() == title) {
            return menu;
        }
    }
    return nullptr;
}

void OpenPopup(QMenu* menu) {
    QMetaObject::invokeMethod(menu, "aboutToShow");
}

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

class MainFrameTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<VorlanApp> app_;
    MainFrame* frame_ = nullptr;
    FakeEditor editor_;
    std::unique_ptr<MessageRecorder> messages_;
    int helpOpened_ = 0;

    ChildFrame* NewDocument() {
        ChildFrame* child = app_->NewDocument();
        child->View()->SetItemEditor(&editor_);
        QApplication::processEvents();
        return child;
    }

    void Start(const QStringList& arguments) {
        ResetTestProfile();
        messages_ = std::make_unique<MessageRecorder>();
        app_ = std::make_unique<VorlanApp>();
        app_->chooseOpenPath = [] { return QString(); };
        app_->chooseSavePath = [](const QString&) { return QString(); };
        app_->askSaveChanges = [](const QString&) { return SaveAnswer::No; };
        helpOpened_ = 0;
        editor_.opened.clear();
        SetHelpOpener([this](const QUrl&) {
            ++helpOpened_;
            return true;
        });
        QVERIFY(app_->InitInstance(arguments, StartOptions{false, true}));
        frame_ = app_->MainFrameWindow();
        frame_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_));
    }

    QRect Area() const { return frame_->MdiArea()->viewport()->rect(); }

  private slots:
    void init() { Start({QStringLiteral("vorlan")}); }

    void cleanup() {
        app_.reset();
        messages_.reset();
        SetHelpOpener(nullptr);
    }

    void noDocumentMenu() {
        QVERIFY(!frame_->ShowingDocumentMenu());
        QCOMPARE(MenuTitles(*frame_), QStringList({"&File", "&View", "&Help"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&File")),
                 QStringList({"&New|Ctrl+N", "&Open...|Ctrl+O", "-", "P&rint Setup...|", "-",
                              "Recent File|", "-", "E&xit|Ctrl+Q"}));
        QVERIFY(!frame_->Action(cmd::FileMruFirst)->isEnabled());
        QCOMPARE(DescribeMenu(Popup(*frame_, "&View")), QStringList({"&Toolbar|", "&Status Bar|"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&Help")),
                 QStringList({"&About Pellumo...|", "&Help ...|"}));
        QVERIFY(frame_->MdiArea()->subWindowList().isEmpty());
    }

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
        QMenu* window = Popup(*frame_, "&Window");
        OpenPopup(window);
        QCOMPARE(DescribeMenu(window),
                 QStringList({"&Cascade|", "&Tile|", "&Arrange Icons|", "-", "&1 Pellumo1|"}));
        QCOMPARE(DescribeMenu(Popup(*frame_, "&Help")),
                 QStringList({"&About Pellumo...|", "&Help ...|"}));
    }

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
        QSignalSpy routed(frame_, &MainFrame::commandRouted);
        ModalCloser closer;
        QTest::keyClick(child->View(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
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
        QCOMPARE(first->View()->Zoom(), 1.25);
        QCOMPARE(frame_->ZoomPane()->text(), QStringLiteral("125 %"));
        ChildFrame* second = NewDocument();
        QCOMPARE(second->View()->Zoom(), 1.0);
        QCOMPARE(frame_->ZoomPane()->text(), QStringLiteral("100 %"));
        first->ActivateFrame();
        QCOMPARE(frame_->ZoomPane()->text(), QStringLiteral("125 %"));
    }

    void acceleratorEffects() {
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        auto* table = doc.Add(std::make_unique<DimensionTable>());
        table->selected = true;
        const int32_t x = table->x;
        const int32_t y = table->y;
        child->View()->setFocus();

        QTest::keyClick(child->View(), Qt::Key_Left);
        QTest::keyClick(child->View(), Qt::Key_Down);
        QCOMPARE(table->x, x - 1);
        QCOMPARE(table->y, y + 1);

        QTest::keyClick(child->View(), Qt::Key_F, Qt::ShiftModifier);
        QTest::keyClick(child->View(), Qt::Key_L, Qt::ShiftModifier);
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
        QTRY_VERIFY(bar->activeAction() == nullptr);

        // A tap of Alt enters the bar and a second one leaves it. The events are those of X11,
        // which gives the modifiers as they stood before the key went down.
        const auto tapAlt = [](QWidget* widget) {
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
        QTest::keyClick(frame_, Qt::Key_F, Qt::ShiftModifier);
        QTest::keyClick(frame_, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(frame_, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(routed.size(), 0);
        QTest::keyClick(frame_, Qt::Key_F1);
        QCOMPARE(helpOpened_, 1);
        QTest::keyClick(frame_, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(frame_->Children().size(), size_t(1));
    }

    // The panel lists the check's findings, follows changes to the model while shown, and a
    // double-click selects the item a finding names.
    void checkModelPanel() {
        QVERIFY(!frame_->Action(cmd::ModelCheck)->isEnabled());
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        auto* dim = doc.Add(std::make_unique<DimensionTable>());
        dim->name = "customer";
        dim->x = 900;
        dim->y = 700;
        dim->AddAttributeNamed("id");
        auto* fact = doc.Add(std::make_unique<FactTable>());
        fact->name = "sales";
        CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
        frame_->UpdateCommandStates();
        QVERIFY(frame_->Action(cmd::ModelCheck)->isEnabled());
        FindingsPanel* panel = frame_->Findings();
        QVERIFY(!panel->isVisible());
        frame_->Action(cmd::ModelCheck)->trigger();
        QVERIFY(panel->isVisible());
        QCOMPARE(frame_->dockWidgetArea(panel), Qt::BottomDockWidgetArea);
        QTreeWidget* list = panel->List();
        int keyRow = -1;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(1).contains("has no primary key")) {
                keyRow = i;
                QCOMPARE(list->topLevelItem(i)->text(0), QStringLiteral("Error"));
            }
        }
        QVERIFY(keyRow >= 0);

        fact->selected = true;
        QApplication::processEvents();
        const QPoint at = list->visualItemRect(list->topLevelItem(keyRow)).center();
        QVERIFY(list->viewport()->rect().contains(at));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(dim->selected);
        QVERIFY(!fact->selected);
        QVERIFY(child->View()->VisibleCanvasRect().Contains(Point{dim->x + 5, dim->y + 5}));

        // Fixed by giving the dimension its key: the error leaves the list by itself.
        doc.EditSetPrimaryKey(dim->Handle(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            !list->findItems(QStringLiteral("has no primary key"), Qt::MatchContains, 1).size(),
            3000);
        QCOMPARE(list->findItems(QStringLiteral("Error"), Qt::MatchExactly, 0).size(), 0);
    }

    // The panel checks again after the active document changed: once for a whole drag, not
    // while nothing changes, and only the document that is active.
    void findingsFollowChangesNotTheClock() {
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        auto* dim = doc.EditAdd(std::make_unique<DimensionTable>(), "New");
        FindingsPanel* panel = frame_->Findings();
        frame_->Action(cmd::ModelCheck)->trigger();
        QVERIFY(panel->isVisible());
        QTest::qWait(300);
        const int settled = panel->Checks();
        QTest::qWait(1200);
        QCOMPARE(panel->Checks(), settled);

        doc.EditSelect(dim->Handle(), true);
        doc.BeginEdit("Move");
        for (int i = 0; i < 30; ++i) {
            doc.EditMoveSelection(5, 0);
            QTest::qWait(10);
        }
        QTest::qWait(400);
        QCOMPARE(panel->Checks(), settled);  // not while the drag goes on
        doc.EndEdit();
        QTRY_COMPARE(panel->Checks(), settled + 1);
        QTest::qWait(500);
        QCOMPARE(panel->Checks(), settled + 1);

        auto errors = [&] { return panel->List()->findItems("Error", Qt::MatchExactly, 0).size(); };
        QCOMPARE(errors(), 0);
        doc.EditRenameTable(dim->Handle(), "");
        QTRY_COMPARE(errors(), 1);

        // Another document becomes active: the panel shows its findings and leaves the
        // first one's changes alone.
        ChildFrame* other = NewDocument();
        QTRY_VERIFY(panel->Current().empty());
        const int checks = panel->Checks();
        doc.EditRenameTable(dim->Handle(), "Customer");
        QTest::qWait(500);
        QCOMPARE(panel->Checks(), checks);
        other->close();
        QTRY_COMPARE(errors(), 0);  // back on the first, now fixed
    }

    // Show Column Types is the active document's display state: checked for it alone, no
    // edit, and the choice made last is what a new document starts with.
    void showColumnTypesFollowsTheActiveDocument() {
        ChildFrame* first = NewDocument();
        VorlanDoc& doc = first->Document();
        auto* dim = doc.EditAdd(std::make_unique<DimensionTable>(), "New");
        doc.EditAddAttribute(dim->Handle(), "CustomerKey");
        doc.EditItem(dim->Handle(), "Type", [](DiagramItem& item) {
            static_cast<Table&>(item).attributes[0]->type =
                *ParseColumnType("timestamp with time zone").type;
        });
        doc.SetModifiedFlag(false);
        const size_t steps = doc.GetHistory().Cursor();
        QAction* types = frame_->Action(cmd::ViewColumnTypes);
        QVERIFY(types->isCheckable());
        QVERIFY(!types->isChecked());
        QCOMPARE(dim->width, TableWidth);

        types->trigger();
        QVERIFY(types->isChecked());
        QVERIFY(doc.ShowColumnTypes());
        QVERIFY(dim->width > TableWidth);
        QVERIFY(!doc.IsModified());
        QCOMPARE(doc.GetHistory().Cursor(), steps);

        ChildFrame* second = NewDocument();
        QVERIFY(second->Document().ShowColumnTypes());
        QVERIFY(types->isChecked());
        types->trigger();
        QVERIFY(!second->Document().ShowColumnTypes());
        QVERIFY(!types->isChecked());
        first->ActivateFrame();
        QApplication::processEvents();
        QVERIFY(types->isChecked());
        QVERIFY(doc.ShowColumnTypes());
    }

    // Model > Star Layout lays the whole diagram out as one step, or only the selected
    // tables when there are any; Undo puts everything back.
    void starLayoutMenu() {
        QVERIFY(!frame_->Action(cmd::ModelStarLayout)->isEnabled());
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        auto* fact = doc.Add(std::make_unique<FactTable>());
        std::vector<DimensionTable*> dims;
        for (int i = 0; i < 4; ++i) {  // all on one spot, as an import might leave them
            dims.push_back(doc.Add(std::make_unique<DimensionTable>()));
            CreateRelationship(doc, *dims.back(), *fact, RelationshipKind::OneToMany);
        }
        frame_->UpdateCommandStates();
        QAction* layout = frame_->Action(cmd::ModelStarLayout);
        QVERIFY(layout->isEnabled());
        QCOMPARE(layout->text(), QStringLiteral("&Star Layout"));
        layout->trigger();
        QCOMPARE(doc.UndoName(), std::string("Star Layout"));
        int left = 0;
        int right = 0;
        for (const DimensionTable* d : dims) {
            left += d->x + TableWidth < fact->x ? 1 : 0;
            right += d->x > fact->x + TableWidth ? 1 : 0;
        }
        QCOMPARE(left, 2);
        QCOMPARE(right, 2);

        // A selected pair goes clear of the rest, which stays.
        auto* lone = doc.Add(std::make_unique<DimensionTable>());
        auto* other = doc.Add(std::make_unique<DimensionTable>());
        lone->x = other->x = fact->x;
        lone->y = other->y = fact->y;
        doc.SelectAll(false);
        lone->selected = other->selected = true;
        const Point factAt{fact->x, fact->y};
        const Point dimAt{dims[0]->x, dims[0]->y};
        layout->trigger();
        QCOMPARE((Point{fact->x, fact->y}), factAt);
        QCOMPARE((Point{dims[0]->x, dims[0]->y}), dimAt);
        QVERIFY(lone->x != fact->x || lone->y != fact->y);
        frame_->Action(cmd::EditUndo)->trigger();
        QCOMPARE(lone->x, fact->x);
        QCOMPARE(lone->y, fact->y);
    }

    void exportSqlAndPictureFiles() {
        QTemporaryDir dir;
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        auto* fact = doc.Add(std::make_unique<FactTable>());
        fact->name = "sales";
        fact->AddAttributeNamed("amount");
        const QString sql = dir.filePath("out.sql");
        QCOMPARE(ExportSqlFile(doc, sql, SqlDialect::MariaDb), QString());
        QFile file(sql);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("CREATE TABLE `sales`"));
        fact->AddAttributeNamed("Amount");
        const QString refused = dir.filePath("refused.sql");
        QVERIFY(ExportSqlFile(doc, refused, SqlDialect::Sqlite).contains("there twice"));
        QVERIFY(!QFile::exists(refused));
        const QString png = dir.filePath("out.png");
        QCOMPARE(ExportPictureFile(doc, png, 2.0), QString());
        QVERIFY(QFileInfo(png).size() > 0);
    }

    void greyingFollowsTheHandlers() {
        for (int id : {cmd::EditCut, cmd::EditDelete, cmd::InsertFacts, cmd::SelectMode,
                       cmd::FilePrint, cmd::FileSave, cmd::FileClose, cmd::MoveLeft}) {
            QVERIFY2(!frame_->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        QVERIFY(frame_->Action(cmd::FileNew)->isEnabled());
        QVERIFY(frame_->Action(cmd::Help)->isEnabled());

        NewDocument();
        for (QMenu* menu : frame_->CurrentMenus()) {
            OpenPopup(menu);
            for (QAction* action : menu->actions()) {
                const int id = action->data().toInt();
                const bool recentFile =
                    id >= cmd::FileMruFirst && id < cmd::FileMruFirst + RecentFileCount;
                if (action->isSeparator() || id == 0 || recentFile) {
                    continue;
                }
                // A new document has nothing to undo or redo.
                const bool history = id == cmd::EditUndo || id == cmd::EditRedo;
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
        const QList<QAction*> buttons = frame_->ToolBar()->actions();
        QVERIFY(buttons.contains(select));
        QVERIFY(buttons.contains(connectMode));
    }

    void fitToPageCheckMark() {
        NewDocument();
        QAction* fit = frame_->Action(cmd::FitToPage);
        app_->State().fitPage = true;
        OpenPopup(Popup(*frame_, "&File"));
        QVERIFY(fit->isChecked());

        // The command inverts the option; the mark follows when the popup opens.
        fit->trigger();
        QVERIFY(!app_->State().fitPage);
        OpenPopup(Popup(*frame_, "&File"));
        QVERIFY(!fit->isChecked());
    }

    void popupRecognisedByItsFirstItem() {
        QAction* fit = frame_->Action(cmd::FitToPage);
        fit->setChecked(false);
        app_->State().fitPage = true;

        // Menu 128's File popup has no Fit to page: the request changes nothing.
        OpenPopup(Popup(*frame_, "&File"));
        QVERIFY(!fit->isChecked());

        QMenu other;
        other.addAction(QStringLiteral("&Open"));
        other.addAction(fit);
        frame_->InitPopupMenu(&other);
        QVERIFY(!fit->isChecked());

        QMenu newWindow;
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
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());

        DimensionTable* table = doc.EditAdd(std::make_unique<DimensionTable>(), "New");
        doc.SelectAll(false);
        doc.EditSelect(table->Handle(), true);
        doc.EditNudgeSelection(1, 0);
        doc.EditNudgeSelection(0, 1);  // runs of nudges are one step
        QApplication::processEvents();
        QCOMPARE(undo->text(), QStringLiteral("&Undo Move"));
        QCOMPARE(undo->statusTip(), QStringLiteral("Undo the last action: Move"));
        QVERIFY(undo->isEnabled() && !redo->isEnabled());
        QVERIFY(child->isWindowModified());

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
        QCOMPARE(table->x, 101);
        QVERIFY(doc.IsModified());
    }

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
        QCOMPARE(shown.join(' '),
                 QStringLiteral("57600 57601 57603 | 57635 57634 57637 32776 | "
                                "57607 | 32810 32811 | 32772 32773 32774 32779 | 32777 32778"));
        QCOMPARE(frame_->ToolBar()->iconSize(), QSize(16, 16));

        struct Texts {
            int id;
            const char* prompt;
            const char* tip;
        };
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
        OpenPopup(Popup(*frame_, "&View"));
        QVERIFY(!frame_->Action(cmd::ViewToolbar)->isChecked());
        frame_->Action(cmd::ViewStatusBar)->trigger();
        QVERIFY(!frame_->statusBar()->isVisible());
        frame_->Action(cmd::ViewStatusBar)->trigger();
        QVERIFY(frame_->statusBar()->isVisible());
        QVERIFY(frame_->Action(cmd::ViewStatusBar)->isChecked());
    }

    void statusBarPanes() {
        auto* ready = frame_->statusBar()->findChild<QLabel*>(QStringLiteral("MessagePane"));
        QVERIFY(ready != nullptr);
        QCOMPARE(ready->text(), QStringLiteral("Ready"));
        QCOMPARE(frame_->IndicatorPane(0)->text(), QStringLiteral("CAP"));
        QCOMPARE(frame_->IndicatorPane(1)->text(), QStringLiteral("NUM"));
        QCOMPARE(frame_->IndicatorPane(2)->text(), QStringLiteral("SCRL"));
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

    // A minimised active window keeps its icon in sight and hands the activation to the front
    // of the stack.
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

QTEST_MAIN(MainFrameTest)
#include "main_frame_qtest.moc"
