/*
 * Tests the dimension tables dialog through its real widgets: mouse and key events go in, then the
 * widgets, the model and the recorded message boxes are compared. Much of it concerns two primary
 * keys with the same name. A clash made while the dialog is open must hold the user on that
 * dimension, while one the document already had is only reported. Tests of the first kind write
 * the clashing name straight into the model after ShowDialog, so the order of these two steps
 * decides which rule is tested.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "dialog_test_support.h"
#include "dialogs/dimension_tables_dialog.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

namespace {

// A dimension whose last attribute is its primary key, when a key name is given.
DimensionTable* AddDimension(VorlanDoc& doc, const std::string& name,
                             const char* keyName = nullptr) {
    auto dim = std::make_unique<DimensionTable>();
    dim->name = name;
    // An empty string still makes a key; only nullptr leaves the dimension without one. The rows
    // of onlyAnExactNameClashes need both cases.
    if (keyName != nullptr) {
        dim->AddAttributeNamed(keyName);
        // The attribute is owned by the dimension's vector and primaryKey only points at it, so
        // the attribute must be in the vector first.
        dim->primaryKey = dim->attributes.back().get();
    }
    // The document owns the dimension from here on; callers get a plain pointer that is good only
    // while the dimension exists.
    return doc.Add(std::move(dim));
}

// Finds the controls once by object name. The widgets belong to the dialog, so a Controls must not
// be used after its dialog is gone. findChild gives null when no child has the name and type, so
// an object name changed in the dialog has to be changed here too.
struct Controls {
    explicit Controls(QDialog& d)
        : close(d.findChild<QPushButton*>("idc1000")),
          newDimension(d.findChild<QPushButton*>("idc1018")),
          deleteDimension(d.findChild<QPushButton*>("idc1019")),
          dimensionList(d.findChild<QListWidget*>("idc1016")),
          dimensionName(d.findChild<QLineEdit*>("idc1017")),
          newAttribute(d.findChild<QPushButton*>("idc1012")),
          deleteAttribute(d.findChild<QPushButton*>("idc1013")),
          setPrimaryKey(d.findChild<QPushButton*>("idc1015")),
          attributeList(d.findChild<QListWidget*>("idc1011")),
          attributeName(d.findChild<QLineEdit*>("idc1014")) {}
    QPushButton* close;
    QPushButton* newDimension;
    QPushButton* deleteDimension;
    QListWidget* dimensionList;
    QLineEdit* dimensionName;
    QPushButton* newAttribute;
    QPushButton* deleteAttribute;
    QPushButton* setPrimaryKey;
    QListWidget* attributeList;
    QLineEdit* attributeName;
};

// Compared as a whole, line break and double space included, so new wording in the dialog has to
// be repeated here.
const std::string ClashText =
    "The current Dimension has a primary key with the same name as another\n"
    "dimension's primary key.  All primary key names must be unique.";

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// of its own: it fills the table of rows for the slot it is named after, which then runs once for
// each row.
class DimensionTablesDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void templateTextsAndTabOrder();
    void keyDetailsAreEditedBesideTheOldControls();
    void unlistedFirstDimensionEnablesOnlyListNewAndClose();
    void newDimensionIsNumberedAndPlaced();
    void clashBlocksEveryWayOfLeaving();
    void clashIsShownOncePerAttempt_data();
    void clashIsShownOncePerAttempt();
    void refusedPressWhoseReleaseWentElsewhere();
    void clashIsResolvedByRenamingOrDeleting();
    void clashesTheDocumentHadAreToldOnceAndNeverBlock();
    void onlyAnExactNameClashes_data();
    void onlyAnExactNameClashes();
    void setPrimaryKeyMovesTheMark();
    void renamingTheKeyKeepsTheMark();
    void deletingTheKeyLeavesNoKey();
};

void DimensionTablesDialogTest::templateTextsAndTabOrder() {
    VorlanDoc doc;
    FakeView view(doc);
    DimensionTablesDialog dialog(doc, view);
    Controls c(dialog);
    QCOMPARE(dialog.windowTitle(), QString("Dimension Tables"));
    QCOMPARE(c.newDimension->text(), QString("New Dimension"));
    QCOMPARE(c.deleteDimension->text(), QString("Delete Dimension"));
    QCOMPARE(c.setPrimaryKey->text(), QString("Set Primary Key"));
    // Expected places are given in dialog units and converted by the dialog itself, so no pixel
    // value is fixed in the test.
    const DialogUnits& du = dialog.Units();
    QCOMPARE(c.setPrimaryKey->geometry(), du.ToPixels(126, 97, 60, 14));
    QCOMPARE(c.dimensionName->geometry(), du.ToPixels(7, 149, 80, 14));
    const QList<QWidget*> order = {
        c.close,        c.newDimension,    c.deleteDimension, c.dimensionList, c.dimensionName,
        c.newAttribute, c.deleteAttribute, c.setPrimaryKey,   c.attributeList, c.attributeName};
    // The focus chain also runs through widgets that Tab does not stop at, such as labels, so the
    // inner loop steps over those before comparing. Ten controls give nine comparisons; where Tab
    // goes after the attribute name is left open.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        while ((next->focusPolicy() & Qt::TabFocus) == 0) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, order[i + 1]);
    }
    // The document is empty, so there is no attribute that could become a key.
    QVERIFY(!c.setPrimaryKey->isEnabled());
}

// The key's type set here is the one its facts' foreign-key columns take; the old controls
// stay where they were.
void DimensionTablesDialogTest::keyDetailsAreEditedBesideTheOldControls() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    DimensionTable* customer = AddDimension(doc, "Customer", "CustomerKey");
    DimensionTablesDialog dialog(doc, view, customer);
    Controls c(dialog);
    auto* type = dialog.findChild<QComboBox*>("typeBox");
    auto* message = dialog.findChild<QLabel*>("typeMessage");
    QVERIFY(type && message);
    QVERIFY(ShowDialog(dialog));
    const DialogUnits& du = dialog.Units();
    QCOMPARE(c.attributeName->geometry(), du.ToPixels(191, 149, 80, 14));
    // The type box has to start at or beyond the right edge of the attribute list, so that the two
    // cannot overlap.
    QVERIFY(type->geometry().left() >= c.attributeList->geometry().right());
    c.attributeList->setCurrentRow(0);
    // The text arrives one key at a time, so the dialog also sees every prefix from "v" to
    // "varchar(0". The check for an unset type therefore also shows that no half-typed text left a
    // type behind.
    QTest::keyClicks(type->lineEdit(), "varchar(0)");
    QVERIFY(message->text().contains("from 1 to"));
    QVERIFY(!customer->primaryKey->type.IsSet());
    // Without this, "uuid" would be added to the refused text instead of replacing it.
    type->lineEdit()->selectAll();
    QTest::keyClicks(type->lineEdit(), "uuid");
    QCOMPARE(customer->primaryKey->type.kind, TypeKind::Uuid);
    QVERIFY(message->text().isEmpty());
    QVERIFY(doc.IsModified());
}

// A first dimension that the document does not hold must not be chosen, and the dialog must not
// fall back to the first entry either. The list still shows Customer, yet nothing is selected and
// currentDimension stays null.
void DimensionTablesDialogTest::unlistedFirstDimensionEnablesOnlyListNewAndClose() {
    VorlanDoc doc;
    FakeView view(doc);
    AddDimension(doc, "Customer", "CustomerKey");
    DimensionTable stranger;  // in no document: nothing to choose
    DimensionTablesDialog dialog(doc, view, &stranger);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(c.dimensionList->count(), 1);
    QVERIFY(c.dimensionList->selectedItems().isEmpty());
    QVERIFY(c.close->isEnabled() && c.newDimension->isEnabled() && c.dimensionList->isEnabled());
    // The element type is spelled out because buttons, lists and line edits have no common type
    // that the compiler could deduce from the braces.
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.deleteDimension, c.dimensionName, c.newAttribute, c.deleteAttribute, c.setPrimaryKey,
             c.attributeList, c.attributeName}) {
        // The object name is printed on failure, since the line number alone would not tell which
        // of the seven controls was enabled.
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    }
    QVERIFY(dialog.currentDimension == nullptr);
}

void DimensionTablesDialogTest::newDimensionIsNumberedAndPlaced() {
    VorlanDoc doc;
    FakeView view(doc);
    DimensionTablesDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    // The counter is not part of the document and may already have been raised by an earlier test,
    // so the expected name is worked out from its value before the click: 4 would give
    // "Dimension5".
    const int32_t before = Counters::DimensionCounter;
    QTest::mouseClick(c.newDimension, Qt::LeftButton);
    const ItemList dims = doc.GetDimensions();
    QCOMPARE(dims.size(), size_t(1));
    auto* dim = static_cast<DimensionTable*>(dims[0]);
    QCOMPARE(QString::fromStdString(dim->name), QString("Dimension%1").arg(before + 1));
    // The fake view starts at 0,0 and a new table goes 25 in from that corner on both axes.
    QCOMPARE(dim->x, 25);
    QCOMPARE(dim->y, 25);
    QVERIFY(dim->primaryKey == nullptr);
    // With the default name focused and fully selected, the first letter typed replaces it.
    QCOMPARE(dialog.focusWidget(), c.dimensionName);
    QCOMPARE(c.dimensionName->selectedText(), c.dimensionName->text());
    QVERIFY(c.newAttribute->isEnabled() && !c.setPrimaryKey->isEnabled());
}

// Tries six ways of leaving a dimension whose key clashes. Each has to add exactly one message and
// keep the dialog open on Shopper. The recorder is not emptied in between, so the expected size
// climbs from 1 to 6.
void DimensionTablesDialogTest::clashBlocksEveryWayOfLeaving() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    AddDimension(doc, "Customer", "CustomerKey");
    DimensionTable* second = AddDimension(doc, "Shopper", "ShopperKey");
    DimensionTablesDialog dialog(doc, view, second);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    second->primaryKey->name = "CustomerKey";  // the clash is made while the dialog is open
    QCOMPARE(SelectedText(c.dimensionList), QString("Shopper"));
    QVERIFY(boxes.messages.empty());  // opening is not leaving
    const size_t itemsBefore = doc.ItemCount();

    // Another entry: the choice is undone.
    ClickRow(c.dimensionList, 0);
    QCOMPARE(boxes.messages.size(), size_t(1));
    QCOMPARE(boxes.messages.back(), ClashText);
    QCOMPARE(dialog.currentDimension, second);
    // The selection, the name box and currentDimension must still agree. If only the highlight
    // moved, typing would rename a table other than the one highlighted.
    QCOMPARE(SelectedText(c.dimensionList), QString("Shopper"));
    QCOMPARE(c.dimensionName->text(), QString("Shopper"));

    // The clash has to be looked for before anything is made; the unchanged item count shows that
    // no new dimension was left in the document.
    QTest::mouseClick(c.newDimension, Qt::LeftButton);
    QCOMPARE(boxes.messages.size(), size_t(2));
    QCOMPARE(doc.ItemCount(), itemsBefore);

    QTest::mouseClick(c.close, Qt::LeftButton);
    QCOMPARE(boxes.messages.size(), size_t(3));
    QVERIFY(dialog.isVisible());

    // The list has no use for Escape, so the key goes on to the dialog, where it means reject.
    QTest::keyClick(c.dimensionList, Qt::Key_Escape);
    QCOMPARE(boxes.messages.size(), size_t(4));
    QVERIFY(dialog.isVisible());

    c.dimensionName->setFocus();  // Enter off a push button goes to OK
    QTest::keyClick(c.dimensionName, Qt::Key_Return);
    QCOMPARE(boxes.messages.size(), size_t(5));
    QVERIFY(dialog.isVisible());

    // QDialog answers a close event by calling reject(), so a check made at both points would show
    // two messages here instead of one.
    dialog.close();  // the window's close box
    QCOMPARE(boxes.messages.size(), size_t(6));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.currentDimension, second);
    QVERIFY(boxes.questions.empty());
}

// The chosen entry is the middle one of three, row 1, so each arrow key has somewhere to go: Down
// and End lead to row 2, Up to row 0.
void DimensionTablesDialogTest::clashIsShownOncePerAttempt_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("messages");  // per attempt
    QTest::newRow("click another entry") << "click" << 1;
    QTest::newRow("Down") << "Down" << 1;
    QTest::newRow("Up") << "Up" << 1;
    QTest::newRow("End") << "End" << 1;
    // The pointer crosses two other entries, but it is one gesture and so allows one message.
    QTest::newRow("drag across the other entries") << "drag" << 1;
    // Not an attempt: the chosen entry stays chosen.
    QTest::newRow("Ctrl+click the chosen entry") << "Ctrl+click" << 0;
    QTest::newRow("Ctrl+Space") << "Ctrl+Space" << 0;
}

void DimensionTablesDialogTest::clashIsShownOncePerAttempt() {
    QFETCH(QString, how);
    QFETCH(int, messages);
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    AddDimension(doc, "Customer", "CustomerKey");
    DimensionTable* second = AddDimension(doc, "Shopper", "ShopperKey");
    AddDimension(doc, "Zone", "ZoneKey");
    DimensionTablesDialog dialog(doc, view, second);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    second->primaryKey->name = "CustomerKey";  // the clash is made while the dialog is open
    QListWidget* list = c.dimensionList;
    const auto centre = [list](int row) { return list->visualItemRect(list->item(row)).center(); };
    // Twice: a refused attempt must not swallow the next one.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        list->setFocus();
        if (how == "click") {
            ClickRow(list, 0);
        } else if (how == "Ctrl+click") {
            // Row 1 is the chosen entry. Qt would normally take Ctrl+click on a selected entry as
            // a request to unselect it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(1));
        } else if (how == "Ctrl+Space") {
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        } else if (how == "drag") {
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre(1));
            for (int row : {2, 0}) {
                // The press was on the chosen row, so only these moves, to Zone and then Customer,
                // try to change the choice. The events are built by hand because they must report
                // the left button as held, and QTest::mouseMove takes no button.
                QMouseEvent move(QEvent::MouseMove, centre(row),
                                 list->viewport()->mapToGlobal(centre(row)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &move);
            }
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre(0));
        } else {
            // Whatever is not matched above ends up here, and whatever is neither Down nor Up is
            // sent as End, so a new kind of row in the data needs a branch of its own.
            QTest::keyClick(list, how == "Down" ? Qt::Key_Down
                                  : how == "Up" ? Qt::Key_Up
                                                : Qt::Key_End);
        }
        // The messages add up over both rounds: one for each attempt gives 1 and then 2, while a
        // gesture that is no attempt stays at 0.
        QCOMPARE(boxes.messages.size(), size_t(attempt * messages));
        QCOMPARE(dialog.currentDimension, second);
        QCOMPARE(SelectedText(list), QString("Shopper"));
        // The caret is back on the chosen entry too, so the next arrow key starts from it.
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(c.dimensionName->text(), QString("Shopper"));
    }
}

// The message box of a refused press takes the button's release, so the list never sees the
// end of that gesture; once the clash is resolved, a choice made with the keys is shown as it
// is edited.
void DimensionTablesDialogTest::refusedPressWhoseReleaseWentElsewhere() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    AddDimension(doc, "Customer", "CustomerKey");
    DimensionTable* second = AddDimension(doc, "Shopper", "ShopperKey");
    AddDimension(doc, "Zone", "ZoneKey");
    DimensionTablesDialog dialog(doc, view, second);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    second->primaryKey->name = "CustomerKey";  // the clash is made while the dialog is open
    QListWidget* list = c.dimensionList;
    // Only the press is sent. The release is left out on purpose, as if the message box had
    // received it.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(boxes.messages.size(), size_t(1));
    QCOMPARE(dialog.currentDimension, second);

    // The clash is resolved in the model while the dialog stays open, so whatever the dialog
    // remembers of the refused press is still there for the next key.
    second->primaryKey->name = "ShopperKey";
    list->setFocus();
    // Down has to start from Shopper in row 1 to reach Zone in row 2. Had the caret stayed on the
    // refused row 0, it would land on Shopper.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(boxes.messages.size(), size_t(1));
    QCOMPARE(c.dimensionName->text(), QString("Zone"));
    QCOMPARE(SelectedText(list), QString("Zone"));
}

void DimensionTablesDialogTest::clashIsResolvedByRenamingOrDeleting() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    AddDimension(doc, "Customer", "CustomerKey");
    // Here the two keys are already equal when the dialog opens, unlike in the tests above.
    DimensionTable* second = AddDimension(doc, "Shopper", "CustomerKey");
    {
        DimensionTablesDialog dialog(doc, view, second);
        Controls c(dialog);
        QVERIFY(ShowDialog(dialog));
        ClickRow(c.attributeList, 0);
        QCOMPARE(c.attributeName->text(), QString("CustomerKey"));
        // No selectAll is needed: choosing the attribute has left its whole name selected, so
        // typing replaces "CustomerKey".
        QTest::keyClicks(c.attributeName, "ShopperKey");
        QCOMPARE(second->primaryKey->name, std::string("ShopperKey"));
        ClickRow(c.dimensionList, 0);
        QVERIFY(boxes.messages.empty());
        QCOMPARE(SelectedText(c.dimensionList), QString("Customer"));
        QTest::mouseClick(c.close, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }
    // Brings the clash back for a second dialog, the first being closed.
    second->primaryKey->name = "CustomerKey";
    {
        // Deleting the clashing dimension is not leaving it; nothing is asked but the question.
        DimensionTablesDialog dialog(doc, view, second);
        Controls c(dialog);
        QVERIFY(ShowDialog(dialog));
        // The recorder answers yes unless told otherwise, so the deletion goes through.
        QTest::mouseClick(c.deleteDimension, Qt::LeftButton);
        QVERIFY(boxes.messages.empty());
        QCOMPARE(boxes.questions.size(), size_t(1));
        QCOMPARE(doc.GetDimensions().size(), size_t(1));
        QCOMPARE(SelectedText(c.dimensionList), QString("Customer"));
        // With Shopper gone, Customer's key has no namesake left and Escape is free to end the
        // dialog.
        QTest::keyClick(c.dimensionList, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
}

// An imported schema whose keys are all called "id": the dialog tells of it once and lets the
// user move about and leave; a clash the user makes there still blocks.
void DimensionTablesDialogTest::clashesTheDocumentHadAreToldOnceAndNeverBlock() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    DimensionTable* customer = AddDimension(doc, "Customer", "id");
    AddDimension(doc, "Product", "id");
    DimensionTable* store = AddDimension(doc, "Store", "StoreKey");
    DimensionTablesDialog dialog(doc, view, customer);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    // The list is sorted, so the rows are Customer, Product, Store. Leaving Customer, whose key
    // was "id" from the start, brings up a notice worded differently from ClashText, and the
    // choice still goes through.
    ClickRow(c.dimensionList, 1);  // Product
    QCOMPARE(boxes.messages.size(), size_t(1));
    QVERIFY(boxes.messages.back() != ClashText);
    QCOMPARE(SelectedText(c.dimensionList), QString("Product"));
    ClickRow(c.dimensionList, 0);  // back to Customer: told only once
    QCOMPARE(boxes.messages.size(), size_t(1));
    QCOMPARE(dialog.currentDimension, customer);

    // A key renamed to clash, here, blocks as before.
    ClickRow(c.dimensionList, 2);
    QCOMPARE(dialog.currentDimension, store);
    // Two other dimensions had "id" before the dialog opened, but Store did not. For Store this is
    // a new clash, and the earlier notice does not excuse it.
    store->primaryKey->name = "id";
    ClickRow(c.dimensionList, 0);
    QCOMPARE(boxes.messages.size(), size_t(2));
    QCOMPARE(boxes.messages.back(), ClashText);
    QCOMPARE(dialog.currentDimension, store);
    store->primaryKey->name = "StoreKey";
    ClickRow(c.dimensionList, 0);
    QCOMPARE(dialog.currentDimension, customer);
    // Customer and Product still share "id", yet closing from Customer adds no message: the total
    // stays at one notice and one refusal.
    QTest::mouseClick(c.close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(boxes.messages.size(), size_t(2));
}

void DimensionTablesDialogTest::onlyAnExactNameClashes_data() {
    QTest::addColumn<QString>("otherKey");  // "-" for no primary key
    QTest::addColumn<QString>("currentKey");
    QTest::addColumn<bool>("clash");
    QTest::newRow("same name") << "CustomerKey"
                               << "CustomerKey" << true;
    QTest::newRow("letter case only") << "CustomerKey"
                                      << "customerkey" << false;
    // Two empty names are equal and so clash. The next two rows show that having no key is not the
    // same as having a key with an empty name.
    QTest::newRow("both empty") << ""
                                << "" << true;
    QTest::newRow("other has no key") << "-"
                                      << "" << false;
    QTest::newRow("current has no key") << ""
                                        << "-" << false;
    QTest::newRow("trailing space") << "Key"
                                    << "Key " << false;
}

void DimensionTablesDialogTest::onlyAnExactNameClashes() {
    QFETCH(QString, otherKey);
    QFETCH(QString, currentKey);
    QFETCH(bool, clash);
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    const std::string other = otherKey.toStdString();
    const std::string current = currentKey.toStdString();
    AddDimension(doc, "Other", otherKey == "-" ? nullptr : other.c_str());
    // The key gets its name once the dialog is open: a clash made there.
    DimensionTable* dim = AddDimension(doc, "Current", currentKey == "-" ? nullptr : "Neutral");
    DimensionTablesDialog dialog(doc, view, dim);
    QVERIFY(ShowDialog(dialog));
    // The rows with "-" for the current key have no attribute to name.
    if (dim->primaryKey != nullptr) {
        dim->primaryKey->name = current;
    }
    // The call returns true when there is a clash, not when the key is unique, and it shows the
    // message itself. The messages are counted before the click on Close, because a refused close
    // would add another.
    QCOMPARE(dialog.CheckPrimaryKeyUnique(), clash);
    QCOMPARE(boxes.messages.size(), size_t(clash ? 1 : 0));
    QTest::mouseClick(Controls(dialog).close, Qt::LeftButton);
    QCOMPARE(dialog.isVisible(), clash);
}

void DimensionTablesDialogTest::setPrimaryKeyMovesTheMark() {
    VorlanDoc doc;
    FakeView view(doc);
    DimensionTable* dim = AddDimension(doc, "Customer");
    dim->AddAttributeNamed("Id");
    dim->AddAttributeNamed("Name");
    auto* fact = doc.Add(std::make_unique<FactTable>());
    // The relationship lets the fact inherit the dimension's key, so the end of the test can see
    // the change of key from the other table.
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    DimensionTablesDialog dialog(doc, view, dim);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QVERIFY(!c.setPrimaryKey->isEnabled());

    ClickRow(c.attributeList, 0);
    QVERIFY(c.setPrimaryKey->isEnabled());
    // Cleared so that the flag checked below can only come from the button.
    doc.SetModifiedFlag(false);
    QTest::mouseClick(c.setPrimaryKey, Qt::LeftButton);
    QCOMPARE(dim->primaryKey, dim->attributes[0].get());
    QVERIFY(doc.IsModified());
    QCOMPARE(Texts(c.attributeList), QStringList({"Id (PK)", "Name"}));
    QCOMPARE(SelectedText(c.attributeList), QString("Id (PK)"));
    // The name box shows the plain name.
    QCOMPARE(c.attributeName->text(), QString("Id"));

    ClickRow(c.attributeList, 1);
    // Marking a second attribute has to take the mark off the first, as a dimension has one
    // primaryKey pointer.
    QTest::mouseClick(c.setPrimaryKey, Qt::LeftButton);
    QCOMPARE(dim->primaryKey, dim->attributes[1].get());
    QCOMPARE(Texts(c.attributeList), QStringList({"Id", "Name (PK)"}));
    QCOMPARE(SelectedText(c.attributeList), QString("Name (PK)"));
    // The fact table now inherits the new key.
    const std::vector<const Attribute*> inherited = InheritedKeys(*fact);
    // One relationship brings one inherited key, and it follows the dimension's present key rather
    // than the one set first.
    QCOMPARE(inherited.size(), size_t(1));
    QCOMPARE(inherited[0]->name, std::string("Name"));
}

void DimensionTablesDialogTest::renamingTheKeyKeepsTheMark() {
    VorlanDoc doc;
    FakeView view(doc);
    DimensionTable* dim = AddDimension(doc, "Customer", "Key");
    dim->AddAttributeNamed("Name");
    DimensionTablesDialog dialog(doc, view, dim);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(Texts(c.attributeList), QStringList({"Key (PK)", "Name"}));
    ClickRow(c.attributeList, 0);
    c.attributeName->selectAll();
    // After the first letter the entry already sorts behind "Name" and moves from row 0 to row 1.
    // Mark, selection and focus have to survive that move, or the rest of the word would go
    // elsewhere.
    QTest::keyClicks(c.attributeName, "Zip");
    // A rename changes the attribute in place, so primaryKey still points at it.
    QCOMPARE(dim->primaryKey->name, std::string("Zip"));
    QCOMPARE(Texts(c.attributeList), QStringList({"Name", "Zip (PK)"}));
    QCOMPARE(SelectedText(c.attributeList), QString("Zip (PK)"));
    QCOMPARE(dialog.focusWidget(), c.attributeName);
    QCOMPARE(c.attributeName->text(), QString("Zip"));
}

void DimensionTablesDialogTest::deletingTheKeyLeavesNoKey() {
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    DimensionTable* dim = AddDimension(doc, "Customer", "Key");
    auto* fact = doc.Add(std::make_unique<FactTable>());
    CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    // Taken before the deletion, so that the empty result further down is known to be a change.
    QCOMPARE(InheritedKeys(*fact).size(), size_t(1));
    DimensionTablesDialog dialog(doc, view, dim);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    ClickRow(c.attributeList, 0);
    QTest::mouseClick(c.deleteAttribute, Qt::LeftButton);
    // primaryKey is a plain pointer into attributes and has to be cleared along with the deleted
    // attribute, or it would be left dangling.
    QVERIFY(dim->primaryKey == nullptr);
    QVERIFY(dim->attributes.empty());
    QCOMPARE(c.attributeList->count(), 0);
    QVERIFY(InheritedKeys(*fact).empty());
    QVERIFY(!c.setPrimaryKey->isEnabled());
}

// This supplies main() together with the application object. The .moc include that follows is
// needed because a class with Q_OBJECT is defined in a .cpp.
QTEST_MAIN(DimensionTablesDialogTest)
#include "dimension_tables_dialog_qtest.moc"
