/*
 * Edits the relationship that runs from one table to another, each picked in its own list. A
 * selection goes through SelectFrom or SelectTo, which store the table with its handle and call
 * RefreshRelationshipControls; that method works out the status text, the Add and Delete buttons
 * and both radio buttons from the chosen pair and the document. Add and Delete change the document
 * at once and refresh again, while SetKind stores the kind of the radio button just clicked. After
 * a deletion, tables that went with it must be dropped before the refresh, which dereferences the
 * chosen pointers.
 */
#include "dialogs/relationships_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTextOption>
#include <unordered_set>

#include "dialogs/dialog_controls.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "platform/deletion_prompts.h"
#include "platform/text_codec.h"

namespace vorlan {

namespace {

// Radio buttons of one group refuse to be unchecked one by one while they are exclusive.
void SetRadio(QRadioButton* button, bool enabled, bool checked) {
    button->setEnabled(enabled);
    // While this is off, checking one button does not uncheck the other, so callers set both
    // buttons of the pair.
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(true);
}

}  // namespace

RelationshipsDialog::RelationshipsDialog(VorlanDoc& doc, const ViewPlacement& placement,
                                         Relationship* first, QWidget* parent)
    : ToolDialog(134, doc, placement, parent), initialRelationship(first) {
    setWindowTitle(QObject::tr("Relationships"));

    closeButton_ = MakeButton(this, 1000, QObject::tr("Close"));
    fromList_ = MakeListBox(this, 1020);
    addButton_ = MakeButton(this, 1024, QObject::tr("Add"));
    deleteButton_ = MakeButton(this, 1004, QObject::tr("Delete"));
    toList_ = MakeListBox(this, 1021);
    auto* fromLabel = MakeStaticText(this, QObject::tr("From"));
    auto* toLabel = MakeStaticText(this, QObject::tr("To"));
    status_ = new QTextEdit(this);
    status_->setObjectName(QStringLiteral("idc1028"));
    status_->setReadOnly(true);
    status_->setUndoRedoEnabled(false);
    status_->setAcceptRichText(false);
    status_->setFocusPolicy(Qt::ClickFocus);
    status_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    status_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    status_->document()->setDocumentMargin(2);
    status_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    auto* typeBox = new QGroupBox(QObject::tr("Type"), this);
    typeBox->setFocusPolicy(Qt::NoFocus);
    oneToManyButton_ = new QRadioButton(QObject::tr("1 : M"), this);
    oneToManyButton_->setObjectName(QStringLiteral("idc1041"));
    manyToManyButton_ = new QRadioButton(QObject::tr("M : N"), this);
    manyToManyButton_->setObjectName(QStringLiteral("idc1042"));
    // Not tab stops in the template; they are reached with the mouse.
    oneToManyButton_->setFocusPolicy(Qt::ClickFocus);
    manyToManyButton_->setFocusPolicy(Qt::ClickFocus);
    // The list order is also the tab order: Close, From, Add, Delete, To. Each label must stay
    // just above its list to become its buddy: From ends at 7 + 8 = 15 and its list starts at 17,
    // a gap of 2 where LinkLabelsToBoxes accepts up to 4.
    ApplyTemplate(304, 209,
                  {
                      {closeButton_, 7, 188, 50, 14},
                      {fromList_, 7, 17, 100, 157},
                      {addButton_, 127, 29, 50, 14},
                      {deleteButton_, 127, 45, 50, 14},
                      {toList_, 197, 17, 100, 157},
                      {fromLabel, 7, 7, 16, 8},
                      {toLabel, 197, 7, 10, 8},
                      {status_, 127, 81, 50, 30},
                      {typeBox, 127, 124, 50, 40},
                      {oneToManyButton_, 136, 137, 32, 10},
                      {manyToManyButton_, 136, 150, 33, 10},
                  });
    // The frame is drawn behind the buttons it groups.
    typeBox->lower();

    connect(closeButton_, &QPushButton::clicked, this, [this] { done(0); });
    connect(addButton_, &QPushButton::clicked, this, [this] { Add(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(fromList_, &QListWidget::itemSelectionChanged, this, [this] { SelectFrom(); });
    connect(toList_, &QListWidget::itemSelectionChanged, this, [this] { SelectTo(); });
    // clicked comes only from the user; setChecked in SetRadio does not emit it, so a refresh
    // never writes a kind back into the document.
    connect(oneToManyButton_, &QRadioButton::clicked, this,
            [this] { SetKind(static_cast<int32_t>(RelationshipKind::OneToMany)); });
    connect(manyToManyButton_, &QRadioButton::clicked, this,
            [this] { SetKind(static_cast<int32_t>(RelationshipKind::ManyToMany)); });

    FillTableLists();
    RefreshRelationshipControls();
    if (initialRelationship != nullptr) {
        // SelectFrom and SelectTo are called directly, so the chosen tables do not depend on a
        // signal from the lists. The first call still finds no target and leaves the controls
        // disabled; the second shows the relationship.
        entries::Select(*fromList_, entries::Find(*fromList_, initialRelationship->fromTable));
        SelectFrom();
        entries::Select(*toList_, entries::Find(*toList_, initialRelationship->toTable));
        SelectTo();
    }
    closeButton_->setFocus();
}

Table* RelationshipsDialog::TableAt(const QListWidget& list, int row) const {
    DiagramItem* item = entries::LiveItemAt(list, row, document);
    // The IsTable test is what makes the cast valid. Callers take null as nothing chosen.
    return item != nullptr && item->IsTable() ? static_cast<Table*>(item) : nullptr;
}

void RelationshipsDialog::FillTableLists() {
    std::vector<entries::Entry> items;
    for (DiagramItem* item : document.GetTables()) {
        items.emplace_back(FromLocal(static_cast<Table*>(item)->name), item);
    }
    // The first list gets the entries while they are still needed for the second; only the last
    // call may move them away.
    entries::Fill(*fromList_, items);
    entries::Fill(*toList_, std::move(items));
}

void RelationshipsDialog::SelectFrom() {
    chosenFrom = TableAt(*fromList_, entries::Selected(*fromList_));
    // The handle is kept beside the pointer because it can still be checked with IsAlive once the
    // table is destroyed, when the pointer must not be followed.
    chosenFromHandle_ = chosenFrom != nullptr ? chosenFrom->Handle() : 0;
    RefreshRelationshipControls();
}

void RelationshipsDialog::SelectTo() {
    chosenTo = TableAt(*toList_, entries::Selected(*toList_));
    chosenToHandle_ = chosenTo != nullptr ? chosenTo->Handle() : 0;
    RefreshRelationshipControls();
}

void RelationshipsDialog::SetStatus(const char* text) {
    status_->setPlainText(*text == '\0' ? QString() : QObject::tr(text));
}

void RelationshipsDialog::RefreshRelationshipControls() {
    // Tables are compared by id, after the null tests that make reading the ids possible. A table
    // paired with itself gets the status for a forbidden pair, an incomplete pair gets a blank
    // one.
    if (chosenFrom == nullptr || chosenTo == nullptr || chosenFrom->id == chosenTo->id) {
        SetStatus(chosenFrom == nullptr || chosenTo == nullptr ? "" : NotAllowedStatus);
        addButton_->setEnabled(false);
        deleteButton_->setEnabled(false);
        SetRadio(oneToManyButton_, false, false);
        SetRadio(manyToManyButton_, false, false);
        return;
    }
    if (const Relationship* rel = document.FindRelationship(chosenFrom->id, chosenTo->id)) {
        SetStatus(PresentStatus);
        // Enabled first, so that a focus leaving the disabled button lands on it.
        deleteButton_->setEnabled(true);
        addButton_->setEnabled(false);
        // A relationship into a fact table offers no choice of kind: both radio buttons are
        // disabled and unchecked, whatever kind is stored. For other targets kind 0 checks "1 : M"
        // and any other value checks "M : N".
        const bool choice = chosenTo->TypeCode() != kFactCode;
        const bool manyToMany = rel->kind != 0;
        SetRadio(oneToManyButton_, choice, choice && !manyToMany);
        SetRadio(manyToManyButton_, choice, choice && manyToMany);
        return;
    }
    SetStatus(AbsentStatus);
    addButton_->setEnabled(true);
    deleteButton_->setEnabled(false);
    SetRadio(oneToManyButton_, false, false);
    SetRadio(manyToManyButton_, false, false);
}

void RelationshipsDialog::Add() {
    // The button is enabled only for a pair without a relationship; check again all the same.
    if (chosenFrom == nullptr || chosenTo == nullptr || chosenFrom->id == chosenTo->id ||
        document.FindRelationship(chosenFrom->id, chosenTo->id) != nullptr) {
        return;
    }
    document.EditAddItems("New", [&] {
        // A new relationship starts as "1 : M". The refresh below then enables the radio buttons,
        // unless the target is a fact table, so that the user can change it.
        CreateRelationship(document, *chosenFrom, *chosenTo, RelationshipKind::OneToMany);
    });
    RefreshRelationshipControls();
}

void RelationshipsDialog::Delete() {
    // The pair is tested first, so the user is not asked to confirm when there is nothing to
    // delete.
    if (chosenFrom == nullptr || chosenTo == nullptr || !ConfirmDeleteRelationship(this)) {
        return;
    }
    if (const Relationship* rel = document.FindRelationship(chosenFrom->id, chosenTo->id)) {
        document.EditDeleteById(rel->id);
        // This has to run before the refresh below, which reads the ids of both chosen tables. rel
        // itself must not be used after the deletion.
        DropDestroyedTables();
    }
    RefreshRelationshipControls();
}

void RelationshipsDialog::DropDestroyedTables() {
    // Only a file that gave a table the identity of a relationship gets here with a loss.
    if (!document.IsAlive(chosenFromHandle_)) {
        chosenFrom = nullptr;
    }
    if (!document.IsAlive(chosenToHandle_)) {
        chosenTo = nullptr;
    }
    entries::PruneGone(*fromList_, document);
    entries::PruneGone(*toList_, document);
    // Removing entries can shift the rows, so the rows of the remaining tables are looked up
    // again.
    entries::Select(*fromList_, entries::Find(*fromList_, chosenFrom));
    entries::Select(*toList_, entries::Find(*toList_, chosenTo));
}

void RelationshipsDialog::SetKind(int32_t kind) {
    if (chosenFrom == nullptr || chosenTo == nullptr) {
        return;
    }
    Relationship* rel = document.FindRelationship(chosenFrom->id, chosenTo->id);
    // Clicking the radio button that is already checked also emits clicked; the comparison keeps
    // that from becoming an edit. No refresh follows, since the click has already moved the check
    // mark.
    if (rel != nullptr && rel->kind != kind) {
        // A change of kind changes the file: Save must be offered for it.
        EditOf(*rel, [&] { rel->kind = kind; });
    }
}

}  // namespace vorlan
