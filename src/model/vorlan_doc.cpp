#include "model/vorlan_doc.h"

#include <algorithm>

#include "model/relationship.h"
#include "model/table.h"

namespace vorlan {

namespace {

// Room between neighbouring position keys, so that an insertion in the middle rarely needs
// the keys to be renumbered.
constexpr int64_t kKeyGap = int64_t(1) << 20;
// Keys stay well inside 64 bits; past this the list is renumbered.
constexpr int64_t kKeyLimit = int64_t(1) << 61;

}  // namespace

VorlanDoc::VorlanDoc() = default;

VorlanDoc::~VorlanDoc() {
    // The items mark their owner modified while they are destroyed (a table empties its
    // attribute list); neither this half-destroyed document nor whoever listened to its flag
    // may be reached from there.
    onModifiedChanged = nullptr;
    listeners_.clear();
    // Items the history holds are in no document; they go first, while the ones they link
    // to still stand.
    history_.Clear();
    open_.reset();
    for (const auto& item : items_) {
        item->owner = nullptr;
    }
    byId_.Clear();
    items_.clear();
}

void VorlanDoc::SetModifiedFlag(bool modified) {
    if (!modified) {
        // Saved or loaded: this state is the one the flag is measured against.
        history_.MarkClean();
    } else if (applyingHistory_ || editDepth_ > 0) {
        // The editing interface keeps the flag itself.
        return;
    }
    if (modified_ != modified) {
        modified_ = modified;
        if (onModifiedChanged) {
            onModifiedChanged(modified);
        }
    }
}

void VorlanDoc::IdBucket::Insert(DiagramItem* item) {
    if (Empty()) {
        only = item;
        return;
    }
    if (!many) {
        many = std::make_unique<std::set<DiagramItem*, ListOrder>>();
        many->insert(only);
        only = nullptr;
    }
    many->insert(item);
}

void VorlanDoc::IdBucket::Erase(DiagramItem* item) {
    if (!many) {
        if (only == item) {
            only = nullptr;
        }
        return;
    }
    many->erase(item);
    if (many->size() == 1) {
        only = *many->begin();
        many.reset();
    }
}

void VorlanDoc::IndexAdd(DiagramItem* item) {
    item->indexedId_ = item->id;
    byId_[item->id].Insert(item);
    TakeSlot(item);
    TouchBounds(item);
}

void VorlanDoc::TakeSlot(DiagramItem* item) {
    // An item keeps its handle only when it comes back to the document that gave it.
    if (item->handleDoc_ != this || item->handle_ == 0 || item->handle_ > slots_.size() ||
        slots_[item->handle_ - 1] != nullptr) {
        slots_.push_back(item);
        item->handle_ = slots_.size();
        item->handleDoc_ = this;
    } else {
        slots_[item->handle_ - 1] = item;
    }
}

void VorlanDoc::RebuildIndex() const {
    byId_.Clear();
    for (const auto& item : items_) {
        item->indexedId_ = item->id;
        byId_[item->id].Insert(item.get());
    }
}

void VorlanDoc::ReserveIndex(size_t more) {
    byId_.Reserve(byId_.Size() + more);
}

void VorlanDoc::IndexRemove(DiagramItem* item) {
    TouchBounds(item);
    if (item->handle_ != 0 && item->handle_ <= slots_.size() && slots_[item->handle_ - 1] == item) {
        slots_[item->handle_ - 1] = nullptr;
    }
    IdBucket* bucket = byId_.Find(item->indexedId_);
    if (bucket == nullptr) {
        return;
    }
    bucket->Erase(item);
    if (bucket->Empty()) {
        byId_.Erase(item->indexedId_);
    }
}

int64_t VorlanDoc::FrontKey() const {
    return items_.empty() ? 0 : items_.front()->listKey_ - kKeyGap;
}

int64_t VorlanDoc::BackKey() const {
    return items_.empty() ? 0 : items_.back()->listKey_ + kKeyGap;
}

void VorlanDoc::RenumberKeys() {
    // Keeps the order of the keys, so the ordered sets of the index stay valid.
    int64_t key = 0;
    for (const auto& item : items_) {
        item->listKey_ = key;
        key += kKeyGap;
    }
}

std::deque<VorlanDoc::ItemPtr>::iterator VorlanDoc::Locate(const DiagramItem* item) {
    auto it = std::lower_bound(items_.begin(), items_.end(), item->listKey_,
                               [](const ItemPtr& p, int64_t key) { return p->listKey_ < key; });
    return it != items_.end() && it->get() == item ? it : items_.end();
}

VorlanDoc::ItemPtr VorlanDoc::Extract(DiagramItem* item) {
    auto it = Locate(item);
    if (it == items_.end()) {
        return nullptr;
    }
    IndexRemove(item);
    ItemPtr entry = std::move(*it);
    items_.erase(it);
    return entry;
}

void VorlanDoc::PlaceFront(ItemPtr item) {
    if (!items_.empty() && items_.front()->listKey_ < -kKeyLimit) {
        RenumberKeys();
    }
    item->listKey_ = FrontKey();
    items_.push_front(std::move(item));
}

void VorlanDoc::PlaceBack(ItemPtr item) {
    if (!items_.empty() && items_.back()->listKey_ > kKeyLimit) {
        RenumberKeys();
    }
    item->listKey_ = BackKey();
    items_.push_back(std::move(item));
}

void VorlanDoc::InsertFront(ItemPtr item) {
    DiagramItem* raw = item.get();
    PlaceFront(std::move(item));
    IndexAdd(raw);
}

void VorlanDoc::InsertBack(ItemPtr item) {
    DiagramItem* raw = item.get();
    PlaceBack(std::move(item));
    IndexAdd(raw);
}

void VorlanDoc::InsertAt(std::deque<ItemPtr>::iterator pos, ItemPtr item) {
    if (pos == items_.begin()) {
        InsertFront(std::move(item));
        return;
    }
    if (pos == items_.end()) {
        InsertBack(std::move(item));
        return;
    }
    size_t index = size_t(pos - items_.begin());
    if (items_[index]->listKey_ - items_[index - 1]->listKey_ < 2) {
        RenumberKeys();
    }
    const int64_t before = items_[index - 1]->listKey_;
    const int64_t after = items_[index]->listKey_;
    item->listKey_ = before + (after - before) / 2;
    IndexAdd(item.get());
    items_.insert(items_.begin() + std::ptrdiff_t(index), std::move(item));
}

void VorlanDoc::AddItem(std::unique_ptr<DiagramItem> item) {
    if (!item) {
        return;
    }
    SetModifiedFlag(true);
    item->owner = this;
    if (item->TypeCode() == kRelationshipCode) {
        InsertFront(std::move(item));
    } else {
        InsertBack(std::move(item));
    }
}

void VorlanDoc::AppendLoaded(ItemPtr item) {
    SetModifiedFlag(true);
    item->owner = this;
    if (item->TypeCode() == kRelationshipCode) {
        PlaceFront(std::move(item));
    } else {
        PlaceBack(std::move(item));
    }
}

void VorlanDoc::IndexItems(const std::vector<DiagramItem*>& items) {
    // Each insertion lands on a slot of its own in a large table; starting the next few
    // early keeps the memory busy instead of waiting for each in turn.
    constexpr size_t kAhead = 16;
    ReserveIndex(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + kAhead < items.size()) {
            byId_.Prefetch(items[i + kAhead]->id);
        }
        IndexAdd(items[i]);
    }
}

