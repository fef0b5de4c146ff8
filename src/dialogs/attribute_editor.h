#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "dialogs/tool_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace vorlan {

class Attribute;
class Table;

// The attribute half of the table dialogs: the list of the current table's attributes, their
// name box and the buttons that make and delete them. The dialog keeps the current table and
// attribute; the editor works on them through the references it is given.
class AttributeEditor : public QObject {
  public:
    struct Controls {
        QListWidget* list;
        QLineEdit* nameBox;
        QPushButton* newButton;
        QPushButton* deleteButton;
        // Further controls that need a current attribute, enabled after the delete button.
        std::vector<QWidget*> needAttribute;
        // The column details of the current attribute (see MakeDetailControls).
        QComboBox* typeBox = nullptr;   // editable: typed text is parsed, refused text is told
        QLabel* typeMessage = nullptr;  // why the typed type is refused, else empty
        QCheckBox* notNullBox = nullptr;
        QLineEdit* descriptionBox = nullptr;
    };

    // Makes the detail controls (named for tests: "typeBox", "typeMessage", "notNullBox",
    // "descriptionBox") for a dialog to place.
    static void MakeDetailControls(QWidget* dialog, Controls& controls);
    // Where both table dialogs put the detail controls and their labels, in template units.
    static std::vector<TemplateControl> DetailTemplate(QWidget* dialog, const Controls& controls);

    AttributeEditor(QWidget& dialog, Attribute*& current, std::function<Table*()> table,
                    Controls controls);

    // The list text of an attribute. Without one the list shows the names, and a rename shows
    // the text as typed.
    std::function<QString(const Attribute*)> label;
    // Called just before an attribute is taken out of the current table.
    std::function<void(Attribute*)> beforeRemove;

    // Lists the current table's attributes, or nothing without a table.
    void Fill();
    // Enables what needs a table; without one the list empties and no attribute is current.
    void RefreshForTable();
    // Enables what needs an attribute and shows its name; without one, lists the table's.
    void Refresh();
    void Select();
    void New();
    void Delete();
    void Rename(const QString& text);
    // The detail controls' edits: the type as typed (kept only when it parses), the flag and
    // the description.
    void SetType(const QString& text);
    void SetNotNull(bool notNull);
    void SetDescription(const QString& text);

  private:
    QString TextOf(const Attribute* attribute) const;
    void RefreshDetails();
    // Changes the current attribute as one edit of its table.
    template <typename F>
    void EditCurrent(F&& change);

    QWidget& dialog_;
    Attribute*& current_;
    std::function<Table*()> table_;
    Controls controls_;
};

}  // namespace vorlan
