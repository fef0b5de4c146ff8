/*
 * Checks that the four edit calls of DialogItemEditor open the matching modal dialog for the item
 * they are given. One test fills a document with two tables, a relationship and a label, then
 * passes them in turn to the editor through RunModal, which inspects the dialog from inside its
 * own event loop and ends it. What the dialog shows is copied into locals there and compared after
 * the call has returned. The steps share one document and view, so the label made in the last step
 * comes on top of the first one.
 */
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "canvas/vorlan_view.h"
#include "dialogs/dimension_tables_dialog.h"
#include "dialogs/fact_tables_dialog.h"
#include "dialogs/item_editor_dialogs.h"
#include "dialogs/labels_dialog.h"
#include "dialogs/relationships_dialog.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/app_state.h"

using namespace vorlan;

namespace {

// Runs `edit`, which opens a modal dialog, and hands the dialog to `check` from inside its
// loop; the dialog is then ended whatever `check` found, so a failure cannot hang the test.
QDialog* RunModal(const std::function<void()>& edit, const std::function<void(QDialog*)>& check) {
    QDialog* seen = nullptr;
    // Queued before edit() because that call blocks until the dialog ends; the timer then fires in
    // the event loop the dialog runs.
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (seen != nullptr) {
            check(seen);
            seen->done(0);
        }
    });
    edit();
    // Meant for a null test: the dialog has ended by now, so anything needed from it must be read
    // inside `check`.
    return seen;
}

}  // namespace

class ItemEditorDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void eachEditorRunsItsDialogForTheView();
};

void ItemEditorDialogsTest::eachEditorRunsItsDialogForTheView() {
    VorlanDoc doc;
    AppState app;
    VorlanView view(doc, app);
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    DialogItemEditor editor;

    // Add takes over the unique_ptr, so the document owns the items and the test keeps plain
    // pointers to compare with.
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    auto* fact = doc.Add(std::make_unique<FactTable>());
    Relationship* rel = CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    auto* label = doc.Add(std::make_unique<TextLabel>());

    // Stays null when the cast fails, so the comparison below catches a wrong dialog type as well
    // as a wrong item.
    FactTable* shownFact = nullptr;
    QDialog* d = RunModal([&] { editor.EditFacts(view, fact); },
                          [&](QDialog* dialog) {
                              auto* facts = dynamic_cast<FactTablesDialog*>(dialog);
                              if (facts != nullptr) {
                                  shownFact = facts->currentFact;
                              }
                          });
    QVERIFY(d != nullptr);
    QCOMPARE(shownFact, fact);

    DimensionTable* shownDim = nullptr;
    RunModal([&] { editor.EditDimensions(view, dim); },
             [&](QDialog* dialog) {
                 if (auto* dims = dynamic_cast<DimensionTablesDialog*>(dialog)) {
                     shownDim = dims->currentDimension;
                 }
             });
    QCOMPARE(shownDim, dim);

    Table* shownFrom = nullptr;
    RunModal([&] { editor.EditRelationships(view, rel); },
             [&](QDialog* dialog) {
                 if (auto* rels = dynamic_cast<RelationshipsDialog*>(dialog)) {
                     shownFrom = rels->chosenFrom;
                 }
             });
    // The relationship was created from dim to fact, so its source side is dim.
    QCOMPARE(shownFrom, dim);

    // New items go to the visible part of this view's canvas.
    int32_t shownIndex = -1;
    RunModal([&] { editor.EditLabels(view, label); },
             [&](QDialog* dialog) {
                 if (auto* labels = dynamic_cast<LabelsDialog*>(dialog)) {
                     // Read before the click, because New moves the dialog on to the label it
                     // creates.
                     shownIndex = labels->labelIndex;
                     QTest::mouseClick(dialog->findChild<QWidget*>("idc1003"), Qt::LeftButton);
                 }
             });
    QCOMPARE(shownIndex, 0);
    const ItemList labels = doc.GetLabels();
    QCOMPARE(labels.size(), size_t(2));
    const Rect visible = view.VisibleCanvasRect();
    QCOMPARE(labels[1]->x, visible.left + 25);
    QCOMPARE(labels[1]->y, visible.top + 25);
}

QTEST_MAIN(ItemEditorDialogsTest)
#include "item_editor_dialogs_qtest.moc"
