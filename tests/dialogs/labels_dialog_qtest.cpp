/*
 * Drives LabelsDialog through its buttons and text box and checks both what it shows and what it
 * writes to the document. The tests build their own document and FakeView, add labels before the
 * dialog is constructed, and reach the widgets through Controls, which finds them by object name.
 * Controls::State folds the shown text and four enabled flags into one string, so one comparison
 * covers a whole step. Edits in the box reach the label at once, with line breaks held as LF in
 * the box and CRLF in the label.
 */
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "dialog_test_support.h"
#include "dialogs/labels_dialog.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

using namespace vorlan;

namespace {

TextLabel* AddLabel(VorlanDoc& doc, const std::string& text) {
    auto label = std::make_unique<TextLabel>();
    label->text = text;
    return doc.Add(std::move(label));
}

// The lookups run once, in the constructor, so the dialog must already have built its children. A
// name that is not found leaves a null pointer.
struct Controls {
    explicit Controls(QDialog& d)
        : close(d.findChild<QPushButton*>("idc1000")),
          previous(d.findChild<QPushButton*>("idc1001")),
          next(d.findChild<QPushButton*>("idc1002")),
          create(d.findChild<QPushButton*>("idc1003")),
          remove(d.findChild<QPushButton*>("idc1004")),
          text(d.findChild<QPlainTextEdit*>("idc1005")) {}

    // The shown text, then which of the box, "<--", "-->" and "Delete" are enabled.
    QString State() const {
        // The flags print as 0 or 1, as in "two|box1 prev1 next1 del1". Each arg() fills the
        // lowest-numbered marker left, so a label text used with this must not itself hold a
        // marker such as %2.
        return QStringLiteral("%1|box%2 prev%3 next%4 del%5")
            .arg(text->toPlainText())
            .arg(text->isEnabled())
            .arg(previous->isEnabled())
            .arg(next->isEnabled())
            .arg(remove->isEnabled());
    }

    QPushButton* close;
    QPushButton* previous;
    QPushButton* next;
    QPushButton* create;
    QPushButton* remove;
    QPlainTextEdit* text;
};

}  // namespace

class LabelsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void templateTextsAndTabOrder();
    void noLabelsThenNew();
    void steppingThroughThreeLabels();
    void openingOnTheSecondLabel();
    void deletingChoosesTheNextLabel_data();
    void deletingChoosesTheNextLabel();
    void typingEditsTheLabelLive();
    void enterClosesAndCtrlEnterBreaksTheLine();
};

void LabelsDialogTest::templateTextsAndTabOrder() {
    VorlanDoc doc;
    FakeView view(doc);
    LabelsDialog dialog(doc, view);
    Controls c(dialog);
    QCOMPARE(dialog.windowTitle(), QString("Labels"));
    const QList<QPushButton*> buttons = {c.close, c.previous, c.next, c.create, c.remove};
    const QStringList texts = {"Close", "<--", "-->", "New", "Delete"};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(), texts[i]);
        // Positions are in dialog units, with the buttons side by side: the third one (i = 2)
        // starts at 7 + 100 = 107, where the second ends.
        QCOMPARE(buttons[i]->geometry(), dialog.Units().ToPixels(7 + 50 * i, 189, 50, 14));
        QWidget* next = buttons[i]->nextInFocusChain();
        // The focus chain also links widgets that Tab does not stop at, so these are skipped to
        // find the real next stop. After the last button that must be the text box.
        while ((next->focusPolicy() & Qt::TabFocus) == 0) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, i + 1 < buttons.size() ? static_cast<QWidget*>(buttons[i + 1]) : c.text);
    }
    QCOMPARE(c.text->geometry(), dialog.Units().ToPixels(7, 7, 250, 176));
}

