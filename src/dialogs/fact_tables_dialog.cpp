/*
 * Lets the user add, rename and delete fact tables and edit their attributes. The handlers share
 * currentFact and currentAttribute: choosing a list entry sets the first and clears the second,
 * and the description box and attribute editor read currentFact through callbacks. No primary key
 * is chosen here, so neither changing tables nor closing is ever refused by this class. List
 * changes made by the code raise no selection signals, so each handler brings the controls up to
 * date itself.
 */
#include "dialogs/fact_tables_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <unordered_set>

#include "dialogs/attribute_editor.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/table_description.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "platform/deletion_prompts.h"
#include "platform/text_codec.h"

namespace vorlan {

// Defined where AttributeEditor is complete, as deleting it through a unique_ptr requires.
FactTablesDialog::~FactTablesDialog() = default;

FactTablesDialog::FactTablesDialog(VorlanDoc& doc, const ViewPlacement& placement, FactTable* first,
                                   QWidget* parent)
    : ToolDialog(132, doc, placement, parent), initialFact(first) {
    setWindowTitle(QObject::tr("Fact Tables"));

    closeButton_ = MakeButton(this, 1000, QObject::tr("Close"));
    newFactButton_ = MakeButton(this, 1009, QObject::tr("New Fact"));
    deleteFactButton_ = MakeButton(this, 1010, QObject::tr("Delete Fact"));
    factList_ = MakeListBox(this, 1008);
    factNameBox_ = MakeNameBox(this, 1007);
    newAttributeButton_ = MakeButton(this, 1012, QObject::tr("New Attribute"));
    deleteAttributeButton_ = MakeButton(this, 1013, QObject::tr("Delete Attribute"));
    attributeList_ = MakeListBox(this, 1011);
    attributeNameBox_ = MakeNameBox(this, 1014);
    // The empty last member means that there are no further buttons for the editor to manage. The
    // detail controls are added to this structure next, and DetailTemplate reads it before it is
    // moved into the editor.
    AttributeEditor::Controls controls{
        attributeList_, attributeNameBox_, newAttributeButton_, deleteAttributeButton_, {}};
    // The column details sit in a column of their own to the right: the original controls
    // keep their places.
    AttributeEditor::MakeDetailControls(this, controls);
    // Left, top, width and height in template units: the fact list starts at 17 and is 115 high,
    // so it ends at 132, above the name label at 139.
    std::vector<TemplateControl> placed{
        {closeButton_, 7, 175, 60, 14},
        {newFactButton_, 67, 175, 60, 14},
        {deleteFactButton_, 127, 175, 60, 14},
        {factList_, 7, 17, 80, 115},
        {factNameBox_, 7, 149, 80, 14},
        {newAttributeButton_, 126, 65, 60, 14},
        {deleteAttributeButton_, 126, 81, 60, 14},
        {attributeList_, 191, 17, 80, 115},
        {attributeNameBox_, 191, 149, 80, 14},
        {MakeStaticText(this, QObject::tr("Facts")), 7, 7, 80, 8},
        {MakeStaticText(this, QObject::tr("Fact Table Name")), 7, 139, 80, 8},
        {MakeStaticText(this, QObject::tr("Attributes")), 191, 7, 30, 8},
        {MakeStaticText(this, QObject::tr("Attribute Name")), 191, 139, 77, 8},
    };
    const std::vector<TemplateControl> details = AttributeEditor::DetailTemplate(this, controls);
    placed.insert(placed.end(), details.begin(), details.end());
    // The table's own description, in the row of the name boxes under the attribute details.
    tableDescription_ = new TableDescriptionBox(this, [this] { return currentFact; });
    const std::vector<TemplateControl> described = tableDescription_->Template();
    placed.insert(placed.end(), described.begin(), described.end());
    ApplyTemplate(372, 196, placed);

    connect(closeButton_, &QPushButton::clicked, this, [this] { done(0); });
    connect(newFactButton_, &QPushButton::clicked, this, [this] { NewFact(); });
    connect(deleteFactButton_, &QPushButton::clicked, this, [this] { DeleteFact(); });
    connect(factList_, &QListWidget::itemSelectionChanged, this, [this] { SelectFact(); });
    // textEdited, not textChanged: only the user's typing renames, not the dialog's own fills.
    connect(factNameBox_, &QLineEdit::textEdited, this,
            [this](const QString& text) { RenameFact(text); });
    // Created before the first SelectFact or RefreshFactControls, since both call into it.
    attributes_ = std::make_unique<AttributeEditor>(
        *this, currentAttribute, [this] { return currentFact; }, std::move(controls));

    FillFactList();
    const int row =
        initialFact == nullptr ? -1 : entries::FindById(*factList_, document, initialFact->id);
    if (row >= 0) {
        // Selecting from code does not trigger the handler, so SelectFact follows explicitly.
        entries::Select(*factList_, row);
        SelectFact();
    } else {
        // Also for a fact table that is not listed: nothing is current, so nothing that needs
        // a fact table may be enabled.
        RefreshFactControls();
    }
    // A dialog that opens starts on its first tab stop.
    closeButton_->setFocus();
}

// Resolves the entry's handle through the document instead of using the carried pointer, which
// could outlast the table's stay in the document.
FactTable* FactTablesDialog::FactAt(int row) const {
    return document.ResolveAs<FactTable>(entries::HandleAt(*factList_, row), kFactCode);
}

// The order in which the document returns the tables does not matter, as Fill sorts the entries by
// name.
void FactTablesDialog::FillFactList() {
    std::vector<entries::Entry> items;
    for (DiagramItem* item : document.GetFacts()) {
        items.emplace_back(FromLocal(static_cast<FactTable*>(item)->name), item);
    }
    entries::Fill(*factList_, std::move(items));
}

// Runs after each change of currentFact, including a change to none, when the name box is emptied
// and disabled along with the delete button.
void FactTablesDialog::RefreshFactControls() {
    const bool current = currentFact != nullptr;
    factNameBox_->setEnabled(current);
    deleteFactButton_->setEnabled(current);
    if (current) {
        factNameBox_->setText(FromLocal(currentFact->name));
    } else {
        factNameBox_->clear();
    }
    tableDescription_->Refresh();
    attributes_->RefreshForTable();
}

// Clears the attribute and its list before switching tables, so that nothing of the previous table
// stays selected. Without a selection currentFact becomes none and the controls are disabled.
void FactTablesDialog::SelectFact() {
    currentAttribute = nullptr;
    entries::Fill(*attributeList_, {});
    currentFact = FactAt(entries::Selected(*factList_));
    RefreshFactControls();
    attributes_->Fill();
    factNameBox_->setFocus();
    factNameBox_->selectAll();
}

void FactTablesDialog::NewFact() {
    currentAttribute = nullptr;
    auto fact = std::make_unique<FactTable>();
    // The list lookup and the deletion go by identity, so the new table must not share one with an
    // existing item.
    fact->id = document.UnusedIdentity(fact->id);
    fact->PlaceInView(view);
    // Ownership passes to the document, and the returned pointer becomes the current table.
    currentFact = document.EditAdd(std::move(fact), "New");
    const int row = entries::Add(*factList_, FromLocal(currentFact->name), currentFact);
    RefreshFactControls();
    // SelectFact is not triggered by this, so the refresh above is what loads the new table into
    // the controls.
    entries::Select(*factList_, row);
    factNameBox_->setFocus();
    factNameBox_->selectAll();
}

// Declining the prompt leaves the document and the list untouched. Otherwise the row is looked up
// first, while the entry still exists, because it decides what is selected afterwards.
void FactTablesDialog::DeleteFact() {
    if (currentFact == nullptr || !ConfirmDeleteTable(this)) {
        return;
    }
    int row = entries::Find(*factList_, currentFact);
    entries::Remove(*factList_, row);
    document.EditDeleteById(currentFact->id);
    currentFact = nullptr;
    // Tables that shared the identity (only odd files have such) went too.
    entries::PruneGone(*factList_, document);
    // The entry that moves up into the freed row is chosen, or the last one if the end was
    // deleted: from four entries, deleting row 3 leaves three and gives row 2. An emptied list
    // gives -1 and no selection.
    row = std::min(row, entries::Count(*factList_) - 1);
    entries::Select(*factList_, row);
    // Called even when nothing is left to select, to clear the attributes and disable the
    // controls.
    SelectFact();
}

// Runs on each edit of the name box, so the document and the list follow the typing without a
// separate confirmation.
void FactTablesDialog::RenameFact(const QString& text) {
    if (currentFact == nullptr) {
        return;
    }
    EditOf(*currentFact, [&] { currentFact->name = ToLocal(text); });
    // Finds the entry by the table it carries, not by its old text, so tables with equal names are
    // not confused. Adding it again restores the alphabetical order.
    entries::Reinsert(*factList_, currentFact, text);
}

}  // namespace vorlan
