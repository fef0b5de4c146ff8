#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "dialogs/tool_dialog.h"

class QLineEdit;
class QWidget;

namespace vorlan {

class Table;

// The description box of the table dialogs: shows the current table's description and
// writes what the user types into it as an edit of that table. Single-line like the other
// boxes, so Enter still ends the dialog and text kept from a database (line ends included)
// comes back byte for byte.
class TableDescriptionBox : public QObject {
  public:
    // `table` gives the dialog's current table, or none.
    TableDescriptionBox(QWidget* dialog, std::function<Table*()> table);

    // The label and the box (named "tableDescriptionBox" for tests), in template units: in the
    // row of the name boxes, under the attribute details.
    std::vector<TemplateControl> Template() const;
    // Shows the current table's description, enabled only with a table.
    void Refresh();

  private:
    void SetDescription(const QString& text);

    std::function<Table*()> table_;
    QLineEdit* box_;
};

}  // namespace vorlan
