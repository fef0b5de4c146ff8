#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/diagram_item.h"
#include "model/flat_id_map.h"
#include "model/history.h"
#include "model/item_state.h"
#include "model/layout.h"
#include "model/spatial_index.h"

namespace vorlan {

class Table;
class Relationship;
class TextLabel;
enum class RelationshipPart : int32_t;

using ItemList = std::vector<DiagramItem*>;

// What an edit, an Undo or a Redo changed, for the views and frames that listen.
struct DocumentChange {
    bool items = false;      // items added, removed or reordered
    bool content = false;    // positions, texts, attributes, links
    bool selection = false;  // which items are selected
    bool history = false;    // what Undo and Redo would do
};

// Items taken out of the document, kept whole with their places in the list and in the
// relationship lists of their tables, so that putting them back restores the document exactly.
struct DetachedItems {
    struct Entry {
        std::unique_ptr<DiagramItem> item;
        size_t index = 0;
    };
    struct Link {
        Table* table = nullptr;
        bool outgoing = false;
        size_t index = 0;
        Relationship* rel = nullptr;
    };
    struct Ends {
        Relationship* rel = nullptr;
        Table* from = nullptr;
        Table* to = nullptr;
    };
    std::vector<Entry> entries;  // by index, ascending
    std::vector<Link> links;     // by table, list and index, ascending
    std::vector<Ends> ends;
    size_t Bytes() const;
};

// One diagram: owns every item in one ordered list whose index 0 is the front.
class VorlanDoc {
  public:
    VorlanDoc();
    ~VorlanDoc();
    VorlanDoc(const VorlanDoc&) = delete;
    VorlanDoc& operator=(const VorlanDoc&) = delete;

    // Relationships go to the front, every other kind to the back.
    void AddItem(std::unique_ptr<DiagramItem> item);
    template <typename T>
    T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        AddItem(std::move(item));
        return raw;
    }

    // Snapshots in list order.
    ItemList GetItems() const;
    ItemList GetTables() const;
    ItemList GetFacts() const;
    ItemList GetDimensions() const;
    ItemList GetLabels() const;
    ItemList GetRelationships() const;

    size_t ItemCount() const { return items_.size(); }
    DiagramItem* ItemAt(size_t index) const { return items_[index].get(); }
    // Index of the item in the list, or -1.
    int64_t IndexOf(const DiagramItem* item) const;

    DiagramItem* FindItemById(int32_t id) const;
    // `id` when no item of the document has it, else the next identity from the counter
    // that none has. Fresh identities wrap at the end of the 32-bit range, where a file may
    // already use them; a new item sharing one would be saved as the other to its links.
    int32_t UnusedIdentity(int32_t id) const;
    Table* FindTableById(int32_t id) const;
    Relationship* FindRelationship(int32_t fromId, int32_t toId) const;

    int32_t MoveSelected(int32_t dx, int32_t dy);
    // Moves these items (the selection, in list order) as MoveSelected does.
    int32_t MoveItems(const ItemList& items, int32_t dx, int32_t dy);
    void SelectAll(bool flag);
    void SelectInRect(const Rect& rect);
    void BringToFront(const DiagramItem* item);
    void SendToBack(const DiagramItem* item);
    void DeleteItemById(int32_t id);
    void DeleteSelected();

    // Writes or reads the whole document.
    void Serialize(Archive& archive);
    // Whether the last load found the attributes' details block damaged and dropped it.
    bool DroppedDetails() const { return droppedDetails_; }

    bool IsModified() const { return modified_; }
    // Set: the document differs from its file. Cleared (after a save or a load): the current
    // state becomes the one Undo and Redo measure the flag against.
    void SetModifiedFlag(bool modified = true);
    // Told whenever the modified flag changes, so that frames can show it.
    std::function<void(bool)> onModifiedChanged;

