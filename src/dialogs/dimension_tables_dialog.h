#pragma once

#include <string>
#include <unordered_map>

#include <QtGlobal>
#include <memory>
#include <string>

#include "dialogs/tool_dialog.h"
#include "model/history.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vorlan {

class Attribute;
class AttributeEditor;
class TableDescriptionBox;
class DimensionTable;

// The message shown when the current dimension's primary key clashes with another's.
inline constexpr const char* PrimaryKeyClashMessage =
    QT_TRANSLATE_NOOP("QObject",
                      "The current Dimension has a primary key with the same name as another\n"
                      "dimension's primary key.  All primary key names must be unique.");

// The warning, shown once a visit, when a dimension's key already shared its name with another
// dimension's key when the dialog opened (imported schemas often call every key "id").
inline constexpr const char* PrimaryKeyClashFoundMessage = QT_TRANSLATE_NOOP(
    "QObject",
    "Some Dimensions already had primary keys with the same names when this dialog was\n"
    "opened. Such names may stay; Check Model lists them. A clash made here must be resolved\n"
    "before leaving the Dimension.");

// Makes, names and deletes dimension tables and their attributes and chooses their primary
// keys (dialog 133). Leaving a dimension whose key clash was made in the dialog is refused; a
// clash the document already had is reported once and never blocks.
class DimensionTablesDialog : public ToolDialog {
  public:
    // `first` is the dimension to choose when the dialog opens, or none.
    DimensionTablesDialog(VorlanDoc& document, const ViewPlacement& view,
                          DimensionTable* first = nullptr, QWidget* parent = nullptr);
    ~DimensionTablesDialog() override;

    // Shows the message and returns true when the current dimension's primary key has the
    // same name as another dimension's, unless both had it when the dialog opened.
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
    void NoteOpeningClashes();
    DimensionTable* DimensionAt(int row) const;
    // The list text of an attribute of the current dimension, with the key's mark.
    QString AttributeText(const Attribute* attribute) const;

    // The dimensions whose keys clashed when the dialog opened, with the key name they had.
    std::unordered_map<ItemHandle, std::string> clashedAtOpening_;
    bool toldOfOpeningClashes_ = false;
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
    TableDescriptionBox* tableDescription_;  // owned by the dialog
};

}  // namespace vorlan