void VorlanDoc::PrefetchItem(int32_t id) const {
    const IdBucket* bucket = byId_.Find(id);
    if (bucket != nullptr && bucket->only != nullptr) {
        // A table's lists lie beyond its first cache line.
        PrefetchForRead(bucket->only);
        PrefetchForRead(reinterpret_cast<const char*>(bucket->only) + 64);
    }
}

namespace {

template <typename Pred>
ItemList Collect(const std::deque<std::unique_ptr<DiagramItem>>& items, Pred pred) {
    ItemList out;
    for (const auto& item : items) {
        if (pred(item->TypeCode())) {
            out.push_back(item.get());
        }
    }
    return out;
}

}  // namespace

ItemList VorlanDoc::GetItems() const {
    ItemList out;
    out.reserve(items_.size());
    for (const auto& item : items_) {
        out.push_back(item.get());
    }
    return out;
}

ItemList VorlanDoc::GetTables() const {
    return Collect(items_, IsTableCode);
}
ItemList VorlanDoc::GetFacts() const {
    return Collect(items_, [](int32_t c) { return c == kFactCode; });
}
ItemList VorlanDoc::GetDimensions() const {
    return Collect(items_, [](int32_t c) { return c == kDimensionCode; });
}
ItemList VorlanDoc::GetLabels() const {
    return Collect(items_, [](int32_t c) { return c == kLabelCode; });
}
ItemList VorlanDoc::GetRelationships() const {
    return Collect(items_, [](int32_t c) { return c == kRelationshipCode; });
}