    // --- Handles ---
    // The live item a handle names, or none once the item has left the document.
    DiagramItem* Resolve(ItemHandle handle) const {
        return handle != 0 && handle <= slots_.size() ? slots_[handle - 1] : nullptr;
    }
    bool IsAlive(ItemHandle handle) const { return Resolve(handle) != nullptr; }
    template <typename T>
    T* ResolveAs(ItemHandle handle, int32_t code) const {
        DiagramItem* item = Resolve(handle);
        return item != nullptr && item->TypeCode() == code ? static_cast<T*>(item) : nullptr;
    }
    std::vector<ItemHandle> SelectedHandles() const;
    void SetSelection(const std::vector<ItemHandle>& handles);

    // --- The editing interface: every change of a shown document goes through these. Each
    // one becomes a step of the history (or part of the open one), lays the document out
    // again, keeps the modified flag and tells the listeners. ---
    int32_t EditMoveSelection(int32_t dx, int32_t dy);
    // As a move, but runs of nudges of the same selection fold into one step.
    int32_t EditNudgeSelection(int32_t dx, int32_t dy);
    void EditDragPart(ItemHandle relationship, RelationshipPart part, Point point);
    void EditResizeLabel(ItemHandle label, int32_t dx, int32_t dy);
    void EditDeleteSelection(const std::string& stepName = "Delete");
    void EditDeleteItem(ItemHandle handle);
    // Every item carrying the identity, as the dialogs have always deleted.
    void EditDeleteById(int32_t id);
    void EditSelect(ItemHandle handle, bool selected);
    // Where the pointer is over a label (its grip and hot frame): view state, never a step.
    bool UpdateHover(ItemHandle label, Point point);
    void EditBringToFront(ItemHandle handle);
    void EditSendToBack(ItemHandle handle);
    // Adds a new item (a relationship to the front, anything else to the back).
    DiagramItem* EditAddItem(std::unique_ptr<DiagramItem> item, const std::string& stepName);
    template <typename T>
    T* EditAdd(std::unique_ptr<T> item, const std::string& stepName) {
        T* raw = item.get();
        EditAddItem(std::move(item), stepName);
        return raw;
    }
    // Runs `add`, which only adds items (a paste, a connection), as one step.
    template <typename F>
    void EditAddItems(const std::string& stepName, F&& add) {
        const size_t mark = slots_.size();
        BeginEdit(stepName);
        add();
        RecordAddedSince(mark);
        EndEdit();
    }
    void EditRenameTable(ItemHandle table, const std::string& name);
    void EditAddAttribute(ItemHandle table, const std::string& name);
    void EditRemoveAttribute(ItemHandle table, size_t index);
    void EditRenameAttribute(ItemHandle table, size_t index, const std::string& name);
    // Index into the attributes, or none to clear the key.
    void EditSetPrimaryKey(ItemHandle dimension, std::optional<size_t> index);
    void EditSetRelationshipKind(ItemHandle relationship, int32_t kind);
    void EditSetLabelText(ItemHandle label, const std::string& text);
    // Any other change of one item's content, recorded by comparing before and after.
    template <typename F>
    void EditItem(ItemHandle handle, const std::string& stepName, F&& edit) {
        DiagramItem* item = Resolve(handle);
        if (item == nullptr) {
            return;
        }
        BeginEdit(stepName);
        const ItemContent before = CaptureContent(*item);
        edit(*item);
        RecordContent(handle, before);
        EndEdit();
    }

    // Everything done between these two is one step (a dialog visit, a drag from press to
    // release). They nest; the outermost name is the step's.
    void BeginEdit(const std::string& stepName, MergeKind merge = MergeKind::None,
                   std::vector<ItemHandle> mergeItems = {});
    void EndEdit();
    bool EditOpen() const { return editDepth_ > 0; }

    // --- Undo and Redo ---
    bool CanUndo() const { return !EditOpen() && history_.CanUndo(); }
    bool CanRedo() const { return !EditOpen() && history_.CanRedo(); }
    const std::string& UndoName() const { return history_.UndoName(); }
    const std::string& RedoName() const { return history_.RedoName(); }
    void Undo();
    void Redo();
    const History& GetHistory() const { return history_; }

