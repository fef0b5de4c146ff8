/*
 * Keeps a one-line box in step with the description of the dialog's current table. The table is
 * asked for anew at each use, so no pointer is held here, but the dialog must call Refresh when
 * its current table changes.
 */
#include "dialogs/table_description.h"

#include <QLabel>
#include <QLineEdit>

#include "dialogs/dialog_controls.h"
#include "model/table.h"
#include "platform/text_codec.h"

namespace vorlan {

TableDescriptionBox::TableDescriptionBox(QWidget* dialog, std::function<Table*()> table)
    : QObject(dialog), table_(std::move(table)), box_(new QLineEdit(dialog)) {
    box_->setObjectName(QStringLiteral("tableDescriptionBox"));
    // textEdited, not textChanged: only the user's typing changes the table, not Refresh.
    connect(box_, &QLineEdit::textEdited, this,
            [this](const QString& text) { SetDescription(text); });
}

// Makes a new label on each call, while the box stays the same one.
std::vector<TemplateControl> TableDescriptionBox::Template() const {
    return {
        {MakeStaticText(box_->parentWidget(), QObject::tr("Table &description")), 279, 139, 86, 8},
        {box_, 279, 149, 86, 14},
    };
}

void TableDescriptionBox::Refresh() {
    const Table* table = table_();
    box_->setEnabled(table != nullptr);
    box_->setText(table != nullptr ? FromLocal(table->description) : QString());
    // A long description is read from its start.
    box_->setCursorPosition(0);
}

void TableDescriptionBox::SetDescription(const QString& text) {
    Table* table = table_();
    if (table == nullptr) {
        return;
    }
    std::string bytes = ToLocal(text);
    // The encoded bytes are compared, so typing that leaves them equal makes no edit.
    if (bytes != table->description) {
        EditOf(*table, [&] { table->description = std::move(bytes); });
    }
}

}  // namespace vorlan
