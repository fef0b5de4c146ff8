/*
 * Lets the user add, rename and delete dimension tables, edit their attributes and choose a
 * primary key. The handlers share currentDimension and currentAttribute: choosing a list entry
 * sets the first and clears the second, and the description box and attribute editor follow
 * through callbacks that return currentDimension. Key names already shared at opening are recorded
 * first, and CheckPrimaryKeyUnique is asked before another dimension becomes current and before
 * the dialog closes. The entries functions raise no selection signals, so code that selects a row
 * must also refresh the controls itself.
 */
#include "dialogs/dimension_tables_dialog.h"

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
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace vorlan {

// Defined here, where AttributeEditor is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
DimensionTablesDialog::~DimensionTablesDialog() = default;

DimensionTablesDialog::DimensionTablesDialog(VorlanDoc& doc, const ViewPlacement& placement,
                                             DimensionTable* first, QWidget* parent)
    : ToolDialog(133, doc, placement, parent), initialDimension(first) {
    setWindowTitle(QObject::tr("Dimension Tables"));

    closeButton_ = MakeButton(this, 1000, QObject::tr("Close"));
    newDimensionButton_ = MakeButton(this, 1018, QObject::tr("New Dimension"));
    deleteDimensionButton_ = MakeButton(this, 1019, QObject::tr("Delete Dimension"));
    dimensionList_ = MakeListBox(this, 1016);
    dimensionNameBox_ = MakeNameBox(this, 1017);
    newAttributeButton_ = MakeButton(this, 1012, QObject::tr("New Attribute"));
    deleteAttributeButton_ = MakeButton(this, 1013, QObject::tr("Delete Attribute"));
    setPrimaryKeyButton_ = MakeButton(this, 1015, QObject::tr("Set Primary Key"));
    attributeList_ = MakeListBox(this, 1011);
    attributeNameBox_ = MakeNameBox(this, 1014);
    AttributeEditor::Controls controls{attributeList_,
                                       attributeNameBox_,
                                       newAttributeButton_,
                                       deleteAttributeButton_,
                                       {setPrimaryKeyButton_}};
    // The column details sit in a column of their own to the right: the original controls
    // keep their places.
    AttributeEditor::MakeDetailControls(this, controls);
    // Each entry is a control with its left, top, width and height in template units: Close starts
    // at 7 and is 60 wide, so New Dimension starts at 67. The attribute list ends at 191 + 80 =
    // 271, which leaves the rest of the 372 units for the column details.
    std::vector<TemplateControl> placed{
        {closeButton_, 7, 175, 60, 14},
        {newDimensionButton_, 67, 175, 60, 14},
        {deleteDimensionButton_, 127, 175, 60, 14},
        {dimensionList_, 7, 17, 80, 115},
        {dimensionNameBox_, 7, 149, 80, 14},
        {newAttributeButton_, 126, 65, 60, 14},
        {deleteAttributeButton_, 126, 81, 60, 14},
        {setPrimaryKeyButton_, 126, 97, 60, 14},
        {attributeList_, 191, 17, 80, 115},
        {attributeNameBox_, 191, 149, 80, 14},
        {MakeStaticText(this, QObject::tr("Dimensions")), 7, 7, 80, 8},
        {MakeStaticText(this, QObject::tr("Dimension Table Name")), 7, 139, 80, 8},
        {MakeStaticText(this, QObject::tr("Attributes")), 191, 7, 30, 8},
        {MakeStaticText(this, QObject::tr("Attribute Name")), 191, 139, 77, 8},
    };
    // Must come before controls is moved into the attribute editor below.
    const std::vector<TemplateControl> details = AttributeEditor::DetailTemplate(this, controls);
    placed.insert(placed.end(), details.begin(), details.end());
    // The table's own description, in the row of the name boxes under the attribute details.
    tableDescription_ = new TableDescriptionBox(this, [this] { return currentDimension; });
    const std::vector<TemplateControl> described = tableDescription_->Template();
    placed.insert(placed.end(), described.begin(), described.end());
    ApplyTemplate(372, 196, placed);

    connect(closeButton_, &QPushButton::clicked, this, [this] { Close(); });
    connect(newDimensionButton_, &QPushButton::clicked, this, [this] { NewDimension(); });
    connect(deleteDimensionButton_, &QPushButton::clicked, this, [this] { DeleteDimension(); });
    connect(setPrimaryKeyButton_, &QPushButton::clicked, this, [this] { SetPrimaryKey(); });
    connect(dimensionList_, &QListWidget::itemSelectionChanged, this,
            [this] { SelectDimension(); });
    // textEdited comes with the user's typing but not with setText, so RefreshDimensionControls
    // can fill the box without causing a rename.
    connect(dimensionNameBox_, &QLineEdit::textEdited, this,
            [this](const QString& text) { RenameDimension(text); });
    // The editor asks for the table through the callback, so it follows currentDimension as it
    // changes. It must exist before the first SelectDimension or RefreshDimensionControls, which
    // both use it.
    attributes_ = std::make_unique<AttributeEditor>(
        *this, currentAttribute, [this] { return currentDimension; }, std::move(controls));
    attributes_->label = [this](const Attribute* attribute) { return AttributeText(attribute); };
    // A deleted key leaves the dimension without one.
    attributes_->beforeRemove = [this](Attribute* attribute) {
        if (currentDimension->primaryKey == attribute) {
            EditOf(*currentDimension, [&] { currentDimension->primaryKey = nullptr; });
        }
    };

    // Taken before the user can change anything, because later checks compare against this record
    // to tell old clashes from new ones.
    NoteOpeningClashes();
    FillDimensionList();
    const int row = initialDimension == nullptr
                        ? -1
                        : entries::FindById(*dimensionList_, document, initialDimension->id);
    if (row >= 0) {
        // Select does not reach the selection handler, so SelectDimension is called directly to
        // load the controls.
        entries::Select(*dimensionList_, row);
        SelectDimension();
    } else {
        // Also for a dimension that is not listed: nothing is current.
        RefreshDimensionControls();
    }
    // Comes last because SelectDimension moves the focus to the name box.
    closeButton_->setFocus();
}

// Looks the dimension up by the entry's handle, not by the pointer the entry carries, so an entry
// whose item has left the document does not lead to a stale pointer. Without a selection the row
// is -1 and the handle 0.
DimensionTable* DimensionTablesDialog::DimensionAt(int row) const {
    return document.ResolveAs<DimensionTable>(entries::HandleAt(*dimensionList_, row),
                                              kDimensionCode);
}

QString DimensionTablesDialog::AttributeText(const Attribute* attribute) const {
    QString text = FromLocal(attribute->name);
    // The mark exists only in the list text; the stored name stays without it. The result
    // therefore depends on primaryKey at the time of the call, and an entry must be inserted again
    // when the key changes.
    if (currentDimension != nullptr && currentDimension->primaryKey == attribute) {
        text += FromLocal(PrimaryKeyMark());
    }
    return text;
}

namespace {

// Whether another dimension's primary key has the dimension's key name.
bool KeyClashes(const VorlanDoc& document, const DimensionTable& dimension) {
    // A dimension without a key cannot clash, and keyless dimensions are passed over in the loop
    // as well.
    if (dimension.primaryKey == nullptr) {
        return false;
    }
    for (DiagramItem* item : document.GetDimensions()) {
        const auto* other = static_cast<const DimensionTable*>(item);
        if (other->id != dimension.id && other->primaryKey != nullptr &&
            other->primaryKey->name == dimension.primaryKey->name) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Counts each key name in one pass and records the dimensions with shared names in a second, since
// the first holder of a name cannot know that another follows. With keys "id", "id" and "code" the
// counts are 2 and 1, so the first two dimensions are recorded under "id".
void DimensionTablesDialog::NoteOpeningClashes() {
    // Keys by name, so that the dialog opens in one pass however many dimensions there are.
    std::unordered_map<std::string, int> keys;
    const ItemList dimensions = document.GetDimensions();
    for (DiagramItem* item : dimensions) {
        const auto* dimension = static_cast<const DimensionTable*>(item);
        if (dimension->primaryKey != nullptr) {
            ++keys[dimension->primaryKey->name];
        }
    }
    for (DiagramItem* item : dimensions) {
        const auto* dimension = static_cast<const DimensionTable*>(item);
        if (dimension->primaryKey != nullptr && keys[dimension->primaryKey->name] > 1) {
            clashedAtOpening_[dimension->Handle()] = dimension->primaryKey->name;
        }
    }
}

// A clash is excused only while the dimension still has the key name recorded at opening. If it
// opened sharing "id" and its key is now "code", which another dimension also uses, the names
// differ and the clash blocks. Dimensions added since opening have no record, so their clashes
// block too.
bool DimensionTablesDialog::CheckPrimaryKeyUnique() {
    if (currentDimension == nullptr || !KeyClashes(document, *currentDimension)) {
        return false;
    }
    const auto found = clashedAtOpening_.find(currentDimension->Handle());
    if (found != clashedAtOpening_.end() && found->second == currentDimension->primaryKey->name) {
        // The document had this clash before the dialog: the user may leave it as it is.
        if (!toldOfOpeningClashes_) {
            // The flag belongs to the whole dialog, not to one dimension, so further old clashes
            // pass without a message.
            toldOfOpeningClashes_ = true;
            ShowMessage(ToLocal(QObject::tr(PrimaryKeyClashFoundMessage)), MessageIcon::Warning,
                        this);
        }
        return false;
    }
    ShowMessage(ToLocal(QObject::tr(PrimaryKeyClashMessage)), MessageIcon::Warning, this);
    return true;
}

void DimensionTablesDialog::accept() {
    if (!CheckPrimaryKeyUnique()) {
        ToolDialog::accept();
    }
}

void DimensionTablesDialog::reject() {
    if (!CheckPrimaryKeyUnique()) {
        ToolDialog::reject();
    }
}

// Makes the check itself because done is not overridden in this class, and calling it directly
// would skip the checks in accept and reject.
void DimensionTablesDialog::Close() {
    if (!CheckPrimaryKeyUnique()) {
        done(0);
    }
}

void DimensionTablesDialog::FillDimensionList() {
    std::vector<entries::Entry> items;
    for (DiagramItem* item : document.GetDimensions()) {
        items.emplace_back(FromLocal(static_cast<DimensionTable*>(item)->name), item);
    }
    entries::Fill(*dimensionList_, std::move(items));
}

// Also serves the state with no current dimension: the name box is emptied and disabled along with
// the delete button. The description box and attribute editor then update themselves from
// currentDimension.
void DimensionTablesDialog::RefreshDimensionControls() {
    const bool current = currentDimension != nullptr;
    dimensionNameBox_->setEnabled(current);
    deleteDimensionButton_->setEnabled(current);
    if (current) {
        dimensionNameBox_->setText(FromLocal(currentDimension->name));
    } else {
        dimensionNameBox_->clear();
    }
    tableDescription_->Refresh();
    attributes_->RefreshForTable();
}

// Until the check passes, currentDimension is still the dimension being left, so that is the one
// tested. A true result implies that it is not null, which the refusal below relies on.
void DimensionTablesDialog::SelectDimension() {
    if (CheckPrimaryKeyUnique()) {
        // Undo the user's choice: the clash must be resolved first. The list is still making
        // the choice (a key press selects its entry twice), so it is taken back for the rest
        // of that event, or the message would come again.
        entries::TakeBack(*dimensionList_,
                          entries::FindById(*dimensionList_, document, currentDimension->id));
        return;
    }
    // The attribute and the list entries belong to the dimension being left, so both are cleared
    // before currentDimension changes.
    currentAttribute = nullptr;
    entries::Fill(*attributeList_, {});
    currentDimension = DimensionAt(entries::Selected(*dimensionList_));
    RefreshDimensionControls();
    attributes_->Fill();
    dimensionNameBox_->setFocus();
    // With the whole name selected, typing replaces it at once.
    dimensionNameBox_->selectAll();
}

void DimensionTablesDialog::NewDimension() {
    if (CheckPrimaryKeyUnique()) {
        return;
    }
    currentAttribute = nullptr;
    auto dimension = std::make_unique<DimensionTable>();
    // Lookups by FindById, the clash test and deletion go by identity, so a new dimension needs
    // one that no other item uses.
    dimension->id = document.UnusedIdentity(dimension->id);
    dimension->PlaceInView(view);
    // The document takes ownership here; from now on the dimension is reached through the returned
    // pointer.
    currentDimension = document.EditAdd(std::move(dimension), "New");
    const int row =
        entries::Add(*dimensionList_, FromLocal(currentDimension->name), currentDimension);
    RefreshDimensionControls();
    // Selecting raises no signal, so SelectDimension does not run again for a dimension that is
    // already current.
    entries::Select(*dimensionList_, row);
    dimensionNameBox_->setFocus();
    dimensionNameBox_->selectAll();
}

// The entry is found and removed while currentDimension still points to the dimension, and its
// identity is read before the pointer is cleared.
void DimensionTablesDialog::DeleteDimension() {
    if (currentDimension == nullptr || !ConfirmDeleteTable(this)) {
        return;
    }
    int row = entries::Find(*dimensionList_, currentDimension);
    entries::Remove(*dimensionList_, row);
    document.EditDeleteById(currentDimension->id);
    // With nothing current, the check in SelectDimension passes, so a clash of the deleted
    // dimension cannot hold the user back.
    currentDimension = nullptr;
    // Tables that shared the identity (only odd files have such) went too.
    entries::PruneGone(*dimensionList_, document);
    // Keeps the selection at the same place, or on the new last entry. Deleting row 2 of three
    // leaves two entries, so row becomes 1; deleting the only entry gives -1, which selects
    // nothing.
    row = std::min(row, entries::Count(*dimensionList_) - 1);
    entries::Select(*dimensionList_, row);
    SelectDimension();
}

void DimensionTablesDialog::SetPrimaryKey() {
    if (currentDimension == nullptr || currentAttribute == nullptr) {
        return;
    }
    // The old key's entry is inserted again without the mark. The plain name is used because
    // primaryKey still points to the old key here and AttributeText would add the mark. If the old
    // key is also the current attribute, the Reinsert below puts the mark back.
    if (Attribute* old = currentDimension->primaryKey) {
        const int row = entries::Find(*attributeList_, old);
        if (row >= 0) {
            entries::Remove(*attributeList_, row);
            entries::Add(*attributeList_, FromLocal(old->name), old);
        }
    }
    // Must precede the Reinsert, whose text gets the mark only once primaryKey is the current
    // attribute. A clash is not tested here but on leaving the dimension.
    EditOf(*currentDimension, [&] { currentDimension->primaryKey = currentAttribute; });
    entries::Reinsert(*attributeList_, currentAttribute, AttributeText(currentAttribute));
}

void DimensionTablesDialog::RenameDimension(const QString& text) {
    if (currentDimension == nullptr) {
        return;
    }
    EditOf(*currentDimension, [&] { currentDimension->name = ToLocal(text); });
    // A new name can change the sorted place, so the entry is taken out and added again. That
    // selects it without a signal, so the name box keeps its cursor while the user types.
    entries::Reinsert(*dimensionList_, currentDimension, text);
}

}  // namespace vorlan
