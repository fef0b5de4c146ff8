#pragma once

#include <QtGlobal>
#include <cstdint>

#include "dialogs/tool_dialog.h"
#include "model/history.h"

class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace vorlan {

class Relationship;
class Table;

// The status texts of a chosen pair of tables.
inline constexpr const char* NotAllowedStatus =
    QT_TRANSLATE_NOOP("QObject", "Relationship not allowed");
inline constexpr const char* PresentStatus =
    QT_TRANSLATE_NOOP("QObject", "Relationship link is present");
inline constexpr const char* AbsentStatus = QT_TRANSLATE_NOOP("QObject", "No Relationship");

// Adds, deletes and retypes the relationship from one chosen table to another (dialog 134).
class RelationshipsDialog : public ToolDialog {
  public:
    // `first` is the relationship to show when the dialog opens, or none.
    RelationshipsDialog(VorlanDoc& document, const ViewPlacement& view,
                        Relationship* first = nullptr, QWidget* parent = nullptr);

    // The dialog's state; read by tests.
    Table* chosenFrom = nullptr;
    Table* chosenTo = nullptr;
    Relationship* initialRelationship = nullptr;

  private:
    void FillTableLists();
    void SelectFrom();
    void SelectTo();
    void RefreshRelationshipControls();
    void SetStatus(const char* text);
    void Add();
    void Delete();
    void SetKind(int32_t kind);
    void DropDestroyedTables();
    // The table of a list entry, if it is still in the document.
    Table* TableAt(const QListWidget& list, int row) const;
    // The chosen tables' handles, by which the dialog learns that one has gone.
    ItemHandle chosenFromHandle_ = 0;
    ItemHandle chosenToHandle_ = 0;

    QTextEdit* status_;
    QListWidget* toList_;
    QListWidget* fromList_;
    QPushButton* closeButton_;
    QPushButton* addButton_;
    QPushButton* deleteButton_;
    QRadioButton* oneToManyButton_;
    QRadioButton* manyToManyButton_;
};

}  // namespace vorlan