void LabelsDialogTest::noLabelsThenNew() {
    VorlanDoc doc;
    // With the visible area starting at 0,0, a new label's position equals its bare offset of 25.
    FakeView view(doc, Rect{0, 0, 400, 300});
    LabelsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(dialog.labelIndex, -1);
    QCOMPARE(c.State(), QString("|box0 prev0 next0 del0"));
    QVERIFY(c.create->isEnabled() && c.close->isEnabled());

    // The counter is static and may have been raised by earlier tests, so the expected names count
    // from its present value instead of from 1.
    const int32_t before = Counters::LabelCounter;
    QTest::mouseClick(c.create, Qt::LeftButton);
    QCOMPARE(c.State(), QString("Text Label %1|box1 prev0 next0 del1").arg(before + 1));
    // Creating a label leaves the focus on New and does not move it to the text box.
    QCOMPARE(dialog.focusWidget(), c.create);
    const auto* label = static_cast<TextLabel*>(doc.GetLabels().at(0));
    QCOMPARE(label->x, 25);
    QCOMPARE(label->y, 25);

    // The second one goes beside it (a label's step is 160), and is shown.
    QTest::mouseClick(c.create, Qt::LeftButton);
    QCOMPARE(dialog.labelIndex, 1);
    QCOMPARE(doc.GetLabels().at(1)->x, 185);
    QCOMPARE(c.State(), QString("Text Label %1|box1 prev1 next0 del1").arg(before + 2));
}

void LabelsDialogTest::steppingThroughThreeLabels() {
    VorlanDoc doc;
    FakeView view(doc);
    AddLabel(doc, "one");
    AddLabel(doc, "two");
    AddLabel(doc, "three");
    LabelsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    // Given no label to open on, the dialog starts with the first one, where there is nothing to
    // step back to.
    QCOMPARE(c.State(), QString("one|box1 prev0 next1 del1"));
    QTest::mouseClick(c.next, Qt::LeftButton);
    QCOMPARE(c.State(), QString("two|box1 prev1 next1 del1"));
    QTest::mouseClick(c.next, Qt::LeftButton);
    QCOMPARE(c.State(), QString("three|box1 prev1 next0 del1"));
    QTest::mouseClick(c.next, Qt::LeftButton);  // disabled: no wrap-around
    QCOMPARE(dialog.labelIndex, 2);
    QTest::mouseClick(c.previous, Qt::LeftButton);
    QCOMPARE(c.State(), QString("two|box1 prev1 next1 del1"));
}

void LabelsDialogTest::openingOnTheSecondLabel() {
    VorlanDoc doc;
    FakeView view(doc);
    AddLabel(doc, "one");
    TextLabel* second = AddLabel(doc, "two");
    AddLabel(doc, "three");
    // Cleared after the setup, so that the check at the end sees just what the dialog itself does
    // to the flag.
    doc.SetModifiedFlag(false);
    LabelsDialog dialog(doc, view, second);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    QCOMPARE(dialog.labelIndex, 1);
    QCOMPARE(c.State(), QString("two|box1 prev1 next1 del1"));
    QCOMPARE(dialog.focusWidget(), c.close);
    // Showing a label is no change.
    QVERIFY(!doc.IsModified());
}

// After a deletion the label that moves into the freed index is shown; if the last one went, the
// new last one is. Deleting "two" at index 1 leaves "one" and "three", so index 1 is now "three"
// with nothing after it. Deleting "three" at index 2 falls back to index 1, "two". With no label
// left, the box is empty and disabled.
void LabelsDialogTest::deletingChoosesTheNextLabel_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("labelCount");
    QTest::addColumn<QString>("after");
    QTest::newRow("last of three") << 2 << 3 << "two|box1 prev1 next0 del1";
    QTest::newRow("first of three") << 0 << 3 << "two|box1 prev0 next1 del1";
    QTest::newRow("middle of three") << 1 << 3 << "three|box1 prev1 next0 del1";
    QTest::newRow("the only one") << 0 << 1 << "|box0 prev0 next0 del0";
}

