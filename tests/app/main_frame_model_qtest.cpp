// The Model menu in the main window: the findings panel, column types, star layout and
// export to files.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/child_frame.h"
#include "app/findings_panel.h"
#include "app/main_frame.h"
#include "app/model_commands.h"
#include "canvas/command_ids.h"
#include "canvas/vorlan_view.h"
#include "main_frame_fixture.h"
#include "model/column_type.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

class MainFrameModelTest : public QObject, public MainFrameFixture {
    Q_OBJECT

  private slots:
    void init() { Start({QStringLiteral("vorlan")}); }

    void cleanup() { Stop(); }

    // The panel lists the check's findings, follows changes to the model while shown, and a
    // double-click selects the item a finding names.
    void checkModelPanel() {
        QVERIFY(!frame_->Action(cmd::ModelCheck)->isEnabled());
        ChildFrame* child = NewDocument();
        VorlanDoc& doc = child->Document();
        auto* dim = doc.Add(std::make_unique<DimensionTable>());
        dim->name = "customer";
        // Far beyond the span the bars once had: the panel must still bring it into sight.
        dim->x = 9000;
        dim->y = 7000;
        dim->AddAttributeNamed("id");
        auto* fact = doc.Add(std::make_unique<FactTable>());
        fact->name = "sales";
        CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
        frame_->UpdateCommandStates();
        QVERIFY(frame_->Action(cmd::ModelCheck)->isEnabled());
        FindingsPanel* panel = frame_->Findings();
        QVERIFY(!panel->isVisible());
        child->View()->setFocus();
        frame_->Action(cmd::ModelCheck)->trigger();
        QVERIFY(panel->isVisible());
        QCOMPARE(frame_->dockWidgetArea(panel), Qt::BottomDockWidgetArea);
        QVERIFY(child->View()->hasFocus());  // the diagram's keys stay the diagram's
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
        const Rect shown = child->View()->VisibleCanvasRect();
        QVERIFY(shown.Contains(Point{dim->x + 5, dim->y + 5}));
        // Asked again while it is in sight, the view stays where it is.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        const Rect again = child->View()->VisibleCanvasRect();
        QCOMPARE(std::tie(again.left, again.top), std::tie(shown.left, shown.top));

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

        // Through the menu: the save dialog, the file, and a word in the status bar that it
        // was written.
        fact->attributes.pop_back();
        const QString viaMenu = dir.filePath("menu.sql");
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            dialog->selectFile(viaMenu);
            static_cast<QDialog*>(dialog)->accept();  // public there
        });
        frame_->Action(cmd::ModelExportSql)->trigger();
        QVERIFY(QFile::exists(viaMenu));
        QVERIFY(frame_->statusBar()->currentMessage().contains(QStringLiteral("SQL written to")));
        QVERIFY(frame_->statusBar()->currentMessage().contains(QStringLiteral("menu.sql")));
    }
};

QTEST_MAIN(MainFrameModelTest)
#include "main_frame_model_qtest.moc"
