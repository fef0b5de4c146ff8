/*
 * Shows the document's labels one at a time and writes each change of the text box straight into
 * the model, so closing has nothing left to save. The dialog holds a list of label pointers and an
 * index into it; New and Delete change the document first and then fetch the list again. Each move
 * ends in ShowLabel, which fills the box and sets the buttons under a flag that keeps EditText
 * from taking this for typing. Text passes between model and box through ToBoxText and
 * FromBoxText, which convert encoding and line breaks.
 */
#include "dialogs/labels_dialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextDocument>

#include "dialogs/dialog_controls.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/deletion_prompts.h"
#include "platform/text_codec.h"

namespace vorlan {

LabelTextBox::LabelTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("idc1005"));
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void LabelTextBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if ((event->modifiers() & Qt::ControlModifier) != 0) {
            insertPlainText(QStringLiteral("\n"));
            event->accept();
        } else {
            // Enter belongs to the dialog: it closes it.
            event->ignore();
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LabelTextBox::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // A mouse click or a setFocus call gives another reason and selects nothing, so a click can
    // place the cursor.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        selectAll();
    }
}

QString LabelsDialog::ToBoxText(const std::string& text) {
    QString shown = FromLocal(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

std::string LabelsDialog::FromBoxText(const QPlainTextEdit& box) {
    // The raw text keeps the characters the plain text would change (non-breaking spaces);
    // every line break of the box becomes CR LF.
    QString raw = box.document()->toRawText();
    const QString crlf = QStringLiteral("\r\n");
    // The raw text parts paragraphs with U+2029 and breaks inside a paragraph with U+2028. "A", CR
    // LF, "B" is thus shown as two paragraphs and comes back unchanged, so EditText sees no
    // difference.
    raw.replace(QChar::ParagraphSeparator, crlf);
    raw.replace(QChar::LineSeparator, crlf);
    return ToLocal(raw);
}

LabelsDialog::LabelsDialog(VorlanDoc& doc, const ViewPlacement& placement, TextLabel* first,
                           QWidget* parent)
    : ToolDialog(131, doc, placement, parent), initialLabel(first) {
    setWindowTitle(QObject::tr("Labels"));

    closeButton_ = MakeButton(this, 1000, QObject::tr("Close"));
    previousButton_ = MakeButton(this, 1001, QStringLiteral("<--"));
    nextButton_ = MakeButton(this, 1002, QStringLiteral("-->"));
    newButton_ = MakeButton(this, 1003, QObject::tr("New"));
    deleteButton_ = MakeButton(this, 1004, QObject::tr("Delete"));
    textBox_ = new LabelTextBox(this);
    textBox_->setAccessibleName(QObject::tr("Label text"));
    ApplyTemplate(264, 210,
                  {
                      {closeButton_, 7, 189, 50, 14},
                      {previousButton_, 57, 189, 50, 14},
                      {nextButton_, 107, 189, 50, 14},
                      {newButton_, 157, 189, 50, 14},
                      {deleteButton_, 207, 189, 50, 14},
                      {textBox_, 7, 7, 250, 176},
                  });

    connect(closeButton_, &QPushButton::clicked, this, [this] { done(0); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { Previous(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { Next(); });
    connect(newButton_, &QPushButton::clicked, this, [this] { NewLabel(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteLabel(); });
    connect(textBox_, &QPlainTextEdit::textChanged, this, [this] { EditText(); });

    labels = document.GetLabels();
    labelIndex = labels.empty() ? -1 : 0;
    // If no identity matches, the index stays at the first label, or at -1 when there are none.
    if (initialLabel != nullptr) {
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i]->id == initialLabel->id) {
                labelIndex = static_cast<int32_t>(i);
                break;
            }
        }
    }
    ShowLabel();
    closeButton_->setFocus();
}

bool LabelsDialog::ValidIndex() const {
    return labelIndex >= 0 && static_cast<size_t>(labelIndex) < labels.size();
}

TextLabel* LabelsDialog::Shown() const {
    // The cast is unchecked: it relies on GetLabels returning text labels only.
    return ValidIndex() ? static_cast<TextLabel*>(labels[static_cast<size_t>(labelIndex)])
                        : nullptr;
}

void LabelsDialog::ShowLabel() {
    // Filling or clearing the box sends textChanged at once. Without the flag, a label holding a
    // bare LF would be rewritten with CR LF, and count as edited, merely by being shown.
    showing_ = true;
    if (const TextLabel* label = Shown()) {
        textBox_->setPlainText(ToBoxText(label->text));
        textBox_->setEnabled(true);
        deleteButton_->setEnabled(true);
        previousButton_->setEnabled(labelIndex != 0);
        nextButton_->setEnabled(static_cast<size_t>(labelIndex) + 1 != labels.size());
    } else {
        textBox_->clear();
        textBox_->setEnabled(false);
        deleteButton_->setEnabled(false);
        previousButton_->setEnabled(false);
        nextButton_->setEnabled(false);
    }
    showing_ = false;
}

void LabelsDialog::Previous() {
    if (labelIndex > 0) {
        --labelIndex;
    }
    ShowLabel();
}

void LabelsDialog::Next() {
    // In an empty list the index is -1 and 0 < 0 fails, so it stays -1.
    if (labelIndex + 1 < static_cast<int64_t>(labels.size())) {
        ++labelIndex;
    }
    ShowLabel();
}

void LabelsDialog::NewLabel() {
    auto label = std::make_unique<TextLabel>();
    label->id = document.UnusedIdentity(label->id);
    label->PlaceInView(view);
    // Noted before the call below, which takes the label over; `label` is not to be used after it.
    const int32_t newId = label->id;
    const TextLabel* added = document.EditAdd(std::move(label), "New");
    labels = document.GetLabels();
    labelIndex = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        // The identity is looked for as noted; the pointer settles a shared identity.
        if (labels[i]->id == newId && labels[i] == added) {
            labelIndex = static_cast<int32_t>(i);
            break;
        }
    }
    ShowLabel();
}

void LabelsDialog::DeleteLabel() {
    // The index is tested first, so that no question is asked when no label is shown.
    if (!ValidIndex() || !ConfirmDeleteLabel(this)) {
        return;
    }
    document.EditDeleteById(Shown()->id);
    labels = document.GetLabels();
    // The index stays, so the label after the deleted one is shown next. After deleting the last
    // of three, 2 >= 2 moves it to 1. After deleting the only one it stays 0, which ValidIndex
    // rejects for an empty list.
    if (!labels.empty() && static_cast<size_t>(labelIndex) >= labels.size()) {
        labelIndex = static_cast<int32_t>(labels.size()) - 1;
    }
    ShowLabel();
}

void LabelsDialog::EditText() {
    TextLabel* label = Shown();
    if (showing_ || label == nullptr) {
        return;
    }
    std::string text = FromBoxText(*textBox_);
    // Equal text makes no edit, so a change signal that leaves the text as it was does not count
    // as a change to the document.
    if (text != label->text) {
        // A text edit is a change like any other: Save must be offered for it.
        EditOf(*label, [&] { label->text = std::move(text); });
    }
}

}  // namespace vorlan
