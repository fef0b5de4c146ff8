#include "dialogs/fact_tables_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <unordered_set>

#include "canvas/deletion_prompts.h"
#include "dialogs/dialog_controls.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "platform/text_codec.h"

namespace vorlan {

FactTablesDialog::FactTablesDialog(VorlanDoc& doc, const ViewPlacement& placement, FactTable* first,
                                   QWidget* parent)
    : ToolDialog(132, doc, placement, parent), initialFact(first) {
    setWindowTitle(QStringLiteral("Fact Tables"));

    closeButton_ = MakeButton(this, 1000, QStringLiteral("Close"));
    newFactButton_ = MakeButton(this, 1009, QStringLiteral("New Fact"));
    deleteFactButton_ = MakeButton(this, 1010, QStringLiteral("Delete Fact"));
    factList_ = MakeListBox(this, 1008);
    factNameBox_ = MakeNameBox(this, 1007);
    newAttributeButton_ = MakeButton(this, 1012, QStringLiteral("New Attribute"));
    deleteAttributeButton_ = MakeButton(this, 1013, QStringLiteral("Delete Attribute"));
    attributeList_ = MakeListBox(this, 1011);
    attributeNameBox_ = MakeNameBox(this, 1014);
    ApplyTemplate(278, 196,
                  {
                      {closeButton_, 7, 175, 60, 14},
                      {newFactButton_, 67, 175, 60, 14},
                      {deleteFactButton_, 127, 175, 60, 14},
                      {factList_, 7, 17, 80, 115},
                      {factNameBox_, 7, 149, 80, 14},
                      {newAttributeButton_, 126, 65, 60, 14},
                      {deleteAttributeButton_, 126, 81, 60, 14},
                      {attributeList_, 191, 17, 80, 115},
                      {attributeNameBox_, 191, 149, 80, 14},
                      {MakeStaticText(this, QStringLiteral("Facts")), 7, 7, 80, 8},
                      {MakeStaticText(this, QStringLiteral("Fact Table Name")), 7, 139, 80, 8},
                      {MakeStaticText(this, QStringLiteral("Attributes")), 191, 7, 30, 8},
                      {MakeStaticText(this, QStringLiteral("Attribute Name")), 191, 139, 77, 8},
                  });

    connect(closeButton_, &QPushButton::clicked, this, [this] { done(0); });
    connect(newFactButton_, &QPushButton::clicked, this, [this] { NewFact(); });
    connect(deleteFactButton_, &QPushButton::clicked, this, [this] { DeleteFact(); });
    connect(newAttributeButton_, &QPushButton::clicked, this, [this] { NewAttribute(); });
    connect(deleteAttributeButton_, &QPushButton::clicked, this, [this] { DeleteAttribute(); });
    connect(factList_, &QListWidget::itemSelectionChanged, this, [this] { SelectFact(); });
    connect(attributeList_, &QListWidget::itemSelectionChanged, this,
            [this] { SelectAttribute(); });
    // textEdited, not textChanged: only the user's typing renames, not the dialog's own fills.
    connect(factNameBox_, &QLineEdit::textEdited, this,
            [this](const QString& text) { RenameFact(text); });
    connect(attributeNameBox_, &QLineEdit::textEdited, this,
            [this](const QString& text) { RenameAttribute(text); });

    FillFactList();
    const int row = initialFact == nullptr
                        ? -1
                        : entries::FindById(*factList_, document.GetFacts(), initialFact->id);
    if (row >= 0) {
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

FactTable* FactTablesDialog::FactAt(int row) const {
    const void* carried = entries::ItemAt(*factList_, row);
    if (carried == nullptr) {
        return nullptr;
    }
    for (DiagramItem* item : document.GetFacts()) {
        if (item == carried) {
            return static_cast<FactTable*>(item);
        }
    }
    return nullptr;
}

void FactTablesDialog::FillFactList() {
    std::vector<entries::Entry> items;
    for (DiagramItem* item : document.GetFacts()) {
        items.emplace_back(FromLocal(static_cast<FactTable*>(item)->name), item);
    }
    entries::Fill(*factList_, std::move(items));
}

void FactTablesDialog::FillAttributeList() {
    std::vector<entries::Entry> items;
    if (currentFact != nullptr) {
        for (const auto& attribute : currentFact->GetAttributes()) {
            items.emplace_back(FromLocal(attribute->name), attribute.get());
        }
    }
    entries::Fill(*attributeList_, std::move(items));
}

void FactTablesDialog::RefreshFactControls() {
    const bool current = currentFact != nullptr;
    factNameBox_->setEnabled(current);
    deleteFactButton_->setEnabled(current);
    newAttributeButton_->setEnabled(current);
    attributeList_->setEnabled(current);
    if (current) {
        factNameBox_->setText(FromLocal(currentFact->name));
    } else {
        entries::Fill(*attributeList_, {});
        factNameBox_->clear();
        currentAttribute = nullptr;
    }
    RefreshAttributeControls();
}

void FactTablesDialog::RefreshAttributeControls() {
    const bool current = currentAttribute != nullptr;
    if (!current) {
        FillAttributeList();
    }
    attributeNameBox_->setEnabled(current);
    deleteAttributeButton_->setEnabled(current);
    if (current) {
        attributeNameBox_->setText(FromLocal(currentAttribute->name));
    } else {
        attributeNameBox_->clear();
    }
}

void FactTablesDialog::SelectFact() {
    currentAttribute = nullptr;
    entries::Fill(*attributeList_, {});
    currentFact = FactAt(entries::Selected(*factList_));
    RefreshFactControls();
    FillAttributeList();
    factNameBox_->setFocus();
    factNameBox_->selectAll();
}

void FactTablesDialog::SelectAttribute() {
    const void* carried = entries::ItemAt(*attributeList_, entries::Selected(*attributeList_));
    currentAttribute = nullptr;
    if (currentFact != nullptr &&
        HasAttribute(*currentFact, static_cast<const Attribute*>(carried))) {
        currentAttribute = const_cast<Attribute*>(static_cast<const Attribute*>(carried));
    }
    RefreshAttributeControls();
    attributeNameBox_->setFocus();
    attributeNameBox_->selectAll();
}

void FactTablesDialog::NewFact() {
    currentAttribute = nullptr;
    auto fact = std::make_unique<FactTable>();
    fact->PlaceInView(view);
    currentFact = document.Add(std::move(fact));
    const int row = entries::Add(*factList_, FromLocal(currentFact->name), currentFact);
    RefreshFactControls();
    entries::Select(*factList_, row);
    factNameBox_->setFocus();
    factNameBox_->selectAll();
}

void FactTablesDialog::DeleteFact() {
    if (currentFact == nullptr || !ConfirmDeleteTable(this)) {
        return;
    }
    int row = entries::Find(*factList_, currentFact);
    entries::Remove(*factList_, row);
    document.DeleteItemById(currentFact->id);
    currentFact = nullptr;
    // Tables that shared the identity (only odd files have such) went too.
    const ItemList facts = document.GetFacts();
    const std::unordered_set<const void*> alive(facts.begin(), facts.end());
    entries::Prune(*factList_, [&](const void* item) { return alive.count(item) != 0; });
    row = std::min(row, entries::Count(*factList_) - 1);
    entries::Select(*factList_, row);
    SelectFact();
}

void FactTablesDialog::NewAttribute() {
    if (currentFact == nullptr) {
        return;
    }
    auto attribute = std::make_unique<Attribute>();
    currentAttribute = attribute.get();
    currentFact->AddAttribute(std::move(attribute));
    const int row =
        entries::Add(*attributeList_, FromLocal(currentAttribute->name), currentAttribute);
    RefreshAttributeControls();
    entries::Select(*attributeList_, row);
    attributeNameBox_->setFocus();
    attributeNameBox_->selectAll();
}

void FactTablesDialog::DeleteAttribute() {
    if (currentFact == nullptr || currentAttribute == nullptr || !ConfirmDeleteAttribute(this)) {
        return;
    }
    int row = entries::Find(*attributeList_, currentAttribute);
    entries::Remove(*attributeList_, row);
    row = std::min(row, entries::Count(*attributeList_) - 1);
    RemoveExactAttribute(*currentFact, currentAttribute);
    currentAttribute = nullptr;
    entries::Select(*attributeList_, row);
    SelectAttribute();
}

void FactTablesDialog::RenameFact(const QString& text) {
    if (currentFact == nullptr) {
        return;
    }
    currentFact->MarkModified();
    currentFact->name = ToLocal(text);
    entries::Reinsert(*factList_, currentFact, text);
}

void FactTablesDialog::RenameAttribute(const QString& text) {
    if (currentAttribute == nullptr) {
        return;
    }
    currentAttribute->name = ToLocal(text);
    // An attribute rename is a change like any other: Save must be offered for it.
    if (currentFact != nullptr) {
        currentFact->MarkModified();
    }
    entries::Reinsert(*attributeList_, currentAttribute, text);
}

}  // namespace vorlan
