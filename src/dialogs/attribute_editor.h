#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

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
    };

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

  private:
    QString TextOf(const Attribute* attribute) const;

    QWidget& dialog_;
    Attribute*& current_;
    std::function<Table*()> table_;
    Controls controls_;
};

}  // namespace vorlan
