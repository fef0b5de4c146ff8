// The new-relationship prompt: its text, its three answers and the keys that give them.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/new_relationship_dialog.h"
#include "model/table.h"

using namespace vorlan;

namespace {

// Runs the dialog modally and lets `act` answer it once it is up. A guard cancels a dialog
// that `act` failed to end, so that a broken answer fails instead of hanging.
int32_t RunAnswering(NewRelationshipDialog& dialog,
                     std::function<void(NewRelationshipDialog&)> act) {
    // The zero timer fires once exec() runs its event loop. Naming the dialog as context drops the
    // call if the dialog is destroyed first, and `act` is copied so the lambda holds its own.
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    QTimer guard;
    guard.setSingleShot(true);
    // Tells a dialog ended by the guard from one that `act` ended, since both leave exec() in the
    // same way.
    bool guardFired = false;
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] {
        guardFired = true;
        dialog.done(0);
    });
    guard.start(3000);
    // Preset to a value outside the answers 0, 1 and 2, so a dialog that ends without storing an
    // answer is noticed.
    dialog.result = -1;
    // The answer is read from dialog.result, not from this code. A nonzero code gives -2, kept
    // apart from the -1 that stands for no answer.
    const int endCode = dialog.exec();
    if (guardFired) {
        return -1;
    }
    // The end code carries no meaning: always 0.
    return endCode == 0 ? dialog.result : -2;
}

// Keys go where the dialog has its keyboard focus.
void PressKey(QDialog& dialog, Qt::Key key) {
    // Looked up anew for every key, because a Tab press moves the focus. QWidget::focusWidget()
    // also works while the window is not the active one.
    QWidget* target = dialog.focusWidget();
    QTest::keyClick(target != nullptr ? target : &dialog, key);
}

}  // namespace

// Most tests run the dialog directly through RunAnswering and see the plain numbers 0, 1 and 2;
// dialogPromptMapsAnswers goes through DialogRelationshipPrompt and sees the PromptAnswer values
// made from them.
class NewRelationshipTest : public QObject {
    Q_OBJECT

  private slots:
    void promptNamesBothTables_data();
    void promptNamesBothTables();
    void answers_data();
    void answers();
    void layoutFollowsTemplate();
    void longNamesWrapInsideTextArea();
    void linesFitTheTextArea_data();
    void linesFitTheTextArea();
    void dialogPromptMapsAnswers();

  private:
    // Shared by the tests, so a test that shows table names sets them first and does not rely on
    // what another one left.
    DimensionTable customer_;
    DimensionTable sales_;
};

// The two flags separate a missing table from one with an empty name. An empty name still gives
// the long prompt, with two spaces in a row, while a null table on either side gives the short
// one.
void NewRelationshipTest::promptNamesBothTables_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both") << "Customer"
                          << "Sales" << true << true
                          << "Create new relationship from Customer to Sales?";
    QTest::newRow("empty name keeps both spaces")
        << ""
        << "Sales" << true << true << "Create new relationship from  to Sales?";
    QTest::newRow("markup shown as typed")
        << "<b>A</b>"
        << "B&C" << true << true << "Create new relationship from <b>A</b> to B&C?";
    QTest::newRow("no source") << ""
                               << "Sales" << false << true << "Create new relationship?";
    QTest::newRow("no target") << "Customer"
                               << "" << true << false << "Create new relationship?";
}

void NewRelationshipTest::promptNamesBothTables() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, withSource);
    QFETCH(bool, withTarget);
    QFETCH(QString, expected);
    customer_.name = source.toStdString();
    sales_.name = target.toStdString();
    NewRelationshipDialog dialog;
    dialog.sourceTable = withSource ? &customer_ : nullptr;
    dialog.targetTable = withTarget ? &sales_ : nullptr;
    QString shown;
    QString title;
    // The texts are read while the dialog is up. The answer does not matter here; Cancel just ends
    // the dialog before the guard has to.
    RunAnswering(dialog, [&](NewRelationshipDialog& d) {
        shown = d.PromptLabel()->text();
        title = d.windowTitle();
        d.CancelButton()->click();
    });
    QCOMPARE(shown, expected);
    QCOMPARE(title, QString("Create new relationship?"));
}

