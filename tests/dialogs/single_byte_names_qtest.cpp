// Names written on Windows in its single-byte code page ("Caf" E9): shown as their text in the
// dialogs, their bytes left exactly as they are until the user edits them, and an edited name
// stored as UTF-8.
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "dialog_test_support.h"
#include "dialogs/fact_tables_dialog.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

class SingleByteNamesTest : public QObject {
    Q_OBJECT

  private slots:
    void shownAsTextKeptUntilEditedThenUtf8() {
        VorlanDoc doc;
        FakeView view(doc);
        auto* cafe = doc.Add(std::make_unique<FactTable>());
        cafe->name = "Caf\xe9";
        cafe->AddAttributeNamed("Pr\xeax");
        auto* tea = doc.Add(std::make_unique<FactTable>());
        tea->name = "Tea";
        FactTablesDialog dialog(doc, view);
        QVERIFY(ShowDialog(dialog));
        auto* facts = dialog.findChild<QListWidget*>("idc1008");
        auto* name = dialog.findChild<QLineEdit*>("idc1007");
        auto* attributes = dialog.findChild<QListWidget*>("idc1011");
        QVERIFY(facts && name && attributes);
        QCOMPARE(Texts(facts), QStringList({QString::fromUtf8("Caf\xc3\xa9"), "Tea"}));

        ClickRow(facts, 0);
        QCOMPARE(name->text(), QString::fromUtf8("Caf\xc3\xa9"));
        QCOMPARE(Texts(attributes), QStringList({QString::fromUtf8("Pr\xc3\xaax")}));
        // Editing another table leaves these bytes alone.
        ClickRow(facts, 1);
        name->end(false);
        QTest::keyClick(name, Qt::Key_S);
        QCOMPARE(QString::fromStdString(tea->name), QStringLiteral("Teas"));
        QCOMPARE(cafe->name, std::string("Caf\xe9"));
        QCOMPARE(cafe->GetAttributes()[0]->name, std::string("Pr\xeax"));

        // Edited, the whole name is stored as UTF-8.
        ClickRow(facts, 0);
        name->end(false);
        QTest::keyClick(name, Qt::Key_S);
        QCOMPARE(cafe->name, std::string("Caf\xc3\xa9s"));
    }
};

QTEST_MAIN(SingleByteNamesTest)
#include "single_byte_names_qtest.moc"
