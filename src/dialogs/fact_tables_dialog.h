#pragma once

#include <memory>

#include "dialogs/tool_dialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vorlan {

class Attribute;
class AttributeEditor;
class TableDescriptionBox;
class FactTable;

// Makes, names and deletes fact tables and their attributes (dialog 132).
class FactTablesDialog : public ToolDialog {
  public:
    // `first` is the fact table to choose when the dialog opens, or none.
    FactTablesDialog(VorlanDoc& document, const ViewPlacement& view, FactTable* first = nullptr,
                     QWidget* parent = nullptr);
    ~FactTablesDialog() override;

    // The dialog's state; read by tests.
    FactTable* initialFact = nullptr;
    FactTable* currentFact = nullptr;
    Attribute* currentAttribute = nullptr;

  private:
    void FillFactList();
    void RefreshFactControls();
    void SelectFact();
    void NewFact();
    void DeleteFact();
    void RenameFact(const QString& text);
    // The fact table of a list entry, if it is still in the document.
    FactTable* FactAt(int row) const;

    QLineEdit* attributeNameBox_;
    QLineEdit* factNameBox_;
    QListWidget* factList_;
    QListWidget* attributeList_;
    QPushButton* closeButton_;
    QPushButton* newFactButton_;
    QPushButton* deleteFactButton_;
    QPushButton* newAttributeButton_;
    QPushButton* deleteAttributeButton_;
    std::unique_ptr<AttributeEditor> attributes_;
    TableDescriptionBox* tableDescription_;  // owned by the dialog
};

}  // namespace vorlan
