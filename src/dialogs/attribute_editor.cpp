#include "dialogs/attribute_editor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "canvas/deletion_prompts.h"
#include "dialogs/dialog_controls.h"
#include "model/table.h"
#include "platform/text_codec.h"

namespace vorlan {

AttributeEditor::AttributeEditor(QWidget& dialog, Attribute*& current,
                                 std::function<Table*()> table, Controls controls)
    : dialog_(dialog), current_(current), table_(std::move(table)), controls_(std::move(controls)) {
    // The editor is the connections' context, so that none outlives it.
    connect(controls_.newButton, &QPushButton::clicked, this, [this] { New(); });
    connect(controls_.deleteButton, &QPushButton::clicked, this, [this] { Delete(); });
    connect(controls_.list, &QListWidget::itemSelectionChanged, this, [this] { Select(); });
    // A click on the entry already chosen changes no selection, yet the user means to edit
    // that attribute: the name box takes the focus all the same.
    connect(controls_.list, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
        if (entry != nullptr && entry->isSelected()) {
            Select();
        }
    });
    // textEdited, not textChanged: only the user's typing renames, not the dialog's own fills.
    connect(controls_.nameBox, &QLineEdit::textEdited, this,
            [this](const QString& text) { Rename(text); });
}

QString AttributeEditor::TextOf(const Attribute* attribute) const {
    return label ? label(attribute) : FromLocal(attribute->name);
}

void AttributeEditor::Fill() {
    std::vector<entries::Entry> items;
    if (Table* table = table_()) {
        for (const auto& attribute : table->GetAttributes()) {
            items.emplace_back(TextOf(attribute.get()), attribute.get());
        }
    }
    entries::Fill(*controls_.list, std::move(items));
}

void AttributeEditor::RefreshForTable() {
    const bool current = table_() != nullptr;
    controls_.newButton->setEnabled(current);
    controls_.list->setEnabled(current);
    if (!current) {
        entries::Fill(*controls_.list, {});
        current_ = nullptr;
    }
    Refresh();
}

void AttributeEditor::Refresh() {
    const bool current = current_ != nullptr;
    if (!current) {
        Fill();
    }
    controls_.nameBox->setEnabled(current);
    controls_.deleteButton->setEnabled(current);
    for (QWidget* control : controls_.needAttribute) {
        control->setEnabled(current);
    }
    if (current) {
        controls_.nameBox->setText(FromLocal(current_->name));
    } else {
        controls_.nameBox->clear();
    }
}

void AttributeEditor::Select() {
    const auto* carried = static_cast<const Attribute*>(
        entries::ItemAt(*controls_.list, entries::Selected(*controls_.list)));
    current_ = nullptr;
    Table* table = table_();
    if (table != nullptr && HasAttribute(*table, carried)) {
        current_ = const_cast<Attribute*>(carried);
    }
    Refresh();
    controls_.nameBox->setFocus();
    controls_.nameBox->selectAll();
}

void AttributeEditor::New() {
    Table* table = table_();
    if (table == nullptr) {
        return;
    }
    auto attribute = std::make_unique<Attribute>();
    current_ = attribute.get();
    EditOf(*table, [&] { table->AddAttribute(std::move(attribute)); });
    // A new attribute is nobody's key yet: its name is its text.
    const int row = entries::Add(*controls_.list, FromLocal(current_->name), current_);
    Refresh();
    entries::Select(*controls_.list, row);
    controls_.nameBox->setFocus();
    controls_.nameBox->selectAll();
}

void AttributeEditor::Delete() {
    Table* table = table_();
    if (table == nullptr || current_ == nullptr || !ConfirmDeleteAttribute(&dialog_)) {
        return;
    }
    int row = entries::Find(*controls_.list, current_);
    entries::Remove(*controls_.list, row);
    row = std::min(row, entries::Count(*controls_.list) - 1);
    if (beforeRemove) {
        beforeRemove(current_);
    }
    EditOf(*table, [&] { RemoveExactAttribute(*table, current_); });
    current_ = nullptr;
    entries::Select(*controls_.list, row);
    Select();
}

void AttributeEditor::Rename(const QString& text) {
    if (current_ == nullptr) {
        return;
    }
    // An attribute rename is a change like any other: Save must be offered for it.
    if (Table* table = table_()) {
        EditOf(*table, [&] { current_->name = ToLocal(text); });
    } else {
        current_->name = ToLocal(text);
    }
    entries::Reinsert(*controls_.list, current_, label ? label(current_) : text);
}

}  // namespace vorlan