void LabelsDialogTest::deletingChoosesTheNextLabel() {
    QFETCH(int, shown);
    QFETCH(int, labelCount);
    QFETCH(QString, after);
    VorlanDoc doc;
    FakeView view(doc);
    MessageRecorder boxes;
    const char* names[] = {"one", "two", "three"};
    std::vector<TextLabel*> labels;
    for (int i = 0; i < labelCount; ++i) {
        labels.push_back(AddLabel(doc, names[i]));
    }
    LabelsDialog dialog(doc, view, labels[size_t(shown)]);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));

    // The question is first answered with no, which must leave the document as it was; the same
    // click is then repeated with yes.
    boxes.answer = false;
    QTest::mouseClick(c.remove, Qt::LeftButton);
    QCOMPARE(boxes.questions.back(),
             std::string("Are you sure you want to delete the selected Label?"));
    QCOMPARE(doc.GetLabels().size(), size_t(labelCount));

    boxes.answer = true;
    QTest::mouseClick(c.remove, Qt::LeftButton);
    QCOMPARE(doc.GetLabels().size(), size_t(labelCount - 1));
    QCOMPARE(c.State(), after);
}

void LabelsDialogTest::typingEditsTheLabelLive() {
    VorlanDoc doc;
    FakeView view(doc);
    TextLabel* label = AddLabel(doc, "a\r\nb");
    doc.SetModifiedFlag(false);
    LabelsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    // The box shows line breaks as LF; merely showing changes nothing.
    QCOMPARE(c.text->toPlainText(), QString("a\nb"));
    QCOMPARE(label->text, std::string("a\r\nb"));
    QVERIFY(!doc.IsModified());

    c.text->setFocus();
    // Typing goes in at the cursor, so it is moved behind the "b" to make the new letter land at
    // the end.
    c.text->moveCursor(QTextCursor::End);
    QTest::keyClick(c.text, Qt::Key_C);
    // The stored CRLF must survive an edit elsewhere in the text, although the box itself holds a
    // bare LF.
    QCOMPARE(label->text, std::string("a\r\nbc"));
    QVERIFY(doc.IsModified());
    QTest::keyClicks(c.text, "d e");
    QCOMPARE(label->text, std::string("a\r\nbcd e"));
    QTest::keyClick(c.text, Qt::Key_Backspace);
    QCOMPARE(label->text, std::string("a\r\nbcd "));
    // A non-breaking space is kept as typed, not turned into a plain one.
    c.text->insertPlainText(QString(QChar(0x00A0)));
    // U+00A0 is C2 A0 in UTF-8. Qt's toPlainText() returns that character as a plain space, so a
    // label filled from toPlainText() alone would fail here.
    QCOMPARE(label->text, std::string("a\r\nbcd \xC2\xA0"));

    // Reached with Tab, the box has its whole text selected: typing replaces it.
    c.text->clearFocus();
    // The focus is put one widget earlier so that a real Tab key press brings it to the box; a
    // plain setFocus() on the box would not report Tab as the reason.
    QWidget* before = c.text->previousInFocusChain();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(c.text->hasFocus());
    QTest::keyClicks(c.text, "Note");
    QCOMPARE(label->text, std::string("Note"));
}

void LabelsDialogTest::enterClosesAndCtrlEnterBreaksTheLine() {
    VorlanDoc doc;
    FakeView view(doc);
    TextLabel* label = AddLabel(doc, "top");
    LabelsDialog dialog(doc, view);
    Controls c(dialog);
    QVERIFY(ShowDialog(dialog));
    c.text->setFocus();
    c.text->moveCursor(QTextCursor::End);
    // With Ctrl held, Return goes into the text as a line break, stored as CRLF in the label, and
    // the dialog stays open.
    QTest::keyClick(c.text, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(c.text, "end");
    QCOMPARE(label->text, std::string("top\r\nend"));
    QCOMPARE(c.text->toPlainText(), QString("top\nend"));
    QVERIFY(dialog.isVisible());

    QTest::keyClick(c.text, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    // Enter ends the dialog as accepted, even when pressed inside the multi-line box.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(label->text, std::string("top\r\nend"));  // Enter typed nothing
}

QTEST_MAIN(LabelsDialogTest)
#include "labels_dialog_qtest.moc"