    // --- Where items are: answered from a spatial index that every change keeps current ---
    // The items whose reach (ItemReach) meets the area, front to back as in the list.
    ItemList ItemsMeeting(const ReachBox& area) const;
    // What a hover at the point must ask, front to back: the items there and every label
    // that still shows a hover state from an earlier point.
    ItemList HoverCandidates(Point point) const;
    // The union of the items' bounds (AddToBounds), or none for an empty document.
    std::optional<Rect> Extent() const;
    // The item's place or size changed outside the editing interface's own recording (the
    // history's changes applying themselves): the index takes it again when next asked.
    void TouchBounds(ItemHandle handle);

    // --- Listeners ---
    int AddListener(std::function<void(const DocumentChange&)> listener);
    void RemoveListener(int token);

    // --- Layout ---
    // The metrics the layout step measures rows with; none leaves heights as they are.
    void SetTextMetrics(std::shared_ptr<const TextMetrics> metrics) {
        metrics_ = std::move(metrics);
        Relayout();
    }
    const TextMetrics* Metrics() const { return metrics_.get(); }
    // Brings table sizes and relationship ends up to date (after a load, a change of
    // metrics, or direct changes made outside the editing interface).
    void Relayout();
    // Whether rows show their column types, tables widening to fit them: how the document is
    // shown, alike in all its views, never saved and never a step. Turning it off again gives
    // back exactly the geometry there was before.
    bool ShowColumnTypes() const { return showColumnTypes_; }
    void SetShowColumnTypes(bool show);

    // Takes items and their dependent relationships out of the list, whole; and back.
    DetachedItems Detach(const std::vector<DiagramItem*>& items);
    void Reattach(DetachedItems& detached);
    // Moves an item to a place in the list (front/back changes and their undoing).
    void MoveInList(DiagramItem* item, size_t index);
    // Puts `replacement` (a table) in the place of `current` (a table of this document), with
    // its relationships; returns the one taken out.
    std::unique_ptr<DiagramItem> SwapTable(DiagramItem* current,
                                           std::unique_ptr<DiagramItem> replacement);
    // Turns a table into the other kind, keeping its place, identity, name, attributes and
    // relationships; a dimension's primary key is dropped. One step; the new table, or none.
    Table* EditConvertTable(ItemHandle table);

    // Recording, for the editing interface's own changes.
    ItemContent CaptureContent(const DiagramItem& item) const;
    void RecordContent(ItemHandle handle, const ItemContent& before);
    void RecordAddedSince(size_t mark);
    void Record(std::unique_ptr<Change> change);

  private:
    void TouchBounds(const DiagramItem* item);
    void TouchAllBounds();
    // Layout after Undo and Redo: what it resizes or refits is told to the spatial index.
    void LayoutAfterHistory();
    void FlushBounds() const;
    void StoreBounds(const DiagramItem& item) const;
    void DropBounds(ItemHandle handle) const;
    void ExtentAdd(const Rect& r) const;
    void ExtentRemove(const Rect& r) const;

    void Notify(const DocumentChange& change);
    void ApplyModifiedFromHistory();
    // Layout inside an edit: relationship ends it fits become part of the step. `all` lays
    // out every item; else only what the moves since the last layout touched.
    void LayoutIntoStep(bool all);
    // Moves the selection by (dx, dy) as one recorded change; `nudge` lets runs merge.
    int32_t RecordMove(int32_t dx, int32_t dy, bool nudge);
    template <typename Match>
    void DeleteItems(const std::string& stepName, Match match);

    // Orders items as the list does, by their position keys.
    struct ListOrder {
        bool operator()(const DiagramItem* a, const DiagramItem* b) const {
            return a->listKey_ < b->listKey_;
        }
    };
    using ItemPtr = std::unique_ptr<DiagramItem>;
    // The items that carry one identity. Nearly always one, kept without a set of its own;
    // more than one only after loading odd files.
    struct IdBucket {
        DiagramItem* only = nullptr;
        std::unique_ptr<std::set<DiagramItem*, ListOrder>> many;

