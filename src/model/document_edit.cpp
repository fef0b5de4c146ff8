// The document's editing interface: every change becomes a step of its history.
#include <algorithm>

#include "model/document_changes.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

// Turns edits into undoable steps. An edit runs between BeginEdit and EndEdit, which may nest: the
// outermost pair owns the open step, Record adds changes to it, and EndEdit lays out the document,
// pushes the step if it holds changes and tells the listeners what `pending_` gathered. Undo and
// Redo replay a step's changes, then lay out without recording and restore the step's selection.
// The Edit methods share a pattern: resolve a handle, give up if it names nothing suitable, change
// the item, and record the state before and after.
std::vector<ItemHandle> VorlanDoc::SelectedHandles() const {
    std::vector<ItemHandle> out;
    for (const auto& item : items_) {
        if (item->selected) {
            out.push_back(item->handle_);
        }
    }
    return out;
}

// Handles that no longer resolve are skipped. Only the pending flag is set here; the listeners
// hear of it from whoever notifies next.
void VorlanDoc::SetSelection(const std::vector<ItemHandle>& handles) {
    for (const auto& item : items_) {
        item->selected = false;
    }
    for (ItemHandle handle : handles) {
        if (DiagramItem* item = Resolve(handle)) {
            item->selected = true;
        }
    }
    pending_.selection = true;
}