int64_t VorlanDoc::IndexOf(const DiagramItem* item) const {
    if (item == nullptr || item->owner != this) {
        return -1;
    }
    auto it = std::lower_bound(items_.begin(), items_.end(), item->listKey_,
                               [](const ItemPtr& p, int64_t key) { return p->listKey_ < key; });
    return it != items_.end() && it->get() == item ? int64_t(it - items_.begin()) : -1;
}

int32_t VorlanDoc::UnusedIdentity(int32_t id) const {
    while (FindItemById(id) != nullptr) {
        id = Counters::NextItemId;
        RaiseCounter(Counters::NextItemId);
    }
    return id;
}

DiagramItem* VorlanDoc::FindItemById(int32_t id) const {
    const IdBucket* bucket = byId_.Find(id);
    if (bucket == nullptr) {
        return nullptr;
    }
    DiagramItem* first = bucket->First();
    if (first->id != id) {
        // An identity was changed while its item was in the list: index afresh.
        RebuildIndex();
        bucket = byId_.Find(id);
        return bucket == nullptr ? nullptr : bucket->First();
    }
    return first;
}

Table* VorlanDoc::FindTableById(int32_t id) const {
    DiagramItem* item = FindItemById(id);
    return item != nullptr && item->IsTable() ? static_cast<Table*>(item) : nullptr;
}

Relationship* VorlanDoc::FindRelationship(int32_t fromId, int32_t toId) const {
    const IdBucket* bucket = byId_.Find(fromId);
    if (bucket == nullptr) {
        return nullptr;
    }
    // Every relationship of this document whose From table carries fromId sits in the
    // outgoing list of one of the items indexed under that identity.
    Relationship* first = nullptr;
    bucket->ForEach([&](DiagramItem* item) {
        if (!item->IsTable()) {
            return;
        }
        for (Relationship* rel : static_cast<Table*>(item)->outgoing) {
            if (rel->owner == this && rel->fromTable == item && rel->toTable != nullptr &&
                rel->toTable->id == toId && (first == nullptr || rel->listKey_ < first->listKey_)) {
                first = rel;
            }
        }
    });
    return first;
}

int32_t VorlanDoc::MoveSelected(int32_t dx, int32_t dy) {
    ItemList selected;
    for (const auto& item : items_) {
        if (item->selected) {
            selected.push_back(item.get());
        }
    }
    return MoveItems(selected, dx, dy);
}

int32_t VorlanDoc::MoveItems(const ItemList& items, int32_t dx, int32_t dy) {
    for (DiagramItem* item : items) {
        item->MoveBy(dx, dy);
        TouchBounds(item);
        if (item->IsTable()) {
            // Its relationships' ends went with it.
            const auto& table = static_cast<const Table&>(*item);
            for (const Relationship* rel : table.incoming) {
                TouchBounds(rel);
            }
            for (const Relationship* rel : table.outgoing) {
                TouchBounds(rel);
            }
        }
    }
    if (!items.empty()) {
        SetModifiedFlag(true);
    }
    return int32_t(items.size());
}

void VorlanDoc::SelectAll(bool flag) {
    for (const auto& item : items_) {
        item->selected = flag;
    }
}

