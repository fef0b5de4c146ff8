/*
 * Drives the relationships dialog with real mouse and key events and checks both what it shows and
 * what the document then holds. In each test a document and a FakeView come first, then the
 * dialog, then a Controls that finds the dialog's widgets by object name. State() folds the status
 * text and the four buttons into one string, which the tests compare with the named constants, so
 * a single comparison covers the whole visible state. Tables and relationships are put into the
 * document before the dialog is built on it.
 */
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include "dialog_test_support.h"
#include "dialogs/relationships_dialog.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

namespace {

// The name is set before the table is handed over, because `table` is empty after the move. The
// caller keeps the raw pointer, typed as T, to read ids and members later.
template <typename T>
T* AddTable(VorlanDoc& doc, const std::string& name) {
    auto table = std::make_unique<T>();
    table->name = name;
    return doc.Add(std::move(table));
}

// The widgets belong to the dialog, so a Controls must not be used after its dialog is gone.
// findChild gives null when no child has both that name and that class, so the names and widget
// types here have to agree with the dialog's.
struct Controls {
    explicit Controls(QDialog& d)
        : close(d.findChild<QPushButton*>("idc1000")),
          fromList(d.findChild<QListWidget*>("idc1020")),
          add(d.findChild<QPushButton*>("idc1024")),
          remove(d.findChild<QPushButton*>("idc1004")),
          toList(d.findChild<QListWidget*>("idc1021")),
          status(d.findChild<QTextEdit*>("idc1028")),
          oneToMany(d.findChild<QRadioButton*>("idc1041")),
          manyToMany(d.findChild<QRadioButton*>("idc1042")) {}

    // Chooses the pair by the entries' texts, as a user clicks them.
    void Choose(const QString& from, const QString& to) const {
        // Both texts must be in their lists, since first() needs a non-empty result. The From list
        // is clicked before the To list, so between the two clicks the dialog sees the new From
        // table with the earlier To choice.
        ClickRow(fromList, fromList->row(fromList->findItems(from, Qt::MatchExactly).first()));
        ClickRow(toList, toList->row(toList->findItems(to, Qt::MatchExactly).first()));
    }
    // Status text, then which of Add, Delete, "1 : M", "M : N" are enabled and checked.
    QString State() const {
        // Each arg() fills the lowest marker still open, so the calls must stay in the order of
        // the numbers. The two bools come out as 0 or 1: a present 1 : M link between dimensions
        // gives "Relationship link is present|add0 del1|1M:on* MN:on".
        return QStringLiteral("%1|add%2 del%3|1M:%4%5 MN:%6%7")
            .arg(status->toPlainText())
            .arg(add->isEnabled())
            .arg(remove->isEnabled())
            .arg(oneToMany->isEnabled() ? "on" : "off")
            .arg(oneToMany->isChecked() ? "*" : "")
            .arg(manyToMany->isEnabled() ? "on" : "off")
            .arg(manyToMany->isChecked() ? "*" : "");
    }

    QPushButton* close;
    QListWidget* fromList;
    QPushButton* add;
    QPushButton* remove;
    QListWidget* toList;
    QTextEdit* status;
    QRadioButton* oneToMany;
    QRadioButton* manyToMany;
};

// The status is blank as long as the two lists do not both have a choice. A kind button that is
// off carries no star here, so these comparisons also demand that a disabled kind button is
// unchecked.
const QString Nothing = "|add0 del0|1M:off MN:off";
const QString NotAllowed = "Relationship not allowed|add0 del0|1M:off MN:off";
const QString Absent = "No Relationship|add1 del0|1M:off MN:off";
const QString PresentToFact = "Relationship link is present|add0 del1|1M:off MN:off";
const QString PresentOneToMany = "Relationship link is present|add0 del1|1M:on* MN:on";
const QString PresentManyToMany = "Relationship link is present|add0 del1|1M:on MN:on*";

}  // namespace

