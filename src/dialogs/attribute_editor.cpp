/*
 * Keeps a list of attributes, the boxes that edit them and the model in step. User signals arrive
 * at the methods here, which change the current attribute, through EditOf when there is a table,
 * and then bring the widgets up to date. The current pointer is shared with the dialog by
 * reference, and the table is asked for afresh by the methods that need it, so either may change
 * between calls. The entries helpers that alter the list block its signals, so code that selects a
 * row must itself do what Select would have done.
 */
#include "dialogs/attribute_editor.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "dialogs/dialog_controls.h"
#include "model/table.h"
#include "platform/deletion_prompts.h"
#include "platform/text_codec.h"

namespace vorlan {

// The dialog and its current pointer are held by reference and must outlive the editor. Controls
// comes by value, so MakeDetailControls must have filled it before this call. The detail controls
// may be null.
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
        // A click that does change the selection gets here too, after itemSelectionChanged has run
        // Select; the second run ends in the same state. A click whose entry did not end up
        // selected is passed over.
        if (entry != nullptr && entry->isSelected()) {
            Select();
        }
    });
    // textEdited, not textChanged: only the user's typing renames, not the dialog's own fills.
    connect(controls_.nameBox, &QLineEdit::textEdited, this,
            [this](const QString& text) { Rename(text); });
    if (controls_.typeBox != nullptr) {
        connect(controls_.typeBox->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString& text) { SetType(text); });
        // A pick from the drop-down does not emit the line edit's textEdited, so it needs its own
        // connection.
        connect(controls_.typeBox, &QComboBox::textActivated, this,
                [this](const QString& text) { SetType(text); });
    }
    if (controls_.notNullBox != nullptr) {
        // setChecked emits toggled but not clicked, so RefreshDetails can fill the box without
        // making an edit.
        connect(controls_.notNullBox, &QCheckBox::clicked, this,
                [this](bool checked) { SetNotNull(checked); });
    }
    if (controls_.descriptionBox != nullptr) {
        connect(controls_.descriptionBox, &QLineEdit::textEdited, this,
                [this](const QString& text) { SetDescription(text); });
    }
}

std::vector<TemplateControl> AttributeEditor::DetailTemplate(QWidget* dialog,
                                                             const Controls& controls) {
    // One column, each row starting below the end of the last: the type box at 17 is 14 high and
    // ends at 31, the message starts at 33. The two captions are created anew by each call; the
    // other controls must exist already.
    return {
        {MakeStaticText(dialog, QObject::tr("Type")), 279, 7, 86, 8},
        {controls.typeBox, 279, 17, 86, 14},
        {controls.typeMessage, 279, 33, 86, 40},
        {controls.notNullBox, 279, 77, 86, 10},
        {MakeStaticText(dialog, QObject::tr("Description")), 279, 91, 86, 8},
        {controls.descriptionBox, 279, 101, 86, 14},
    };
}

void AttributeEditor::MakeDetailControls(QWidget* dialog, Controls& controls) {
    controls.typeBox = new QComboBox(dialog);
    controls.typeBox->setObjectName(QStringLiteral("typeBox"));
    // lineEdit() is null until the box is editable, so this must precede the naming below and the
    // constructor's connection.
    controls.typeBox->setEditable(true);
    // Typed text is the model's business, not the list's: Enter must not add entries.
    controls.typeBox->setInsertPolicy(QComboBox::NoInsert);
    // The box is named by its label; the text field inside it needs the name too.
    controls.typeBox->lineEdit()->setAccessibleName(QObject::tr("Type"));
    controls.typeBox->view()->setAccessibleName(QObject::tr("Types"));
    for (const std::string& type : TypeSuggestions()) {
        controls.typeBox->addItem(QString::fromStdString(type));
    }
    controls.typeMessage = new QLabel(dialog);
    controls.typeMessage->setObjectName(QStringLiteral("typeMessage"));
    controls.typeMessage->setWordWrap(true);
    controls.typeMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    controls.notNullBox = new QCheckBox(QObject::tr("Not null"), dialog);
    controls.notNullBox->setObjectName(QStringLiteral("notNullBox"));
    controls.descriptionBox = new QLineEdit(dialog);
    controls.descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
    // Refresh enables and disables these with the current attribute. The message takes no input,
    // so it is left out.
    for (QWidget* w : std::initializer_list<QWidget*>{controls.typeBox, controls.notNullBox,
                                                      controls.descriptionBox}) {
        controls.needAttribute.push_back(w);
    }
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
    // With a table, current_ stays as it is, and Refresh lists the table only when current_ is
    // null. A caller that switches tables must therefore clear it first, or the old rows remain.
    if (!current) {
        entries::Fill(*controls_.list, {});
        current_ = nullptr;
    }
    Refresh();
}