// The expected numbers are 0 for 1 : M, 1 for M : N and 2 for Cancel; Escape and the close box
// count as Cancel.
void NewRelationshipTest::answers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 : M button") << "click 1:M" << 0;
    QTest::newRow("M : N button") << "click M:N" << 1;
    QTest::newRow("Cancel button") << "click Cancel" << 2;
    QTest::newRow("Enter at once") << "Enter" << 0;
    QTest::newRow("Return at once") << "Return" << 0;
    QTest::newRow("Escape") << "Escape" << 2;
    QTest::newRow("close box") << "close" << 2;
    // Focus starts on 1 : M, so one Tab puts it on M : N and Enter must then give 1. This shows
    // that Enter follows the focus and does not stay with the button that was the default at the
    // start.
    QTest::newRow("Tab to M : N, Enter") << "Tab Enter" << 1;
    QTest::newRow("Tab twice to Cancel, Enter") << "Tab Tab Enter" << 2;
}

void NewRelationshipTest::answers() {
    QFETCH(QString, how);
    QFETCH(int, expected);
    customer_.name = "Customer";
    sales_.name = "Sales";
    NewRelationshipDialog dialog;
    dialog.sourceTable = &customer_;
    dialog.targetTable = &sales_;
    QPushButton* firstFocus = nullptr;
    bool oneToManyIsDefault = false;
    const int32_t result = RunAnswering(dialog, [&](NewRelationshipDialog& d) {
        // Focus and default button are noted before any key or click, because both can change as
        // soon as the dialog is used.
        firstFocus = qobject_cast<QPushButton*>(d.focusWidget());
        oneToManyIsDefault = d.OneToManyButton()->isDefault();
        if (how == "click 1:M") {
            QTest::mouseClick(d.OneToManyButton(), Qt::LeftButton);
        } else if (how == "click M:N") {
            QTest::mouseClick(d.ManyToManyButton(), Qt::LeftButton);
        } else if (how == "click Cancel") {
            QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
        } else if (how == "close") {
            d.close();
        } else {
            // The remaining rows are lists of keys: "Tab Tab Enter" becomes three presses in
            // order. A word that is not Tab, Enter or Return is sent as Escape, so a new key name
            // needs its own case here.
            for (const QString& key : how.split(' ')) {
                PressKey(d, key == "Tab"      ? Qt::Key_Tab
                            : key == "Enter"  ? Qt::Key_Enter
                            : key == "Return" ? Qt::Key_Return
                                              : Qt::Key_Escape);
            }
        }
    });
    QCOMPARE(result, expected);
    QCOMPARE(firstFocus, dialog.OneToManyButton());
    QVERIFY(oneToManyIsDefault);
}

// Works out the expected pixels from the dialog's font here, without using the dialog's own
// conversion, so an error there cannot hide itself.
void NewRelationshipTest::layoutFollowsTemplate() {
    NewRelationshipDialog dialog;
    const QFontMetrics fm(dialog.font());
    // The average letter width, rounded to the nearest pixel. If the 52 letters take 390 pixels,
    // 390 / 26 = 15 is twice the average, and (15 + 1) / 2 = 8 rounds 7.5 up.
    const int avgWidth =
        (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int charHeight = fm.height();
    auto toPixels = [&](int x, int y, int w, int h) {
        // A horizontal unit is a quarter of the average width and a vertical one an eighth of the
        // font height; adding 2 or 4 first rounds to nearest. With an average width of 7, a button
        // 50 units wide gets (350 + 2) / 4 = 88 pixels.
        return QRect((x * avgWidth + 2) / 4, (y * charHeight + 4) / 8, (w * avgWidth + 2) / 4,
                     (h * charHeight + 4) / 8);
    };
    QCOMPARE(dialog.size(), toPixels(0, 0, 164, 71).size());
    QCOMPARE(dialog.OneToManyButton()->geometry(), toPixels(7, 50, 50, 14));
    QCOMPARE(dialog.ManyToManyButton()->geometry(), toPixels(57, 50, 50, 14));
    QCOMPARE(dialog.CancelButton()->geometry(), toPixels(107, 50, 50, 14));
    QCOMPARE(dialog.PromptLabel()->geometry(), toPixels(7, 7, 150, 28));
    QCOMPARE(dialog.OneToManyButton()->text(), QString("1 : M"));
    QCOMPARE(dialog.ManyToManyButton()->text(), QString("M : N"));
    QCOMPARE(dialog.CancelButton()->text(), QString("Cancel"));
    // The tab order runs 1 : M, M : N, Cancel.
    QCOMPARE(dialog.OneToManyButton()->nextInFocusChain(), dialog.ManyToManyButton());
    QCOMPARE(dialog.ManyToManyButton()->nextInFocusChain(), dialog.CancelButton());
}

void NewRelationshipTest::longNamesWrapInsideTextArea() {
    // The long runs of one letter offer no place to break, while the spaces between the other
    // words do, so the prompt mixes both kinds of wrapping.
    customer_.name = std::string(40, 'w') + " " + std::string(30, 'x') + " Customer Dimension";
    sales_.name = "Sales Fact With A Name Far Longer Than The Text Area Can Show At All";
    NewRelationshipDialog dialog;
    dialog.sourceTable = &customer_;
    dialog.targetTable = &sales_;
    QRect area;
    bool wraps = false;
    int textHeight = 0;
    RunAnswering(dialog, [&](NewRelationshipDialog& d) {
        QLabel* label = d.PromptLabel();
        area = label->geometry();
        wraps = label->wordWrap();
        // The height the wrapped text would need at the label's present width, whatever height the
        // label really has.
        textHeight = label->heightForWidth(label->width());
        d.CancelButton()->click();
    });
    QVERIFY(wraps);
    // The text needs more room than it gets; the area keeps its size and cuts the rest off.
    QVERIFY(textHeight > area.height());
    QCOMPARE(area, dialog.PromptLabel()->geometry());
    QVERIFY(area.bottom() < dialog.OneToManyButton()->geometry().top());
}

// The first row has a name with no space to break at, so a word must be split; in the second row
// the breaks must fall on spaces.
void NewRelationshipTest::linesFitTheTextArea_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("breaksAWord");
    QTest::newRow("one word longer than a line")
        << "CustomerGeographyDimensionHistoryArchiveOfRecords"
        << "Sales" << true;
    QTest::newRow("names with spaces break between words") << "Customer Geography Dimension"
                                                           << "Sales Order Line Fact" << false;
}