// Qt Test calls each private slot as a test of its own; all of them build their own document and
// dialog, so none depends on what another left behind.
class RelationshipsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void templateTexts();
    void emptyDocumentOffersNothing();
    void statusOfPairsAndAddingToAFactTable();
    void kindChoiceBetweenDimensions();
    void deletingAsksFirst();
    void openingOnARelationshipShowsIt();
};

void RelationshipsDialogTest::templateTexts() {
    VorlanDoc doc;
    FakeView view(doc);
    RelationshipsDialog dialog(doc, view);
    Controls c(dialog);
    QCOMPARE(dialog.windowTitle(), QString("Relationships"));
    QCOMPARE(c.add->text(), QString("Add"));
    QCOMPARE(c.remove->text(), QString("Delete"));
    QCOMPARE(c.oneToMany->text(), QString("1 : M"));
    QCOMPARE(c.manyToMany->text(), QString("M : N"));
    // The expected rectangle is given in dialog units and converted by the dialog itself, so no
    // pixel size is fixed here.
    QCOMPARE(c.status->geometry(), dialog.Units().ToPixels(127, 81, 50, 30));
    // The status box and the kind choice are no tab stops.
    QVERIFY((c.status->focusPolicy() & Qt::TabFocus) == 0);
    QVERIFY((c.oneToMany->focusPolicy() & Qt::TabFocus) == 0);
    // The focus chain is a ring that also holds widgets Tab passes over. Skipping those finds
    // where Tab really goes from the close button, which must be the From list.
    QWidget* afterClose = c.close->nextInFocusChain();
    while ((afterClose->focusPolicy() & Qt::TabFocus) == 0) {
        afterClose = afterClose->nextInFocusChain();
    }
    QCOMPARE(afterClose, c.fromList);
}

void RelationshipsDialogTest::emptyDocumentOffersNothing() {
    VorlanDoc doc;
    FakeView view(doc);
    RelationshipsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(c.fromList->count(), 0);
    QCOMPARE(c.toList->count(), 0);
    QCOMPARE(c.State(), Nothing);
    QCOMPARE(dialog.focusWidget(), c.close);
}

void RelationshipsDialogTest::statusOfPairsAndAddingToAFactTable() {
    VorlanDoc doc;
    FakeView view(doc);
    auto* dim = AddTable<DimensionTable>(doc, "Customer");
    auto* fact = AddTable<FactTable>(doc, "Sales");
    RelationshipsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(Texts(c.fromList), QStringList({"Customer", "Sales"}));
    QCOMPARE(Texts(c.toList), QStringList({"Customer", "Sales"}));

    ClickRow(c.fromList, 0);
    QCOMPARE(c.State(), Nothing);  // only one side chosen
    // A table paired with itself is refused, with Add disabled.
    c.Choose("Customer", "Customer");
    QCOMPARE(c.State(), NotAllowed);

    c.Choose("Customer", "Sales");
    QCOMPARE(c.State(), Absent);
    // Clearing the flag makes the IsModified check below prove that the click on Add set it.
    doc.SetModifiedFlag(false);
    QTest::mouseClick(c.add, Qt::LeftButton);
    Relationship* rel = doc.FindRelationship(dim->id, fact->id);
    QVERIFY(rel != nullptr);
    // Add asks for no kind; a new relationship starts as one to many.
    QCOMPARE(rel->Kind(), RelationshipKind::OneToMany);
    QCOMPARE(doc.ItemAt(0), rel);  // relationships go to the front
    QVERIFY(doc.IsModified());
    // No kind choice while the To table is a fact table.
    QCOMPARE(c.State(), PresentToFact);

    // The search is directional: the reverse pair can be added too.
    c.Choose("Sales", "Customer");
    QCOMPARE(c.State(), Absent);
    QTest::mouseClick(c.add, Qt::LeftButton);
    // Now the To table is a dimension, so the kind buttons are enabled and show the starting kind.
    QCOMPARE(c.State(), PresentOneToMany);
    QCOMPARE(doc.GetRelationships().size(), size_t(2));
}