int VorlanDoc::AddListener(std::function<void(const DocumentChange&)> listener) {
    const int token = nextListener_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void VorlanDoc::RemoveListener(int token) {
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void VorlanDoc::Notify(const DocumentChange& change) {
    if (!(change.items || change.content || change.selection || change.history)) {
        return;
    }
    // A listener may add or remove listeners (a view closing in answer).
    const auto listeners = listeners_;
    // Going over the copy, a listener added during the round misses this change, and one removed
    // during it is still called if its turn had not come.
    for (const auto& [token, listener] : listeners) {
        if (listener) {
            listener(change);
        }
    }
}

void VorlanDoc::BeginEdit(const std::string& stepName, MergeKind merge,
                          std::vector<ItemHandle> mergeItems) {
    // A nested edit only deepens the count: its name, merge kind and merge items are ignored, and
    // its changes join the step already open.
    if (editDepth_++ > 0) {
        return;
    }
    open_ = std::make_unique<Step>();
    open_->name = stepName;
    open_->merge = merge;
    open_->mergeItems = std::move(mergeItems);
    // Taken before any change of the edit, because Undo returns to this selection.
    open_->selectionBefore = SelectedHandles();
}

void VorlanDoc::Record(std::unique_ptr<Change> change) {
    if (!open_) {
        return;
    }
    // The last change may absorb the new one, which is then discarded; that is how the many moves
    // of one drag can end up as a single GeometryChange.
    if (open_->changes.empty() || !open_->changes.back()->MergeWith(*change)) {
        open_->changes.push_back(std::move(change));
    }
    // Any recorded change asks for a full layout by default. RecordMove and LayoutIntoStep put the
    // flag right afterwards, where less is enough.
    layoutAll_ = true;
    pending_.content = true;
}

void VorlanDoc::EndEdit() {
    if (editDepth_ == 0) {
        return;
    }
    // Layout follows changes: an edit that changed nothing leaves the document as it is.
    // The outermost end lays out everything, as after any edit; the ends of a drag's moves
    // inside it only what each move touched, which is all a move can change.
    if (open_ && !open_->changes.empty()) {
        // Runs while the step is still open, so that the relationship ends it moves are recorded
        // with the edit that caused it. For a move inside a drag the depth is 2 here and
        // `layoutAll_` decides; at the drag's own end the depth is 1 and everything is laid out.
        LayoutIntoStep(editDepth_ == 1 || layoutAll_);
    }
    // The flag goes up with the first change, even inside a nested edit, instead of waiting for
    // the step to be pushed.
    if (open_ && !open_->changes.empty() && !modified_) {
        modified_ = true;
        if (onModifiedChanged) {
            onModifiedChanged(true);
        }
    }
    if (--editDepth_ == 0) {
        // With `open_` emptied, Record drops whatever comes until the next BeginEdit.
        std::unique_ptr<Step> step = std::move(open_);
        // A step without changes is thrown away, so an edit that did nothing leaves no entry to
        // undo.
        if (!step->changes.empty()) {
            step->selectionAfter = SelectedHandles();
            history_.Push(std::move(*step));
            pending_.history = true;
            ApplyModifiedFromHistory();
        }
    }
    // Taken and cleared before the call, so that an edit made by a listener starts with flags of
    // its own. Nested ends get here too, which lets views follow a drag while it runs.
    const DocumentChange change = pending_;
    pending_ = DocumentChange{};
    Notify(change);
}

void VorlanDoc::ApplyModifiedFromHistory() {
    // The history has the last word on the flag: undoing back to its clean point clears it, and
    // the callback hears only of real transitions.
    const bool modified = !history_.AtClean();
    if (modified_ != modified) {
        modified_ = modified;
        if (onModifiedChanged) {
            onModifiedChanged(modified);
        }
    }
}

void VorlanDoc::Undo() {
    if (!CanUndo()) {
        return;
    }
    applyingHistory_ = true;
    Step& step = history_.UndoStep();
    // Last change first, since a later change may build on an earlier one.
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) {
        (*it)->Undo(*this);
    }
    LayoutAfterHistory();
    // Must follow the changes: an item that the undo has just brought back can be selected only
    // once its handle resolves again.
    SetSelection(step.selectionBefore);
    // The position moves only now, after the last use of `step`.
    history_.MovedBack();
    applyingHistory_ = false;
    ApplyModifiedFromHistory();
    Notify(DocumentChange{true, true, true, true});
    // The notification above named every kind of change, so whatever gathered in the meantime is
    // already covered.
    pending_ = DocumentChange{};
}

void VorlanDoc::Redo() {
    if (!CanRedo()) {
        return;
    }
    applyingHistory_ = true;
    Step& step = history_.RedoStep();
    // In the order they were recorded, the reverse of Undo.
    for (const auto& change : step.changes) {
        change->Redo(*this);
    }
    LayoutAfterHistory();
    SetSelection(step.selectionAfter);
    history_.MovedForward();
    applyingHistory_ = false;
    ApplyModifiedFromHistory();
    Notify(DocumentChange{true, true, true, true});
    pending_ = DocumentChange{};
}

// --- layout ---

namespace {

// Lays out the items, widening tables for their column types when `types`; `resized` hears of
// every table whose size it changed, `fitted` of every relationship whose ends it moved.
template <typename Items, typename Resized, typename Fitted>
void RunLayout(const Items& items, const TextMetrics& metrics, bool types, Resized resized,
               Fitted fitted) {
    const int32_t pitch = metrics.RowPitch();
    for (const auto& entry : items) {
        // `&*entry` gives a plain pointer for both kinds of list passed in: the document's owning
        // pointers and the raw pointers of a move's scope.
        DiagramItem* item = &*entry;
        if (item->IsTable()) {
            auto& table = static_cast<Table&>(*item);
            const RowBox box = LayoutTable(table, DrawnRowCount(table), pitch);
            // Subtracted in 64 bits, because a far negative `y` can push the difference past
            // int32: 2000000000 - (-2000000000) is 4000000000.
            const int32_t height = ClampToInt32(int64_t{box.bodyBottom} - table.y);
            const int32_t width = types ? TypedTableWidth(table, metrics) : TableWidth;
            // Written and reported only on a difference, so a layout that changes nothing reports
            // nothing.
            if (table.headerHeight != box.header || table.height != height ||
                table.width != width) {
                table.headerHeight = box.header;
                table.height = height;
                table.width = width;
                resized(table);
            }
        }
    }
    // A second pass, because the ends are fitted to table sizes that the first pass may just have
    // changed.
    for (const auto& entry : items) {
        DiagramItem* item = &*entry;
        if (item->TypeCode() == kRelationshipCode) {
            auto& rel = static_cast<Relationship&>(*item);
            // Kept for the callback: LayoutIntoStep needs the old geometry to make the move of the
            // ends undoable.
            const ItemGeometry before = GeometryOf(rel);
            rel.FollowTableWidths();
            rel.FitEndsToTables();
            if (!(GeometryOf(rel) == before)) {
                fitted(rel, before);
            }
        }
    }
}

}  // namespace

void VorlanDoc::Relayout() {
    // Direct changes may have moved anything: the spatial index is taken afresh, and what
    // the layout then tells it is already covered.
    TouchAllBounds();
    LayoutAfterHistory();
}

// Records nothing: the step being replayed must not grow. Without metrics there is no layout at
// all.
void VorlanDoc::LayoutAfterHistory() {
    // The changes told the index of what they touched; the layout tells it of the rest.
    if (metrics_ != nullptr) {
        RunLayout(
            items_, *metrics_, showColumnTypes_, [this](Table& table) { TouchBounds(&table); },
            [this](Relationship& rel, const ItemGeometry&) { TouchBounds(&rel); });
    }
}

void VorlanDoc::SetShowColumnTypes(bool show) {
    if (show == showColumnTypes_) {
        return;
    }
    // Set before the layout, which reads it to choose between typed widths and the standard
    // TableWidth.
    showColumnTypes_ = show;
    Relayout();
    // Not an edit: the views repaint and re-measure, the history and the flag stay.
    Notify(DocumentChange{false, true, false, false});
}

void VorlanDoc::LayoutIntoStep(bool all) {
    // The scope and the flag are used up even when there are no metrics, so that no item pointers
    // linger into a later edit.
    std::vector<DiagramItem*> scope = std::move(layoutScope_);
    layoutScope_.clear();
    layoutAll_ = false;
    if (metrics_ == nullptr) {
        return;
    }
    std::vector<GeometryChange::Entry> fitted;
    // Table sizes go to the spatial index but not into the step: they follow from the content, and
    // the layout after an undo or redo works them out again. Relationship ends are recorded.
    auto resized = [&](Table& table) { TouchBounds(&table); };
    auto fit = [&](Relationship& rel, const ItemGeometry& before) {
        TouchBounds(&rel);
        fitted.push_back({rel.handle_, before, GeometryOf(rel)});
    };
    if (all) {
        RunLayout(items_, *metrics_, showColumnTypes_, resized, fit);
    } else {
        RunLayout(scope, *metrics_, showColumnTypes_, resized, fit);
    }
    if (!fitted.empty()) {
        Record(std::make_unique<GeometryChange>(std::move(fitted)));
        // The layout's own record asks for no further layout.
        layoutAll_ = false;
    }
}

// --- recording helpers ---

ItemContent VorlanDoc::CaptureContent(const DiagramItem& item) const {
    // Take this before changing an item and hand it to RecordContent afterwards.
    return ContentOf(item);
}

void VorlanDoc::RecordContent(ItemHandle handle, const ItemContent& before) {
    DiagramItem* item = Resolve(handle);
    if (item == nullptr) {
        return;
    }
    ItemContent after = ContentOf(*item);
    // Setting a value to what it already was records nothing, and so makes no step by itself.
    if (after == before) {
        return;
    }
    TouchBounds(handle);
    Record(std::make_unique<ContentChange>(handle, before, std::move(after)));
}

void VorlanDoc::RecordAddedSince(size_t mark) {
    std::vector<ItemHandle> added;
    // `mark` is the number of slots before the additions, and a handle is its slot plus one: with
    // mark 3 and five slots, handles 4 and 5 are new. An empty slot has no item in the document
    // and is passed over.
    for (size_t i = mark; i < slots_.size(); ++i) {
        if (slots_[i] != nullptr) {
            added.push_back(ItemHandle(i + 1));
        }
    }
    if (!added.empty()) {
        Record(std::make_unique<StructureChange>(std::move(added), true));
        pending_.items = true;
    }
}

int32_t VorlanDoc::RecordMove(int32_t dx, int32_t dy, bool nudge) {
    std::vector<DiagramItem*> touched;
    // The walk that finds the selection is the only one a move makes over the whole list.
    std::vector<DiagramItem*> selected;
    for (const auto& item : items_) {
        if (!item->selected) {
            continue;
        }
        selected.push_back(item.get());
        touched.push_back(item.get());
        if (item->IsTable()) {
            const auto& table = static_cast<const Table&>(*item);
            // Attached relationships are watched too, since moving a table can move their ends.
            touched.insert(touched.end(), table.incoming.begin(), table.incoming.end());
            touched.insert(touched.end(), table.outgoing.begin(), table.outgoing.end());
        }
    }
    // A relationship between two selected tables was collected twice, and a third time if it is
    // selected itself. Sorting brings the copies together for `unique`; handles, unlike addresses,
    // also give an order that is the same on every run.
    std::sort(touched.begin(), touched.end(),
              [](const DiagramItem* a, const DiagramItem* b) { return a->handle_ < b->handle_; });
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    std::vector<ItemGeometry> before;
    before.reserve(touched.size());
    for (const DiagramItem* item : touched) {
        before.push_back(GeometryOf(*item));
    }
    std::vector<ItemHandle> selection;
    // Only a nudge names the items it moved, as the merge items of its step; other moves pass an
    // empty list.
    if (nudge) {
        selection = SelectedHandles();
    }
    BeginEdit("Move", nudge ? MergeKind::Nudge : MergeKind::None, std::move(selection));
    const int32_t count = MoveItems(selected, dx, dy);
    std::vector<GeometryChange::Entry> entries;
    for (size_t i = 0; i < touched.size(); ++i) {
        const ItemGeometry after = GeometryOf(*touched[i]);
        // `before[i]` belongs to `touched[i]`, so neither list may be reordered after the
        // snapshot. What stayed in place is left out.
        if (!(after == before[i])) {
            entries.push_back({touched[i]->handle_, before[i], after});
        }
    }
    if (!entries.empty()) {
        // A move changes nothing the layout reads but the places of what it moved.
        const bool pendingAll = layoutAll_;
        Record(std::make_unique<GeometryChange>(std::move(entries)));
        // Undoes only what Record just set. If an earlier change in the same edit had already
        // asked for a full layout, that request stands.
        layoutAll_ = pendingAll;
        layoutScope_.insert(layoutScope_.end(), touched.begin(), touched.end());
    }
    // Reached even when nothing moved, to balance the BeginEdit above.
    EndEdit();
    return count;
}

int32_t VorlanDoc::EditMoveSelection(int32_t dx, int32_t dy) {
    return RecordMove(dx, dy, false);
}

// Differs from EditMoveSelection in the merge kind and in the merge items its step carries.
int32_t VorlanDoc::EditNudgeSelection(int32_t dx, int32_t dy) {
    return RecordMove(dx, dy, true);
}

namespace {

// One item's geometry change as a step of its own, or part of the open one.
template <typename Change>
void EditGeometry(VorlanDoc& doc, DiagramItem* item, const char* name, Change change) {
    // The callers' lambdas use the same pointer, so this check must come before `change` runs.
    if (item == nullptr) {
        return;
    }
    const ItemGeometry before = GeometryOf(*item);
    doc.BeginEdit(name);
    change();
    // The spatial index is told whether or not the comparison below finds a difference.
    doc.TouchBounds(item->Handle());
    const ItemGeometry after = GeometryOf(*item);
    if (!(after == before)) {
        doc.Record(std::make_unique<GeometryChange>(
            std::vector<GeometryChange::Entry>{{item->Handle(), before, after}}));
    }
    doc.EndEdit();
}

}  // namespace

void VorlanDoc::EditDragPart(ItemHandle handle, RelationshipPart part, Point point) {
    auto* rel = ResolveAs<Relationship>(handle, kRelationshipCode);
    EditGeometry(*this, rel, "Reshape", [&] { rel->DragPart(part, point); });
}

void VorlanDoc::EditResizeLabel(ItemHandle handle, int32_t dx, int32_t dy) {
    auto* label = ResolveAs<TextLabel>(handle, kLabelCode);
    EditGeometry(*this, label, "Resize", [&] { label->ResizeBy(dx, dy); });
}

// Sets the flag alone: no edit is opened and `pending_` stays as it is. Steps take in the
// selection when they begin and end.
void VorlanDoc::EditSelect(ItemHandle handle, bool selected) {
    if (DiagramItem* item = Resolve(handle)) {
        item->selected = selected;
    }
}

bool VorlanDoc::UpdateHover(ItemHandle handle, Point point) {
    auto* label = ResolveAs<TextLabel>(handle, kLabelCode);
    if (label == nullptr) {
        return false;
    }
    const bool changed = label->UpdateHover(point);
    // Kept while the label may show a hover state, so that a later hover far away can still
    // clear it without asking every label.
    const bool shows = label->hot || label->grip != LabelGrip::None;
    const auto it = std::find(hoverLabels_.begin(), hoverLabels_.end(), handle);
    // Each handle is listed at most once: it is added when the label begins to show a hover state
    // and erased when it stops.
    if (shows && it == hoverLabels_.end()) {
        hoverLabels_.push_back(handle);
    } else if (!shows && it != hoverLabels_.end()) {
        hoverLabels_.erase(it);
    }
    return changed;
}

void VorlanDoc::EditDeleteSelection(const std::string& stepName) {
    DeleteItems(stepName, [](const DiagramItem& item) { return item.selected; });
}

// Several items may share an identity; all that match go in one step.
void VorlanDoc::EditDeleteById(int32_t id) {
    DeleteItems("Delete", [id](const DiagramItem& item) { return item.id == id; });
}

template <typename Match>
void VorlanDoc::DeleteItems(const std::string& stepName, Match match) {
    // Collected first, because Detach rebuilds the list that this loop walks.
    std::vector<DiagramItem*> items;
    for (const auto& item : items_) {
        if (match(*item)) {
            items.push_back(item.get());
        }
    }
    if (items.empty()) {
        return;
    }
    std::vector<ItemHandle> handles;
    handles.reserve(items.size());
    for (const DiagramItem* item : items) {
        handles.push_back(item->handle_);
    }
    BeginEdit(stepName);
    DetachedItems out = Detach(items);
    // The change becomes the owner of the removed items. `handles` names only the matched ones;
    // relationships that left along with their tables are found in `out`.
    Record(std::make_unique<StructureChange>(std::move(handles), false, std::move(out)));
    pending_.items = true;
    EndEdit();
}

// Goes by the handle, so other items with the same identity stay.
void VorlanDoc::EditDeleteItem(ItemHandle handle) {
    DiagramItem* item = Resolve(handle);
    if (item == nullptr) {
        return;
    }
    BeginEdit("Delete");
    DetachedItems out = Detach({item});
    Record(
        std::make_unique<StructureChange>(std::vector<ItemHandle>{handle}, false, std::move(out)));
    pending_.items = true;
    EndEdit();
}

namespace {

template <typename Restack>
void RecordRestack(VorlanDoc& doc, ItemHandle handle, const char* name, Restack restack) {
    DiagramItem* item = doc.Resolve(handle);
    if (item == nullptr) {
        return;
    }
    // The list operations act on the first item of the identity, as they always did.
    DiagramItem* target = doc.FindItemById(item->id);
    if (target == nullptr) {
        return;
    }
    // Both positions are those of `target`, which differs from `item` when an earlier item has the
    // same identity.
    const int64_t from = doc.IndexOf(target);
    doc.BeginEdit(name);
    restack(item);
    const int64_t to = doc.IndexOf(target);
    // An item already at that end of the list keeps its position and records nothing. The sign
    // checks also protect the conversion to size_t.
    if (from >= 0 && to >= 0 && from != to) {
        doc.Record(std::make_unique<OrderChange>(target->Handle(), size_t(from), size_t(to)));
    }
    doc.EndEdit();
}

}  // namespace

void VorlanDoc::EditBringToFront(ItemHandle handle) {
    RecordRestack(*this, handle, "Bring to Front",
                  [this](DiagramItem* item) { BringToFront(item); });
}

void VorlanDoc::EditSendToBack(ItemHandle handle) {
    RecordRestack(*this, handle, "Send to Back", [this](DiagramItem* item) { SendToBack(item); });
}

DiagramItem* VorlanDoc::EditAddItem(std::unique_ptr<DiagramItem> item,
                                    const std::string& stepName) {
    // Read before the lambda moves `item` away. The caller gets a plain pointer, not ownership.
    DiagramItem* raw = item.get();
    EditAddItems(stepName, [&] { AddItem(std::move(item)); });
    return raw;
}

Table* VorlanDoc::EditConvertTable(ItemHandle handle) {
    DiagramItem* item = Resolve(handle);
    if (item == nullptr || !item->IsTable()) {
        return nullptr;
    }
    const auto& old = static_cast<const Table&>(*item);
    std::unique_ptr<Table> made;
    {
        // The change of kind is no new item: it takes no identity and no default name.
        const CountersKept kept;
        if (old.TypeCode() == kFactCode) {
            made = std::make_unique<DimensionTable>(FromRecord{});
        } else {
            made = std::make_unique<FactTable>(FromRecord{});
        }
    }
    // Width, height and header height are not copied: where metrics are set, the layout at the end
    // of the edit gives them to the new table.
    made->id = old.id;
    made->x = old.x;
    made->y = old.y;
    made->name = old.name;
    made->description = old.description;
    made->selected = old.selected;
    for (const auto& attribute : old.attributes) {
        // Each attribute is copied into a new object, so the old table keeps its own set intact
        // for the undo.
        made->attributes.push_back(std::make_unique<Attribute>(*attribute));
    }
    Table* result = made.get();
    BeginEdit(old.TypeCode() == kFactCode ? "Convert to Dimension Table" : "Convert to Fact Table");
    std::unique_ptr<DiagramItem> out = SwapTable(item, std::move(made));
    // The swap hands back the old table, and the change keeps it alive. The handle is read after
    // the swap, when the replacement is in the document.
    Record(std::make_unique<SwapChange>(result->Handle(), std::move(out)));
    pending_.items = true;
    EndEdit();
    return result;
}

void VorlanDoc::EditRenameTable(ItemHandle handle, const std::string& name) {
    EditItem(handle, "Rename", [&](DiagramItem& item) {
        if (item.IsTable()) {
            static_cast<Table&>(item).name = name;
        }
    });
}

void VorlanDoc::EditAddAttribute(ItemHandle handle, const std::string& name) {
    EditItem(handle, "New Attribute", [&](DiagramItem& item) {
        if (item.IsTable()) {
            static_cast<Table&>(item).AddAttributeNamed(name);
        }
    });
}

void VorlanDoc::EditRemoveAttribute(ItemHandle handle, size_t index) {
    EditItem(handle, "Delete Attribute", [&](DiagramItem& item) {
        auto& table = static_cast<Table&>(item);
        // An index past the end, or an item that is no table, leaves the content as it was.
        if (item.IsTable() && index < table.attributes.size()) {
            table.RemoveAttribute(table.attributes[index].get());
        }
    });
}

void VorlanDoc::EditRenameAttribute(ItemHandle handle, size_t index, const std::string& name) {
    EditItem(handle, "Rename Attribute", [&](DiagramItem& item) {
        auto& table = static_cast<Table&>(item);
        if (item.IsTable() && index < table.attributes.size()) {
            table.attributes[index]->name = name;
        }
    });
}

void VorlanDoc::EditSetPrimaryKey(ItemHandle handle, std::optional<size_t> index) {
    EditItem(handle, "Primary Key", [&](DiagramItem& item) {
        if (item.TypeCode() != kDimensionCode) {
            return;
        }
        auto& table = static_cast<DimensionTable&>(item);
        // No index clears the key, while an index out of range keeps the present one. The key is a
        // plain pointer to one of the table's own attributes.
        if (!index) {
            table.primaryKey = nullptr;
        } else if (*index < table.attributes.size()) {
            table.primaryKey = table.attributes[*index].get();
        }
    });
}

void VorlanDoc::EditSetRelationshipKind(ItemHandle handle, int32_t kind) {
    EditItem(handle, "Relationship Kind", [&](DiagramItem& item) {
        if (item.TypeCode() == kRelationshipCode) {
            static_cast<Relationship&>(item).kind = kind;
        }
    });
}

void VorlanDoc::EditSetLabelText(ItemHandle handle, const std::string& text) {
    EditItem(handle, "Label Text", [&](DiagramItem& item) {
        // The kind is checked before the cast, so a handle to another kind of item changes
        // nothing.
        if (item.TypeCode() == kLabelCode) {
            static_cast<TextLabel&>(item).text = text;
        }
    });
}

}  // namespace vorlan
