/*
 * Builds each of four tool dialogs under four application font sizes and checks that the controls
 * stay inside the dialog and that buttons and labels have room for their text. The data function
 * crosses the dialogs with the sizes into 16 rows. Each row sets the application font before it
 * creates its dialog, since the layout is worked out from that font, and puts the old one back at
 * the end.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "dialog_test_support.h"
#include "dialogs/dimension_tables_dialog.h"
#include "dialogs/fact_tables_dialog.h"
#include "dialogs/labels_dialog.h"
#include "dialogs/relationships_dialog.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

namespace {

// 134 arrives through the default branch, as would an unlisted number; the ResourceId comparison
// in the test catches a wrong pairing.
std::unique_ptr<ToolDialog> MakeDialog(int resource, VorlanDoc& doc, const ViewPlacement& view) {
    switch (resource) {
        case 131:
            return std::make_unique<LabelsDialog>(doc, view);
        case 132:
            return std::make_unique<FactTablesDialog>(doc, view);
        case 133:
            return std::make_unique<DimensionTablesDialog>(doc, view);
        default:
            return std::make_unique<RelationshipsDialog>(doc, view);
    }
}

}  // namespace

// Whatever the font, the templates keep their proportions and no text is cut off.
class DialogLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void nothingIsCutOff_data();
    void nothingIsCutOff();
};

void DialogLayoutTest::nothingIsCutOff_data() {
    QTest::addColumn<int>("resource");
    QTest::addColumn<int>("pointSize");
    for (int resource : {131, 132, 133, 134}) {
        for (int size : {6, 9, 13, 20}) {
            QTest::addRow("dialog %d, %dpt", resource, size) << resource << size;
        }
    }
}

void DialogLayoutTest::nothingIsCutOff() {
    QFETCH(int, resource);
    QFETCH(int, pointSize);
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSize(pointSize);
    QApplication::setFont(font);

    VorlanDoc doc;
    // Locals are destroyed in reverse order, so the dialog goes before the view and the document
    // it was given.
    FakeView view(doc);
    std::unique_ptr<ToolDialog> dialog = MakeDialog(resource, doc, view);
    QCOMPARE(dialog->ResourceId(), resource);
    const QRect inside = dialog->rect();
    // A child's geometry is in its parent's coordinates, so only direct children can be compared
    // with the dialog's own rectangle.
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(inside.contains(child->geometry()), qPrintable(child->objectName()));
        // Lists and other controls are left out, because their size hint is not the room a fixed
        // text needs.
        const bool hasText = qobject_cast<QAbstractButton*>(child) != nullptr ||
                             qobject_cast<QLabel*>(child) != nullptr;
        if (hasText) {
            const QSize need = child->sizeHint();
            QVERIFY2(child->width() >= need.width() && child->height() >= need.height(),
                     qPrintable(QString("%1: %2x%3 < %4x%5")
                                    .arg(child->objectName())
                                    .arg(child->width())
                                    .arg(child->height())
                                    .arg(need.width())
                                    .arg(need.height())));
        }
    }
    // The units follow the font and only ever grow from it, evenly across the dialog.
    const DialogUnits own(dialog->font());
    QVERIFY(dialog->Units().baseX >= own.baseX);
    QVERIFY(dialog->Units().baseY >= own.baseY);
    const QWidget* close = dialog->findChild<QWidget*>("idc1000");
    // Ties one control to its template: it stands 7 units from the left, converted with the
    // dialog's own units.
    QCOMPARE(close->x(), dialog->Units().ToX(7));
    QApplication::setFont(original);
}

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_qtest.moc"
