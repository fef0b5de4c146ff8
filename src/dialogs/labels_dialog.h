#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <vector>

#include "dialogs/tool_dialog.h"

class QPushButton;

namespace vorlan {

class DiagramItem;
class TextLabel;

// The text box of the Labels dialog: Enter is left to the dialog, Ctrl+Enter types a line
// break, and Tab moves on to the next control; reached with Tab, the whole text is selected,
// as in the other dialogs' text fields, so that typing replaces a default text.
class LabelTextBox : public QPlainTextEdit {
  public:
    explicit LabelTextBox(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// Steps through the document's labels and edits their texts one at a time (dialog 131).
class LabelsDialog : public ToolDialog {
  public:
    // `first` is the label to show when the dialog opens, or none.
    LabelsDialog(VorlanDoc& document, const ViewPlacement& view, TextLabel* first = nullptr,
                 QWidget* parent = nullptr);

    // The dialog's state; read by tests.
    TextLabel* initialLabel = nullptr;
    int32_t labelIndex = -1;
    // Taken when the dialog opens and again after New and Delete.
    std::vector<DiagramItem*> labels;

    // Model text and box text: the model keeps line breaks as CR LF, the box as LF.
    static QString ToBoxText(const std::string& text);
    static std::string FromBoxText(const QPlainTextEdit& box);

  private:
    void ShowLabel();
    void Previous();
    void Next();
    void NewLabel();
    void DeleteLabel();
    void EditText();
    bool ValidIndex() const;
    TextLabel* Shown() const;

    LabelTextBox* textBox_;
    QPushButton* closeButton_;
    QPushButton* previousButton_;
    QPushButton* nextButton_;
    QPushButton* newButton_;
    QPushButton* deleteButton_;
    // Set while the dialog itself puts a text into the box.
    bool showing_ = false;
};

}  // namespace vorlan
