#pragma once

#include <QtGlobal>
#include <memory>
#include <string>

#include "dialogs/tool_dialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vorlan {

class Attribute;
class AttributeEditor;
class DimensionTable;

// The message shown when the current dimension's primary key clashes with another's.
inline constexpr const char* PrimaryKeyClashMessage =
    QT_TRANSLATE_NOOP("QObject",
                      "The current Dimension has a primary key with the same name as another\n"
                      "dimension's primary key.  All primary key names must be unique.");

// Makes, names and deletes dimension tables and their attributes and chooses their primary
// keys (dialog 133). Leaving a dimension whose key clashes with another's is refused.
class DimensionTablesDialog : public ToolDialog {
  public:
    // `first` is the dimension to choose when the dialog opens, or none.
    DimensionTablesDialog(VorlanDoc& document, const ViewPlacement& view,
                          DimensionTable* first = nullptr, QWidget* parent = nullptr);
    ~DimensionTablesDialog() override;

    // Shows the message and returns true when the current dimension's primary key has the
    // same name as another dimension's.
    bool CheckPrimaryKeyUnique();

    // Enter, Escape and the close box: only without a clash.
    void accept() override;
    void reject() override;

    // The dialog's state; read by tests.
    DimensionTable* currentDimension = nullptr;
    DimensionTable* initialDimension = nullptr;
    Attribute* currentAttribute = nullptr;

  private:
    void FillDimensionList();
    void RefreshDimensionControls();
    void SelectDimension();
    void NewDimension();
    void DeleteDimension();
    void SetPrimaryKey();
    void RenameDimension(const QString& text);
    void Close();
    DimensionTable* DimensionAt(int row) const;
    // The list text of an attribute of the current dimension, with the key's mark.
    QString AttributeText(const Attribute* attribute) const;

    QListWidget* dimensionList_;
    QLineEdit* dimensionNameBox_;
    QListWidget* attributeList_;
    QLineEdit* attributeNameBox_;
    QPushButton* closeButton_;
    QPushButton* newDimensionButton_;
    QPushButton* deleteDimensionButton_;
    QPushButton* newAttributeButton_;
    QPushButton* deleteAttributeButton_;
    QPushButton* setPrimaryKeyButton_;
    std::unique_ptr<AttributeEditor> attributes_;
};

}  // namespace vorlan
