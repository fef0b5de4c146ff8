#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "model/diagram_item.h"
#include "model/flat_id_map.h"

namespace vorlan {

class Table;
class Relationship;

using ItemList = std::vector<DiagramItem*>;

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
    void SetModifiedFlag(bool modified = true);
    // Told whenever the modified flag changes, so that frames can show it.
    std::function<void(bool)> onModifiedChanged;

  private:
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
};

}  // namespace vorlan
