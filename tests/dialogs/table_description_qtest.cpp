/*
 * Checks the description box of the two table dialogs from the keystroke to the saved bytes, the
 * undo history and the model check. Kind holds what differs between fact and dimension tables, and
 * kinds_data feeds both kinds to every test. In the tests about saving, the document is serialized
 * before the visit and compared byte for byte afterwards. There the dialog lives in an inner block
 * between BeginEdit and EndEdit, so it is already destroyed when the edit is closed.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "dialog_test_support.h"
#include "dialogs/dimension_tables_dialog.h"
#include "dialogs/fact_tables_dialog.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"
#include "sql/model_check.h"

using namespace vorlan;

namespace {

// Each row of the tests runs in one of the two table dialogs.
struct Kind {
    // Decides both the table class and the dialog class, so Add and Open of the same Kind fit
    // together.
    bool fact;
    const char* listName;  // the dialog's list of tables

    Table* Add(VorlanDoc& doc, const std::string& name) const {
        std::unique_ptr<Table> table;
        if (fact) {
            table = std::make_unique<FactTable>();
        } else {
            table = std::make_unique<DimensionTable>();
        }
        table->name = name;
        table->AddAttributeNamed("Amount");
        return doc.Add(std::move(table));
    }

    // The casts are unchecked: `first` must come from Add of the same Kind. Null stays null
    // through the cast and opens the dialog with no table chosen.
    std::unique_ptr<ToolDialog> Open(VorlanDoc& doc, const ViewPlacement& view,
                                     Table* first) const {
        if (fact) {
            return std::make_unique<FactTablesDialog>(doc, view, static_cast<FactTable*>(first));
        }
        return std::make_unique<DimensionTablesDialog>(doc, view,
                                                       static_cast<DimensionTable*>(first));
    }
};

const Kind Fact{true, "idc1008"};
const Kind Dimension{false, "idc1016"};

// Finds tables in a reloaded document, where pointers into the original are of no use. The first
// match wins; without one the result is null, and the callers dereference it directly, so the name
// has to exist.
Table* TableNamed(VorlanDoc& doc, const std::string& name) {
    for (DiagramItem* item : doc.GetTables()) {
        if (static_cast<Table*>(item)->name == name) {
            return static_cast<Table*>(item);
        }
    }
    return nullptr;
}

}  // namespace

// Lets a Kind travel in a QVariant, which the test data column and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Kind)

class TableDescriptionTest : public QObject {
    Q_OBJECT

  private slots:
    // A slot whose name ends in _data is not run as a test. Qt Test calls the one named after a
    // test to fill its rows, hence the small forwarding slots below.
    void kinds_data();
    void typedDescriptionIsSavedAndUndoneInOneStep_data() { kinds_data(); }
    void typedDescriptionIsSavedAndUndoneInOneStep();
    void fileWithoutDescriptionsStaysByteForByte_data() { kinds_data(); }
    void fileWithoutDescriptionsStaysByteForByte();
    void pastedZeroByteIsRefusedByTheCheck_data() { kinds_data(); }
    void pastedZeroByteIsRefusedByTheCheck();
};

void TableDescriptionTest::kinds_data() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("fact tables") << Fact;
    QTest::newRow("dimension tables") << Dimension;
}

// The box stands beside the old controls, is named by its label, follows the chosen table
// and changes it live; the visit is one step of the history.
void TableDescriptionTest::typedDescriptionIsSavedAndUndoneInOneStep() {
    QFETCH(Kind, kind);
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    Table* sales = kind.Add(doc, "Sales");
    Table* orders = kind.Add(doc, "Orders");
    // Kept from a database with its line end: showing it must not change a byte.
    const std::string kept = "Order lines\r\nby day";
    orders->description = kept;
    // From here a set flag can only come from the visit, and a clean document is what Undo has to
    // bring back.
    doc.SetModifiedFlag(false);
    const std::string before = SaveDocumentToBytes(doc);
    const std::string typed = "Net 'sales'; \\ per day";

    doc.BeginEdit("Table changes");
    {
        std::unique_ptr<ToolDialog> dialog = kind.Open(doc, view, sales);
        auto* box = dialog->findChild<QLineEdit*>("tableDescriptionBox");
        auto* list = dialog->findChild<QListWidget*>(kind.listName);
        auto* attributeName = dialog->findChild<QLineEdit*>("idc1014");
        QVERIFY(box && list && attributeName);
        QVERIFY(ShowDialog(*dialog));
        // Both boxes share top 149 and height 14. The attribute name ends at 191 + 80 = 271, so
        // the description begins 8 units to its right.
        const DialogUnits& du = dialog->Units();
        QCOMPARE(box->geometry(), du.ToPixels(279, 149, 86, 14));
        QCOMPARE(attributeName->geometry(), du.ToPixels(191, 149, 80, 14));
        QCOMPARE(box->accessibleName(), QString("Table description"));
        // Looked up through its buddy, not by name, because that link is what makes the label's
        // shortcut lead to the box.
        QLabel* label = nullptr;
        for (QLabel* l : dialog->findChildren<QLabel*>()) {
            if (l->buddy() == box) {
                label = l;
            }
        }
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), QString("Table &description"));

        QVERIFY(box->isEnabled());
        QCOMPARE(box->text(), QString());
        QTest::keyClicks(box, QString::fromStdString(typed));
        // The document already has the text while the dialog is still open.
        QCOMPARE(sales->description, typed);
        QVERIFY(doc.IsModified());

        // The row is found by its text, so the test does not depend on how the list is ordered.
        ClickRow(list, Texts(list).indexOf("Orders"));
        QCOMPARE(box->text(), QString::fromStdString(kept));
        ClickRow(list, Texts(list).indexOf("Sales"));
        QCOMPARE(box->text(), QString::fromStdString(typed));
        QCOMPARE(orders->description, kept);
        QTest::mouseClick(dialog->findChild<QPushButton*>("idc1000"), Qt::LeftButton);
    }
    doc.EndEdit();

    VorlanDoc reopened;
    QCOMPARE(LoadDocumentFromBytes(SaveDocumentToBytes(doc), reopened).status, LoadStatus::Ok);
    QCOMPARE(TableNamed(reopened, "Sales")->description, typed);
    QCOMPARE(TableNamed(reopened, "Orders")->description, kept);

    // One Undo has to take back all 22 typed characters, since the whole visit lies between one
    // BeginEdit and its EndEdit.
    doc.Undo();
    QVERIFY(SaveDocumentToBytes(doc) == before);
    // Reads through the pointer taken before the edit, so it relies on Undo restoring the table in
    // place.
    QVERIFY(sales->description.empty());
    QVERIFY(!doc.IsModified());
    QVERIFY(boxes.messages.empty());
}

// Looking at every table, and typing a description only to take it back, leaves the file of a
// document without descriptions as it was.
void TableDescriptionTest::fileWithoutDescriptionsStaysByteForByte() {
    QFETCH(Kind, kind);
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    kind.Add(doc, "Customer");
    kind.Add(doc, "Product");
    doc.SetModifiedFlag(false);
    const std::string before = SaveDocumentToBytes(doc);

    doc.BeginEdit("Table changes");
    {
        std::unique_ptr<ToolDialog> dialog = kind.Open(doc, view, nullptr);
        auto* box = dialog->findChild<QLineEdit*>("tableDescriptionBox");
        auto* list = dialog->findChild<QListWidget*>(kind.listName);
        QVERIFY(ShowDialog(*dialog));
        QVERIFY(!box->isEnabled());  // no table chosen yet
        ClickRow(list, 0);
        QVERIFY(box->isEnabled());
        ClickRow(list, 1);
        QVERIFY(!doc.IsModified());
        // Leaves an empty description behind, which must be saved just like one that was never
        // touched.
        QTest::keyClicks(box, "x");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::mouseClick(dialog->findChild<QPushButton*>("idc1000"), Qt::LeftButton);
    }
    doc.EndEdit();
    QVERIFY(SaveDocumentToBytes(doc) == before);
}

// Text SQL cannot hold gets into the box only by pasting; the check then names the table.
void TableDescriptionTest::pastedZeroByteIsRefusedByTheCheck() {
    QFETCH(Kind, kind);
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    Table* sales = kind.Add(doc, "Sales");
    {
        std::unique_ptr<ToolDialog> dialog = kind.Open(doc, view, sales);
        auto* box = dialog->findChild<QLineEdit*>("tableDescriptionBox");
        QVERIFY(ShowDialog(*dialog));
        // Joined from pieces because a plain literal would end at the zero. The result has 3 + 1 +
        // 5 = 9 characters, the length given explicitly below.
        QApplication::clipboard()->setText(QString("net") + QChar(0) + QString("sales"));
        box->setFocus();
        box->paste();
    }
    QCOMPARE(sales->description, std::string("net\0sales", 9));
    const std::string expected = std::string(kind.fact ? "Fact" : "Dimension") +
                                 " table \"Sales\": the table's description holds a zero byte.";
    // Other findings may be present and are passed over. Without this flag the loop would also
    // succeed when the expected one is missing.
    bool found = false;
    for (const Finding& f : CheckModel(doc).findings) {
        if (f.code == "unwritable-description") {
            QCOMPARE(f.severity, Severity::Error);
            QCOMPARE(f.message, expected);
            QCOMPARE(f.itemId, sales->id);
            found = true;
        }
    }
    QVERIFY(found);
}

QTEST_MAIN(TableDescriptionTest)
#include "table_description_qtest.moc"