void RelationshipsDialogTest::kindChoiceBetweenDimensions() {
    VorlanDoc doc;
    FakeView view(doc);
    auto* a = AddTable<DimensionTable>(doc, "Region");
    auto* b = AddTable<DimensionTable>(doc, "City");
    Relationship* rel = CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    RelationshipsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    c.Choose("Region", "City");
    QCOMPARE(c.State(), PresentOneToMany);

    // Cleared again before each click that is checked, so the flag tells about that click alone.
    doc.SetModifiedFlag(false);
    QTest::mouseClick(c.manyToMany, Qt::LeftButton);
    QCOMPARE(rel->Kind(), RelationshipKind::ManyToMany);
    QVERIFY(doc.IsModified());  // a change of kind is offered for saving
    QCOMPARE(c.State(), PresentManyToMany);

    // Choosing the pair again shows the stored kind.
    c.Choose("City", "Region");
    // Only Region to City exists, so the reverse pair reads as absent and both kind buttons lose
    // their mark.
    QCOMPARE(c.State(), Absent);
    c.Choose("Region", "City");
    QCOMPARE(c.State(), PresentManyToMany);

    doc.SetModifiedFlag(false);
    QTest::mouseClick(c.manyToMany, Qt::LeftButton);  // already the kind: no change
    QVERIFY(!doc.IsModified());
    QTest::mouseClick(c.oneToMany, Qt::LeftButton);
    QCOMPARE(rel->Kind(), RelationshipKind::OneToMany);
    QCOMPARE(c.State(), PresentOneToMany);
}

void RelationshipsDialogTest::deletingAsksFirst() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    auto* a = AddTable<DimensionTable>(doc, "Region");
    auto* b = AddTable<FactTable>(doc, "Sales");
    CreateRelationship(doc, *a, *b, RelationshipKind::OneToMany);
    RelationshipsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    c.Choose("Region", "Sales");

    // With the answer no, the question is still recorded, but the relationship and the display
    // must stay as they were.
    boxes.answer = false;
    QTest::mouseClick(c.remove, Qt::LeftButton);
    QCOMPARE(boxes.questions.back(),
             std::string("Are you sure you want to delete the selected Relationship?"));
    QVERIFY(doc.FindRelationship(a->id, b->id) != nullptr);
    QCOMPARE(c.State(), PresentToFact);

    boxes.answer = true;
    QTest::mouseClick(c.remove, Qt::LeftButton);
    QVERIFY(doc.GetRelationships().empty());
    // Deleting must also take the relationship out of both tables' own lists, not only out of the
    // document.
    QVERIFY(a->GetOutgoing().empty() && b->GetIncoming().empty());
    // The pair stays chosen after the deletion, so Add is offered for it at once.
    QCOMPARE(c.State(), Absent);
}

void RelationshipsDialogTest::openingOnARelationshipShowsIt() {
    VorlanDoc doc;
    FakeView view(doc);
    auto* a = AddTable<DimensionTable>(doc, "Region");
    auto* b = AddTable<DimensionTable>(doc, "City");
    AddTable<FactTable>(doc, "Sales");
    // Runs from the table added second to the one added first, so choosing rows merely in the
    // order of adding would fail.
    Relationship* rel = CreateRelationship(doc, *b, *a, RelationshipKind::ManyToMany);
    RelationshipsDialog dialog(doc, view, rel);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(SelectedText(c.fromList), QString("City"));
    QCOMPARE(SelectedText(c.toList), QString("Region"));
    QCOMPARE(dialog.chosenFrom, b);
    QCOMPARE(dialog.chosenTo, a);
    QCOMPARE(c.State(), PresentManyToMany);
    QCOMPARE(dialog.focusWidget(), c.close);
    // Enter outside a push button ends the dialog through OK, also from the status box.
    for (QWidget* w : std::initializer_list<QWidget*>{c.fromList, c.status}) {
        // Return hides the dialog in each round, so it has to be shown again for the next widget.
        dialog.show();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY2(!dialog.isVisible(), qPrintable(w->objectName()));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
}

QTEST_MAIN(RelationshipsDialogTest)
#include "relationships_dialog_qtest.moc"