void AttributeEditor::Refresh() {
    const bool current = current_ != nullptr;
    // Filling drops the selection, so the list is left alone while an attribute is current; New,
    // Delete and Rename adjust single rows instead.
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
    RefreshDetails();
}

void AttributeEditor::RefreshDetails() {
    // The type box stands for the whole group: when it is set, the other three detail controls are
    // used unchecked.
    if (controls_.typeBox == nullptr) {
        return;
    }
    const bool current = current_ != nullptr;
    controls_.typeBox->setEditText(current ? QString::fromStdString(TypeName(current_->type))
                                           : QString());
    controls_.typeMessage->clear();
    controls_.notNullBox->setChecked(current && current_->notNull);
    controls_.descriptionBox->setText(current ? FromLocal(current_->description) : QString());
}

// `change` must look up the attribute through current_ itself. Without a table it runs directly,
// outside EditOf.
template <typename F>
void AttributeEditor::EditCurrent(F&& change) {
    if (current_ == nullptr) {
        return;
    }
    if (Table* table = table_()) {
        EditOf(*table, change);
    } else {
        change();
    }
}

void AttributeEditor::SetType(const QString& text) {
    const TypeParse parsed = ParseColumnType(text.toStdString());
    // The list of the set is in the box itself: the message keeps to what is wrong.
    const QString error = QString::fromStdString(parsed.error);
    // Cuts at the first semicolon: "a; b" shows "a", and a text without one shows whole. The
    // tooltip keeps the full text.
    controls_.typeMessage->setText(error.section(QLatin1Char(';'), 0, 0));
    controls_.typeMessage->setToolTip(error);
    // Text that does not parse leaves the old type in place, and retyping the same type makes no
    // edit.
    if (parsed.type && current_ != nullptr && *parsed.type != current_->type) {
        EditCurrent([&] { current_->type = *parsed.type; });
    }
}

void AttributeEditor::SetNotNull(bool notNull) {
    if (current_ != nullptr && current_->notNull != notNull) {
        EditCurrent([&] { current_->notNull = notNull; });
    }
}

void AttributeEditor::SetDescription(const QString& text) {
    EditCurrent([&] { current_->description = ToLocal(text); });
}

void AttributeEditor::Select() {
    const auto* carried = static_cast<const Attribute*>(
        entries::ItemAt(*controls_.list, entries::Selected(*controls_.list)));
    current_ = nullptr;
    Table* table = table_();
    // HasAttribute compares addresses without reading through the pointer, so an entry whose
    // attribute is not in this table just leaves nothing current.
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
    // Taken before the move below leaves `attribute` empty.
    current_ = attribute.get();
    EditOf(*table, [&] { table->AddAttribute(std::move(attribute)); });
    // A new attribute is nobody's key yet: its name is its text.
    const int row = entries::Add(*controls_.list, FromLocal(current_->name), current_);
    // current_ is set, so this does not refill the list and `row` stays valid.
    Refresh();
    entries::Select(*controls_.list, row);
    controls_.nameBox->setFocus();
    controls_.nameBox->selectAll();
}

void AttributeEditor::Delete() {
    Table* table = table_();
    // The prompt comes last, so the user is asked only when there is something to delete.
    if (table == nullptr || current_ == nullptr || !ConfirmDeleteAttribute(&dialog_)) {
        return;
    }
    int row = entries::Find(*controls_.list, current_);
    entries::Remove(*controls_.list, row);
    // The entry that moved up into the gap is chosen next, or the new last one: deleting row 2 of
    // 3 leaves 2 entries and gives row 1. Deleting the only entry gives -1, which selects nothing.
    row = std::min(row, entries::Count(*controls_.list) - 1);
    if (beforeRemove) {
        beforeRemove(current_);
    }
    // The removal still needs current_ to find the attribute; it is cleared right after, so that
    // it does not point at a removed one.
    EditOf(*table, [&] { RemoveExactAttribute(*table, current_); });
    current_ = nullptr;
    entries::Select(*controls_.list, row);
    // Called by hand because the selection above is silent; it makes the chosen neighbour current,
    // or nothing if the list is empty.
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
    // Runs after the name has changed, so that label sees the new one. The entry moves to its
    // sorted place and is selected silently, which leaves the name box and its caret alone while
    // the user types.
    entries::Reinsert(*controls_.list, current_, label ? label(current_) : text);
}

}  // namespace vorlan