        DiagramItem* First() const { return many ? *many->begin() : only; }
        bool Empty() const { return !many && only == nullptr; }
        void Insert(DiagramItem* item);
        void Erase(DiagramItem* item);
        template <typename Visit>
        void ForEach(Visit visit) const {
            if (many) {
                for (DiagramItem* item : *many) {
                    visit(item);
                }
            } else if (only != nullptr) {
                visit(only);
            }
        }
    };

    template <typename Match>
    void DeleteMatching(Match match);
    void IndexAdd(DiagramItem* item);
    // Gives a new item its handle, or an item coming back the slot of the one it had.
    void TakeSlot(DiagramItem* item);
    void IndexRemove(DiagramItem* item);
    void RebuildIndex() const;
    // Loading: puts a record's item where AddItem would, but leaves the indexing to
    // IndexItems, which takes all the loaded items in one pass.
    void AppendLoaded(ItemPtr item);
    void IndexItems(const std::vector<DiagramItem*>& items);
    // Starts bringing the first item carrying the identity into the cache.
    void PrefetchItem(int32_t id) const;
    // Links every item after a load. The lookups of a relationship's tables miss the cache
    // nearly always, so they are started well before the relationship is linked.
    void ResolveAllLinks();
    // Loading: the blocks after the last record (whole texts, attribute details).
    void ReadBlocks(Archive& archive, const std::vector<DiagramItem*>& loaded);
    // Makes room in the index for this many more items, so that a load does not rehash.
    void ReserveIndex(size_t more);
    // Position keys: strictly increasing from the front of the list to the back.
    int64_t FrontKey() const;
    int64_t BackKey() const;
    void RenumberKeys();
    // Where the item stands in items_, found by its key.
    std::deque<ItemPtr>::iterator Locate(const DiagramItem* item);
    // Takes the entry out of the list and the index; the caller puts it back.
    ItemPtr Extract(DiagramItem* item);
    void InsertFront(ItemPtr item);
    void InsertBack(ItemPtr item);
    // As the two above, without indexing the item.
    void PlaceFront(ItemPtr item);
    void PlaceBack(ItemPtr item);
    void InsertAt(std::deque<ItemPtr>::iterator pos, ItemPtr item);

    std::deque<ItemPtr> items_;
    // Identity -> the items that carry it, in list order (more than one only after loading
    // odd files), so that finds by identity never walk the list.
    mutable FlatIdMap<IdBucket> byId_;
    bool modified_ = false;
    bool droppedDetails_ = false;
    // Handle - 1 -> the item, or none while it is out of the document.
    std::vector<DiagramItem*> slots_;
    History history_;
    // The step being recorded while edits are open.
    std::unique_ptr<Step> open_;
    int editDepth_ = 0;
    bool applyingHistory_ = false;
    DocumentChange pending_;
    std::vector<std::pair<int, std::function<void(const DocumentChange&)>>> listeners_;
    int nextListener_ = 1;
    std::shared_ptr<const TextMetrics> metrics_;
    // What the next layout inside an edit must cover: everything, or the items of the moves
    // since the last one (a drag's step lays out only what it moved).
    bool layoutAll_ = false;
    std::vector<DiagramItem*> layoutScope_;

    // The spatial index, brought up to date lazily from the handles touched since.
    struct ItemBoundsEntry {
        Rect bounds;
        bool present = false;
    };
    mutable SpatialIndex spatial_;
    mutable std::vector<ItemBoundsEntry> bounds_;  // by handle - 1
    mutable std::vector<ItemHandle> boundsDirty_;
    mutable std::vector<uint8_t> boundsMarked_;  // by handle - 1
    mutable bool boundsAll_ = true;
    mutable size_t boundsCount_ = 0;
    mutable Rect extent_;
    mutable bool extentValid_ = false;
    // How many items stand on each edge of the extent (left, top, right, bottom).
    mutable uint32_t extentOnEdge_[4] = {0, 0, 0, 0};
    // Labels whose hover state (hot or a grip) may be set.
    std::vector<ItemHandle> hoverLabels_;
    bool showColumnTypes_ = false;
};

}  // namespace vorlan
