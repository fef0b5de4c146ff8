/*
 * Drives the fact tables dialog through its widgets and checks that they stay in step with the
 * document: new tables, live renaming, sorted lists, deletion, the keyboard, undo and column
 * details. Changes reach the document as they are made, so the tests read the model between two
 * clicks, and no way of closing takes them back. Rows follow the sorted list, while the model
 * keeps attributes in the order they were made, so row 0 and attributes[0] can be different
 * attributes.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "dialog_test_support.h"
#include "dialogs/fact_tables_dialog.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

using namespace vorlan;

namespace {

// The document takes ownership; the returned pointer is for looking at the table later and must
// not be deleted by the test.
FactTable* AddFact(VorlanDoc& doc, const std::string& name) {
    auto fact = std::make_unique<FactTable>();
    fact->name = name;
    return doc.Add(std::move(fact));
}

// The dialog's controls, found as a test would find them on screen.
struct Controls {
    // The widgets stay the dialog's own, so this must not outlive the dialog. A lookup gives null
    // if the object name or the widget type no longer fits.
    explicit Controls(QDialog& d)
        : close(d.findChild<QPushButton*>("idc1000")),
          newFact(d.findChild<QPushButton*>("idc1009")),
          deleteFact(d.findChild<QPushButton*>("idc1010")),
          factList(d.findChild<QListWidget*>("idc1008")),
          factName(d.findChild<QLineEdit*>("idc1007")),
          newAttribute(d.findChild<QPushButton*>("idc1012")),
          deleteAttribute(d.findChild<QPushButton*>("idc1013")),
          attributeList(d.findChild<QListWidget*>("idc1011")),
          attributeName(d.findChild<QLineEdit*>("idc1014")) {}
    QPushButton* close;
    QPushButton* newFact;
    QPushButton* deleteFact;
    QListWidget* factList;
    QLineEdit* factName;
    QPushButton* newAttribute;
    QPushButton* deleteAttribute;
    QListWidget* attributeList;
    QLineEdit* attributeName;
};

}  // namespace

// The two slots ending in _data only supply rows for the slots they are named after; the other
// slots are the tests, run in this order.
class FactTablesDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void templateTextsPlacesAndTabOrder();
    void emptyDocumentEnablesOnlyListNewAndClose();
    void threeNewFactsAreNumberedAndPlacedSideBySide();
    void typingRenamesLiveAndResorts();
    void listOrderIsAlphabetical_data();
    void listOrderIsAlphabetical();
    void deletingChoosesTheNextEntry();
    void deletingAFactTakesItsRelationships();
    void openingOnAFactShowsItAndItsAttributes();
    void attributesAreMadeRenamedAndDeleted();
    void deletingAnAttributeTakesExactlyThatOne();
    void enterEscapeAndFocusedButtons();
    void keyboardChoosesTheTopEntry();
    void chosenEntryCannotBeUnchosen_data();
    void chosenEntryCannotBeUnchosen();
    void aVisitIsOneStepOfTheHistory();
    void columnDetailsOfTheChosenAttribute();
};

void FactTablesDialogTest::templateTextsPlacesAndTabOrder() {
    VorlanDoc doc;
    FakeView view(doc);
    FactTablesDialog dialog(doc, view);
    Controls c(dialog);
    QCOMPARE(dialog.windowTitle(), QString("Fact Tables"));
    QCOMPARE(c.close->text(), QString("Close"));
    QCOMPARE(c.newFact->text(), QString("New Fact"));
    QCOMPARE(c.deleteFact->text(), QString("Delete Fact"));
    QCOMPARE(c.newAttribute->text(), QString("New Attribute"));
    QCOMPARE(c.deleteAttribute->text(), QString("Delete Attribute"));
    QStringList statics;
    // findChildren walks the dialog's object tree, so the expected list depends on the order of
    // the labels in that tree. A label added to the dialog has to be added here too, even one
    // whose text is empty.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        statics << label->text();
    }
    // The type's message starts empty; the details' column, and under it the table's
    // description, are to the right of the rest.
    QCOMPARE(statics, QStringList({"", "Facts", "Fact Table Name", "Attributes", "Attribute Name",
                                   "Type", "Description", "Table &description"}));

    const DialogUnits& du = dialog.Units();
    // The whole size is fixed in dialog units as well, so a new control has to fit inside it or
    // change this line.
    QCOMPARE(dialog.size(), QSize(du.ToX(372), du.ToY(196)));
    QCOMPARE(c.close->geometry(), du.ToPixels(7, 175, 60, 14));
    QCOMPARE(c.deleteFact->geometry(), du.ToPixels(127, 175, 60, 14));
    QCOMPARE(c.factList->geometry(), du.ToPixels(7, 17, 80, 115));
    QCOMPARE(c.attributeName->geometry(), du.ToPixels(191, 149, 80, 14));
    const QList<QWidget*> order = {c.close,           c.newFact,       c.deleteFact,
                                   c.factList,        c.factName,      c.newAttribute,
                                   c.deleteAttribute, c.attributeList, c.attributeName};
    // Compares each control with the next one that Tab stops at, passing over widgets in the chain
    // that do not take the Tab focus. Nine controls give eight comparisons.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while ((next->focusPolicy() & Qt::TabFocus) == 0) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, order[i + 1]);
    }
}

void FactTablesDialogTest::emptyDocumentEnablesOnlyListNewAndClose() {
    VorlanDoc doc;
    FakeView view(doc);
    FactTable stranger;  // in no document: nothing to choose
    // The cast is needed because a bare nullptr and a FactTable pointer in one braced list give
    // the compiler no single type. Both cases must behave alike: no first table, and one the
    // document does not know.
    for (FactTable* first : {static_cast<FactTable*>(nullptr), &stranger}) {
        FactTablesDialog dialog(doc, view, first);
        Controls c(dialog);
        QVERIFY(ShowDialog(dialog));
        QCOMPARE(c.factList->count(), 0);
        QVERIFY(c.close->isEnabled() && c.newFact->isEnabled() && c.factList->isEnabled());
        for (QWidget* w :
             std::initializer_list<QWidget*>{c.deleteFact, c.factName, c.newAttribute,
                                             c.deleteAttribute, c.attributeList, c.attributeName}) {
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        }
        // With no table to name, the focus stays on the first tab stop instead of going to a
        // disabled name box.
        QCOMPARE(dialog.focusWidget(), c.close);
    }
    // Opening and leaving the dialog twice without doing anything must not make the document look
    // changed.
    QVERIFY(!doc.IsModified());
}

void FactTablesDialogTest::threeNewFactsAreNumberedAndPlacedSideBySide() {
    VorlanDoc doc;
    // The visible part starts away from 0,0, so a table placed from the canvas corner instead of
    // the view's would be noticed.
    FakeView view(doc, Rect{200, 100, 1000, 700});
    FactTablesDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    // The counter lives outside the document, so only the difference counts: a value of 7 here
    // gives "Fact8", "Fact9" and "Fact10".
    const int32_t before = Counters::FactCounter;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(c.newFact, Qt::LeftButton);
        // Typing replaces the default name at once.
        QCOMPARE(dialog.focusWidget(), c.factName);
        QCOMPARE(c.factName->selectedText(), c.factName->text());
        QCOMPARE(SelectedText(c.factList), c.factName->text());
        QVERIFY(c.deleteFact->isEnabled() && c.newAttribute->isEnabled());
    }
    const ItemList facts = doc.GetFacts();
    QCOMPARE(facts.size(), size_t(3));
    for (int i = 0; i < 3; ++i) {
        const auto* fact = static_cast<FactTable*>(facts[i]);
        QCOMPARE(QString::fromStdString(fact->name), QString("Fact%1").arg(before + 1 + i));
        // Each table goes 25 in from the view's corner and 120 to the right of the one before: x
        // is 200 + 25 = 225, then 345, then 465, and y stays at 100 + 25 = 125.
        QCOMPARE(fact->x, 225 + 120 * i);
        QCOMPARE(fact->y, 125);
    }
    // The table made last is the one being edited.
    QCOMPARE(dialog.currentFact, facts[2]);
    QVERIFY(doc.IsModified());
}

void FactTablesDialogTest::typingRenamesLiveAndResorts() {
    VorlanDoc doc;
    FakeView view(doc);
    AddFact(doc, "alpha");
    AddFact(doc, "Gamma");
    AddFact(doc, "beta");
    FactTablesDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    // Letter case does not decide the order.
    QCOMPARE(Texts(c.factList), QStringList({"alpha", "beta", "Gamma"}));

    QTest::mouseClick(c.newFact, Qt::LeftButton);
    FactTable* fact = dialog.currentFact;
    // The new table has already set the flag, so it is cleared to show that typing alone sets it
    // again.
    doc.SetModifiedFlag(false);
    // The default name is selected, so this one key replaces all of it with a lower-case "d",
    // which at once sorts between "beta" and "Gamma".
    QTest::keyClick(c.factName, Qt::Key_D);
    QCOMPARE(QString::fromStdString(fact->name), QString("d"));
    QCOMPARE(Texts(c.factList), QStringList({"alpha", "beta", "d", "Gamma"}));
    QVERIFY(doc.IsModified());
    QTest::keyClicks(c.factName, "elta");
    QCOMPARE(QString::fromStdString(fact->name), QString("delta"));
    QCOMPARE(Texts(c.factList), QStringList({"alpha", "beta", "delta", "Gamma"}));
    QCOMPARE(SelectedText(c.factList), QString("delta"));
    // The caret stays where the user types.
    QCOMPARE(dialog.focusWidget(), c.factName);
    // Refilling or re-sorting the list must not reset the name box: after five letters the caret
    // stands behind the fifth.
    QCOMPARE(c.factName->cursorPosition(), 5);

    // Moving to the front and to the back of the list, one keystroke at a time.
    c.factName->selectAll();
    QTest::keyClick(c.factName, Qt::Key_Z);
    QCOMPARE(Texts(c.factList), QStringList({"alpha", "beta", "Gamma", "z"}));
    QTest::keyClick(c.factName, Qt::Key_Backspace);
    QCOMPARE(fact->name, std::string());
    // An emptied name stays in the list as an empty entry, at the top.
    QCOMPARE(Texts(c.factList), QStringList({"", "alpha", "beta", "Gamma"}));
    QCOMPARE(c.factList->currentRow(), 0);
    // The entry has jumped from row 3 to row 0, but it is still the same table that is being
    // edited.
    QCOMPARE(dialog.currentFact, fact);
}

void FactTablesDialogTest::listOrderIsAlphabetical_data() {
    QTest::addColumn<QStringList>("names");  // in document order
    QTest::addColumn<QStringList>("expected");
    // The accented names are "École" and "éclair". Compared by letter alone the order is eag, ecl,
    // eco, ecr, zeb, while by plain character codes both would come after "Zebra".
    QTest::newRow("accented letters stand with their base letter")
        << QStringList({"Zebra", "\u00C9cole", "eagle", "\u00E9clair", "Ecru"})
        << QStringList({"eagle", "\u00E9clair", "\u00C9cole", "Ecru", "Zebra"});
    // "Beta", "beta" and "BETA" count as equal, so the sort must be stable and leave them in
    // document order.
    QTest::newRow("names equal but for case keep their order")
        << QStringList({"Beta", "alpha", "beta", "BETA"})
        << QStringList({"alpha", "Beta", "beta", "BETA"});
}

void FactTablesDialogTest::listOrderIsAlphabetical() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    {
        // Filled when the dialog opens.
        VorlanDoc doc;
        FakeView view(doc);
        for (const QString& name : names) {
            AddFact(doc, name.toStdString());
        }
        FactTablesDialog dialog(doc, view);
        QVERIFY(ShowDialog(dialog));
        QCOMPARE(Texts(Controls(dialog).factList), expected);
    }
    {
        // Added one at a time as the user names new tables: the same order.
        VorlanDoc doc;
        FakeView view(doc);
        FactTablesDialog dialog(doc, view);
        Controls c(dialog);
        QVERIFY(ShowDialog(dialog));
        for (const QString& name : names) {
            // Each new table starts with its default name selected, so the letters sent below
            // replace that name.
            QTest::mouseClick(c.newFact, Qt::LeftButton);
            // One key a letter, as typed; QTest's own typing knows no accented letters.
            for (const QChar letter : name) {
                // The line edit inserts the text carried by the event, so the key code does not
                // matter. Every letter re-sorts the list: "BET" still stands before "Beta", and
                // only the last letter moves "BETA" behind both of its equals.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
                QApplication::sendEvent(c.factName, &key);
            }
            // Makes sure the hand-made events really typed the name; otherwise the order below
            // would be checked on other texts.
            QCOMPARE(c.factName->text(), name);
        }
        QCOMPARE(Texts(c.factList), expected);
    }
}

void FactTablesDialogTest::deletingChoosesTheNextEntry() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    AddFact(doc, "A");
    AddFact(doc, "B");
    FactTable* c3 = AddFact(doc, "C");
    FactTablesDialog dialog(doc, view, c3);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(SelectedText(c.factList), QString("C"));

    // First the answer no: the question has been asked, but the document and the list must stay as
    // they were.
    boxes.answer = false;
    QTest::mouseClick(c.deleteFact, Qt::LeftButton);
    QCOMPARE(boxes.questions.back(),
             std::string("Are you sure you want to delete the selected Table and all connected "
                         "Relationships?"));
    QCOMPARE(doc.GetFacts().size(), size_t(3));
    QCOMPARE(Texts(c.factList), QStringList({"A", "B", "C"}));

    // Deleting the last entry chooses the new last one.
    boxes.answer = true;
    QTest::mouseClick(c.deleteFact, Qt::LeftButton);
    QCOMPARE(doc.GetFacts().size(), size_t(2));
    QCOMPARE(Texts(c.factList), QStringList({"A", "B"}));
    QCOMPARE(SelectedText(c.factList), QString("B"));
    QCOMPARE(c.factName->text(), QString("B"));
    // The dialog has to let go of the deleted table and take up the newly chosen one, or
    // currentFact would point at a table that is no longer there.
    QCOMPARE(dialog.currentFact->name, std::string("B"));

    // Deleting the first keeps the index: the entry that followed is chosen.
    ClickRow(c.factList, 0);
    QCOMPARE(dialog.currentFact->name, std::string("A"));
    // "A" goes from row 0 and "B" moves up into it, so the same row number now means the next
    // entry.
    QTest::mouseClick(c.deleteFact, Qt::LeftButton);
    QCOMPARE(SelectedText(c.factList), QString("B"));

    // Deleting the only one leaves nothing chosen.
    QTest::mouseClick(c.deleteFact, Qt::LeftButton);
    QCOMPARE(c.factList->count(), 0);
    QVERIFY(dialog.currentFact == nullptr);
    QVERIFY(!c.deleteFact->isEnabled() && !c.factName->isEnabled() && !c.newAttribute->isEnabled());
    // The name box is emptied as well as disabled, so it does not go on showing a table that was
    // deleted.
    QCOMPARE(c.factName->text(), QString());
    QVERIFY(doc.GetFacts().empty());
}

void FactTablesDialogTest::deletingAFactTakesItsRelationships() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    auto* dim = doc.Add(std::make_unique<DimensionTable>());
    FactTable* fact = AddFact(doc, "Sales");
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    FactTablesDialog dialog(doc, view, fact);
    QVERIFY(ShowDialog(dialog));
    // The recorder says yes by default, so no answer has to be set.
    QTest::mouseClick(Controls(dialog).deleteFact, Qt::LeftButton);
    QVERIFY(doc.GetRelationships().empty());
    // The dimension stays, so its own list of relationships has to drop the deleted one; clearing
    // only the document's list would not do.
    QVERIFY(dim->GetOutgoing().empty());
    QCOMPARE(doc.ItemCount(), size_t(1));
}

void FactTablesDialogTest::openingOnAFactShowsItAndItsAttributes() {
    VorlanDoc doc;
    FakeView view(doc);
    // A second table with an attribute of its own shows that the list is filled from the chosen
    // table alone.
    AddFact(doc, "Other")->AddAttributeNamed("Elsewhere");
    FactTable* sales = AddFact(doc, "Sales");
    sales->AddAttributeNamed("Quantity");
    sales->AddAttributeNamed("amount");
    // Building the tables is not what is being tested; after this, only opening the dialog could
    // set the flag.
    doc.SetModifiedFlag(false);
    FactTablesDialog dialog(doc, view, sales);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(dialog.currentFact, sales);
    QCOMPARE(SelectedText(c.factList), QString("Sales"));
    QCOMPARE(c.factName->text(), QString("Sales"));
    // Sorted without regard to letter case, so "amount" stands before "Quantity" although it was
    // added second.
    QCOMPARE(Texts(c.attributeList), QStringList({"amount", "Quantity"}));
    QVERIFY(c.attributeList->selectedItems().isEmpty());
    QVERIFY(!c.attributeName->isEnabled() && !c.deleteAttribute->isEnabled());
    // The first tab stop has the focus after opening.
    QCOMPARE(dialog.focusWidget(), c.close);
    QVERIFY(!doc.IsModified());
}

void FactTablesDialogTest::attributesAreMadeRenamedAndDeleted() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    FactTable* sales = AddFact(doc, "Sales");
    FactTablesDialog dialog(doc, view, sales);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));

    const int32_t before = Counters::AttributeCounter;
    QTest::mouseClick(c.newAttribute, Qt::LeftButton);
    QCOMPARE(c.attributeName->text(), QString("Attribute%1").arg(before + 1));
    QCOMPARE(dialog.focusWidget(), c.attributeName);
    QCOMPARE(c.attributeName->selectedText(), c.attributeName->text());
    QTest::keyClicks(c.attributeName, "Units");
    QTest::mouseClick(c.newAttribute, Qt::LeftButton);
    // Cleared after the second attribute was made, so only the typing that follows can set it.
    doc.SetModifiedFlag(false);
    QTest::keyClicks(c.attributeName, "Amount");
    // An attribute rename is offered for saving like every other change.
    QVERIFY(doc.IsModified());
    QCOMPARE(Texts(c.attributeList), QStringList({"Amount", "Units"}));
    QCOMPARE(sales->attributes.size(), size_t(2));
    // Only the list is sorted. The table keeps the order in which the attributes were made, so
    // "Units" is attributes[0] but stands in row 1.
    QCOMPARE(sales->attributes[0]->name, std::string("Units"));
    QCOMPARE(sales->attributes[1]->name, std::string("Amount"));

    // Choosing an attribute shows it with the whole name selected.
    ClickRow(c.attributeList, 1);
    QCOMPARE(dialog.currentAttribute, sales->attributes[0].get());
    QCOMPARE(c.attributeName->selectedText(), QString("Units"));
    // So does a second click on the same entry, once the focus has gone elsewhere.
    c.attributeList->setFocus();
    // Focus and selection are both taken away first, so the checks below can pass only through the
    // second click.
    c.attributeName->deselect();
    // The entry is already chosen, so the selection does not change; the dialog has to respond to
    // the click itself.
    ClickRow(c.attributeList, 1);
    QCOMPARE(dialog.focusWidget(), c.attributeName);
    QCOMPARE(c.attributeName->selectedText(), QString("Units"));
    QTest::mouseClick(c.deleteAttribute, Qt::LeftButton);
    QCOMPARE(boxes.questions.back(),
             std::string("Are you sure you want to delete the selected Attribute?"));
    QCOMPARE(sales->attributes.size(), size_t(1));
    QCOMPARE(Texts(c.attributeList), QStringList({"Amount"}));
    QCOMPARE(SelectedText(c.attributeList), QString("Amount"));
    // "Units" was attributes[0], so deleting it moves "Amount" from index 1 to index 0, and the
    // dialog has to follow the attribute, not the old position.
    QCOMPARE(dialog.currentAttribute, sales->attributes[0].get());

    // Choosing another fact table forgets the attribute.
    QTest::mouseClick(c.newFact, Qt::LeftButton);
    // An attribute kept from "Sales" would let the name box rename a column of a table that is no
    // longer shown.
    QVERIFY(dialog.currentAttribute == nullptr);
    QCOMPARE(c.attributeList->count(), 0);
}

void FactTablesDialogTest::deletingAnAttributeTakesExactlyThatOne() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    FactTable* sales = AddFact(doc, "Sales");
    // Two attributes share a name, so an entry has to stand for one particular attribute: a lookup
    // by text would find the first and delete the wrong one.
    sales->AddAttributeNamed("Key");
    sales->AddAttributeNamed("Key");
    sales->AddAttributeNamed("Other");
    // Remembered by address, since the name cannot tell the two apart afterwards.
    const Attribute* first = sales->attributes[0].get();
    FactTablesDialog dialog(doc, view, sales);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    ClickRow(c.attributeList, 1);  // the second "Key"
    QCOMPARE(dialog.currentAttribute, sales->attributes[1].get());
    QTest::mouseClick(c.deleteAttribute, Qt::LeftButton);
    QCOMPARE(sales->attributes.size(), size_t(2));
    QCOMPARE(sales->attributes[0].get(), first);
    QCOMPARE(Texts(c.attributeList), QStringList({"Key", "Other"}));
    // Every entry left is one the table still holds.
    ClickRow(c.attributeList, 0);
    QCOMPARE(dialog.currentAttribute, first);
}

void FactTablesDialogTest::enterEscapeAndFocusedButtons() {
    VorlanDoc doc;
    FakeView view(doc);
    {
        // Each block opens a dialog of its own because the one before has ended. The document is
        // shared, so the table made here is in the later ones too.
        FactTablesDialog dialog(doc, view);
        Controls c(dialog);
        QVERIFY(ShowDialog(dialog));
        // Enter on a focused push button presses it and keeps the dialog open.
        c.newFact->setFocus();
        QTest::keyClick(c.newFact, Qt::Key_Return);
        QCOMPARE(doc.GetFacts().size(), size_t(1));
        QVERIFY(dialog.isVisible());
        // Enter in the name box ends the dialog through OK.
        QCOMPARE(dialog.focusWidget(), c.factName);
        // The line edit passes Enter on to the dialog, so this ends as accepted, unlike Escape and
        // the Close button below.
        QTest::keyClick(c.factName, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        FactTablesDialog dialog(doc, view);
        QVERIFY(ShowDialog(dialog));
        QTest::keyClick(Controls(dialog).factList, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    {
        FactTablesDialog dialog(doc, view);
        QVERIFY(ShowDialog(dialog));
        QTest::mouseClick(Controls(dialog).close, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // Close leaves the result at 0, which is also the value of Rejected, so callers cannot
        // tell it from Escape by the result.
        QCOMPARE(dialog.result(), 0);
    }
    // Every change stays, however the dialog ended.
    QCOMPARE(doc.GetFacts().size(), size_t(1));
}

void FactTablesDialogTest::keyboardChoosesTheTopEntry() {
    VorlanDoc doc;
    FakeView view(doc);
    AddFact(doc, "B");
    AddFact(doc, "A");
    FactTablesDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    // Tabbing into a list with nothing chosen puts the caret on the top entry unchosen.
    c.factList->setFocus();
    // NoUpdate moves the caret to row 0 without selecting it, so nothing is chosen yet.
    c.factList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // A plain list would step from row 0 to row 1 and choose "B", skipping the top entry. The
    // dialog has to choose the caret's own row first.
    QTest::keyClick(c.factList, Qt::Key_Down);
    QCOMPARE(dialog.currentFact->name, std::string("A"));
    QCOMPARE(dialog.focusWidget(), c.factName);
    // From then on the arrows step as usual.
    c.factList->setFocus();
    // Choosing an entry sends the focus to the name box, so the list has to get it back before the
    // next arrow key.
    QTest::keyClick(c.factList, Qt::Key_Down);
    QCOMPARE(dialog.currentFact->name, std::string("B"));
}

void FactTablesDialogTest::chosenEntryCannotBeUnchosen_data() {
    QTest::addColumn<bool>("mouse");
    QTest::newRow("Ctrl+click") << true;
    QTest::newRow("Ctrl+Space") << false;
}

void FactTablesDialogTest::chosenEntryCannotBeUnchosen() {
    QFETCH(bool, mouse);
    VorlanDoc doc;
    FakeView view(doc);
    AddFact(doc, "A");
    FactTable* chosen = AddFact(doc, "B");
    FactTablesDialog dialog(doc, view, chosen);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(SelectedText(c.factList), QString("B"));
    c.factList->setFocus();
    if (mouse) {
        // By default Qt lets Ctrl+click unselect the entry even in a single-selection list, which
        // would leave the name box without a table.
        QTest::mouseClick(c.factList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          c.factList->visualItemRect(c.factList->item(1)).center());
    } else {
        // Needs no row: the caret stands on "B" because the dialog was opened on it, and
        // Ctrl+Space acts on the caret's entry.
        QTest::keyClick(c.factList, Qt::Key_Space, Qt::ControlModifier);
    }
    QCOMPARE(SelectedText(c.factList), QString("B"));
    QCOMPARE(dialog.currentFact, chosen);
    QVERIFY(c.factName->isEnabled());
    // Ctrl+click on another entry still chooses it.
    ClickRow(c.factList, 0);
    // "A" has just been chosen, so this is a real change of choice and must not be held back along
    // with the unselecting.
    QTest::mouseClick(c.factList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      c.factList->visualItemRect(c.factList->item(1)).center());
    QCOMPARE(SelectedText(c.factList), QString("B"));
    QCOMPARE(dialog.currentFact, chosen);
}

// Everything done between opening and closing the dialog comes back with one Undo, byte for
// byte, and goes again with one Redo.
void FactTablesDialogTest::aVisitIsOneStepOfTheHistory() {
    VorlanDoc doc;
    doc.SetTextMetrics(std::make_shared<FixedTextMetrics>(12));
    FakeView view(doc);
    MessageRecorder boxes;
    FactTable* sales = doc.EditAdd(std::make_unique<FactTable>(), "New");
    doc.EditRenameTable(sales->Handle(), "Sales");
    // Marks the present state as the unmodified one; Undo has to come back to it and clear the
    // flag again.
    doc.SetModifiedFlag(false);
    const std::string before = SaveDocumentToBytes(doc);
    // The two edits above may have moved the cursor already, so the visit is measured from here.
    const size_t steps = doc.GetHistory().Cursor();

    // The edit is opened before the dialog exists and ended after it is destroyed, so even a
    // change made while closing would belong to the same step.
    doc.BeginEdit("Fact tables changes");
    {
        FactTablesDialog dialog(doc, view, sales);
        Controls c(dialog);
        QVERIFY(ShowDialog(dialog));
        QTest::mouseClick(c.newAttribute, Qt::LeftButton);
        QTest::keyClicks(c.attributeName, "Units");
        // The name of an already chosen table is not selected after work on its attribute, so it
        // is selected here to be replaced as a whole.
        c.factName->selectAll();
        QTest::keyClicks(c.factName, "Orders");
        QTest::mouseClick(c.newFact, Qt::LeftButton);
        QTest::keyClicks(c.factName, "Returns");
        QTest::mouseClick(c.close, Qt::LeftButton);
    }
    doc.EndEdit();
    const std::string after = SaveDocumentToBytes(doc);
    QVERIFY(after != before);
    QCOMPARE(doc.ItemCount(), size_t(2));
    // Three names with 5, 6 and 7 letters are typed, besides the clicks, yet the history moves on
    // by a single step.
    QCOMPARE(doc.GetHistory().Cursor(), steps + 1);
    QCOMPARE(doc.UndoName(), std::string("Fact tables changes"));

    doc.Undo();
    QVERIFY(SaveDocumentToBytes(doc) == before);
    QVERIFY(!doc.IsModified());
    // The pointer from before the visit is still used here and after Redo, so both have to change
    // the same table object instead of putting another in its place.
    QCOMPARE(sales->name, std::string("Sales"));
    doc.Redo();
    QVERIFY(SaveDocumentToBytes(doc) == after);
    QCOMPARE(sales->attributes.size(), size_t(1));
}

// The type box takes only types of the set and says why it refuses the rest; the flag and the
// description go straight into the attribute, and the whole visit is one step.
void FactTablesDialogTest::columnDetailsOfTheChosenAttribute() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    FactTable* sales = doc.EditAdd(std::make_unique<FactTable>(), "New");
    sales->AddAttributeNamed("amount");
    sales->AddAttributeNamed("units");
    // The attributes belong to the starting state: the bytes saved next already contain them, and
    // Undo must not take them away.
    doc.SetModifiedFlag(false);
    const std::string before = SaveDocumentToBytes(doc);
    Attribute* amount = sales->attributes[0].get();

    doc.BeginEdit("Fact tables changes");
    {
        FactTablesDialog dialog(doc, view, sales);
        Controls c(dialog);
        auto* type = dialog.findChild<QComboBox*>("typeBox");
        auto* message = dialog.findChild<QLabel*>("typeMessage");
        auto* notNull = dialog.findChild<QCheckBox*>("notNullBox");
        auto* description = dialog.findChild<QLineEdit*>("descriptionBox");
        // Checked at once, since a name that is not found gives null and would otherwise crash
        // further down.
        QVERIFY(type && message && notNull && description);
        QVERIFY(ShowDialog(dialog));
        // The three detail controls belong to an attribute, and choosing a table alone does not
        // choose one.
        QVERIFY(!type->isEnabled() && !notNull->isEnabled() && !description->isEnabled());

        c.attributeList->setCurrentRow(0);
        QVERIFY(type->isEnabled());
        QCOMPARE(type->currentText(), QString());
        type->lineEdit()->selectAll();
        // Upper case and the space are accepted but not kept: the type reads back as
        // "decimal(12,2)".
        QTest::keyClicks(type->lineEdit(), "Decimal(12, 2)");
        QCOMPARE(TypeName(amount->type), std::string("decimal(12,2)"));
        QVERIFY(message->text().isEmpty());
        type->lineEdit()->selectAll();
        // Every prefix of the word reaches the dialog too, and none of them may touch the type
        // accepted before.
        QTest::keyClicks(type->lineEdit(), "money");
        QVERIFY(message->text().contains("is not a column type"));
        QCOMPARE(TypeName(amount->type), std::string("decimal(12,2)"));  // refused: unchanged
        // A click without a position goes to the middle of the widget, which on a wide check box
        // can lie beyond its label, where it does nothing. A point 6 pixels from the left edge
        // hits the box itself.
        QTest::mouseClick(notNull, Qt::LeftButton, {}, QPoint(6, notNull->height() / 2));
        QTest::keyClicks(description, "Net 'amount'");
        QVERIFY(amount->notNull);
        QCOMPARE(amount->description, std::string("Net 'amount'"));
        QVERIFY(doc.IsModified());

        // Another attribute shows its own details, and back again shows these.
        c.attributeList->setCurrentRow(1);
        QCOMPARE(type->currentText(), QString());
        QVERIFY(!notNull->isChecked());
        // The message about "money" belonged to the other attribute's text, so it has to go when
        // the choice changes.
        QVERIFY(message->text().isEmpty());
        c.attributeList->setCurrentRow(0);
        // The box shows the type the attribute really has; the refused "money" is forgotten.
        QCOMPARE(type->currentText(), QString("decimal(12,2)"));
        QVERIFY(notNull->isChecked());
        QCOMPARE(description->text(), QString("Net 'amount'"));
        // A type chosen from the list.
        type->setCurrentIndex(type->findText("bigint"));
        // Setting the index from code does not send textActivated, which Qt keeps for a choice
        // made by the user, so the test sends it.
        emit type->textActivated("bigint");
        QCOMPARE(amount->type.kind, TypeKind::BigInt);
        QTest::mouseClick(c.close, Qt::LeftButton);
    }
    doc.EndEdit();
    doc.Undo();
    QVERIFY(SaveDocumentToBytes(doc) == before);
    // The attribute is read through the table again, not through the earlier pointer, so the check
    // does not depend on Undo keeping the same attribute object.
    QVERIFY(!sales->attributes[0]->HasDetails());
}

// Each dialog's tests have their own main() and so form a program of their own. The .moc include
// is needed for the Q_OBJECT class defined above.
QTEST_MAIN(FactTablesDialogTest)
#include "fact_tables_dialog_qtest.moc"