void VorlanDoc::SelectInRect(const Rect& rect) {
    // An item inside the rect meets it, so the index finds every one that can be selected.
    for (DiagramItem* item : ItemsMeeting(ReachBox{rect.left, rect.top, rect.right, rect.bottom})) {
        item->SelectIfInside(rect);
    }
}

void VorlanDoc::BringToFront(const DiagramItem* item) {
    if (item == nullptr) {
        return;
    }
    DiagramItem* target = FindItemById(item->id);
    if (target == nullptr) {
        return;
    }
    if (Locate(target) == items_.end()) {
        return;
    }
    // Told before the list changes, so that a listener never sees the item missing.
    SetModifiedFlag(true);
    ItemPtr entry = Extract(target);
    if (entry->TypeCode() != kRelationshipCode) {
        InsertFront(std::move(entry));
        return;
    }
    // Behind the run of relationships at the front.
    auto pos = std::find_if(items_.begin(), items_.end(),
                            [](const auto& p) { return p->TypeCode() != kRelationshipCode; });
    InsertAt(pos, std::move(entry));
}

void VorlanDoc::SendToBack(const DiagramItem* item) {
    if (item == nullptr || item->TypeCode() == kRelationshipCode) {
        return;
    }
    DiagramItem* target = FindItemById(item->id);
    if (target == nullptr) {
        return;
    }
    if (Locate(target) == items_.end()) {
        return;
    }
    // Told before the list changes, so that a listener never sees the item missing.
    SetModifiedFlag(true);
    ItemPtr entry = Extract(target);
    InsertBack(std::move(entry));
}

namespace {

// Marks an item and what depends on it. Detaching a relationship from its tables is done
// here on the relationship's side only; the tables' lists are purged once per table
// afterwards, which keeps a deletion linear even when a surviving table holds very many
// relationships.
void MarkWithDependents(DiagramItem* item, std::vector<Table*>& touched) {
    item->marked = true;
    const int32_t code = item->TypeCode();
    if (IsTableCode(code)) {
        auto* table = static_cast<Table*>(item);
        for (Relationship* rel : table->incoming) {
            if (!rel->marked) {
                MarkWithDependents(rel, touched);
            }
        }
        for (Relationship* rel : table->outgoing) {
            if (!rel->marked) {
                MarkWithDependents(rel, touched);
            }
        }
    } else if (code == kRelationshipCode) {
        auto* rel = static_cast<Relationship*>(item);
        if (rel->fromTable != nullptr) {
            touched.push_back(rel->fromTable);
            rel->fromTable = nullptr;
        }
        if (rel->toTable != nullptr) {
            touched.push_back(rel->toTable);
            rel->toTable = nullptr;
        }
    }
}

}  // namespace

template <typename Match>
void VorlanDoc::DeleteMatching(Match match) {
    for (const auto& item : items_) {
        item->marked = false;
    }
    std::vector<Table*> touched;
    bool any = false;
    for (const auto& item : items_) {
        if (match(*item)) {
            any = true;
            if (!item->marked) {
                MarkWithDependents(item.get(), touched);
            }
        }
    }
    if (!any) {
        return;
    }
    // Set before anything is destroyed, so that whoever listens to the flag never sees the
    // list half purged.
    SetModifiedFlag(true);
    // Every marked relationship has already let go of its tables; now the tables let go of
    // them, each in one pass over its lists.
    // Tables that go themselves need no purging.
    std::erase_if(touched, [](const Table* t) { return t->marked; });
    std::sort(touched.begin(), touched.end(), std::less<const Table*>());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Table* table : touched) {
        table->DropMarkedRelationships();
    }
    // One pass that keeps the unmarked items in order: linear in the list's length.
    std::deque<ItemPtr> kept;
    for (auto& item : items_) {
        if (item->marked) {
            IndexRemove(item.get());
            item.reset();
        } else {
            kept.push_back(std::move(item));
        }
    }
    items_ = std::move(kept);
}

void VorlanDoc::DeleteItemById(int32_t id) {
    DeleteMatching([id](const DiagramItem& item) { return item.id == id; });
}

void VorlanDoc::DeleteSelected() {
    DeleteMatching([](const DiagramItem& item) { return item.selected; });
}

}  // namespace vorlan