void NewRelationshipTest::linesFitTheTextArea() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, breaksAWord);
    customer_.name = source.toStdString();
    sales_.name = target.toStdString();
    NewRelationshipDialog dialog;
    dialog.sourceTable = &customer_;
    dialog.targetTable = &sales_;
    QString text;
    QStringList lines;
    int width = 0;
    // QFontMetrics has no default constructor, so it starts with the dialog's font and is replaced
    // by the label's metrics once the dialog is up.
    QFontMetrics metrics(dialog.font());
    RunAnswering(dialog, [&](NewRelationshipDialog& d) {
        QLabel* label = d.PromptLabel();
        text = label->text();
        lines = d.PromptLines();
        width = label->contentsRect().width();
        metrics = label->fontMetrics();
        d.CancelButton()->click();
    });
    QCOMPARE(text, dialog.PromptText());
    // The whole text, in order, over more than one line.
    QCOMPARE(lines.join(QString()), text);
    // A single line would pass the join check above and leave the break count at zero, so the
    // wrapping has to be shown to happen.
    QVERIFY(lines.size() > 1);
    // Tests the row's own premise with the font in use: the source name must really be wider than
    // the area in the first row and fit in the second.
    QCOMPARE(metrics.horizontalAdvance(source) > width, breaksAWord);
    for (const QString& line : lines) {
        // Spaces at the end of a line take no room.
        const QString shown = line.trimmed();
        QVERIFY2(metrics.horizontalAdvance(shown) <= width,
                 qPrintable(QString("\"%1\" is wider than %2 pixels").arg(shown).arg(width)));
    }
    // Every line but the last ends between words, unless a word is too long for any line.
    int breaksInWords = 0;
    // The last line ends the text and not at a break, so it is left out. The other lines keep
    // their trailing space, and one without it was cut inside a word.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        breaksInWords += lines[i].endsWith(' ') ? 0 : 1;
    }
    QCOMPARE(breaksInWords > 0, breaksAWord);
}

// Checks the layer above the dialog: a click on a button must come back from AskNewRelationship as
// the matching enum value.
void NewRelationshipTest::dialogPromptMapsAnswers() {
    customer_.name = "Customer";
    sales_.name = "Region";
    DialogRelationshipPrompt prompt;
    const std::vector<std::pair<const char*, PromptAnswer>> cases = {
        {"1 : M", PromptAnswer::OneToMany},
        {"M : N", PromptAnswer::ManyToMany},
        {"Cancel", PromptAnswer::Cancel},
    };
    for (const auto& [button, expected] : cases) {
        const QString text = button;
        // AskNewRelationship makes its own dialog and blocks, so the click is queued first and
        // finds the dialog as the active modal widget. The caption is captured by value, and the
        // button is found by it.
        QTimer::singleShot(0, [text] {
            auto* dialog = qobject_cast<NewRelationshipDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (b->text() == text) {
                    b->click();
                }
            }
        });
        QCOMPARE(prompt.AskNewRelationship(customer_, sales_), expected);
    }
}

QTEST_MAIN(NewRelationshipTest)
#include "new_relationship_qtest.moc"
