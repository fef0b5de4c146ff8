#include "model/vorlan_doc.h"

#include <algorithm>

#include "model/relationship.h"
#include "model/table.h"

namespace vorlan {

VorlanDoc::VorlanDoc() = default;

// Item destructors never follow links, so the order of destruction does not matter.
VorlanDoc::~VorlanDoc() = default;

void VorlanDoc::SetModifiedFlag(bool modified) {
    if (modified_ != modified) {
        modified_ = modified;
        if (onModifiedChanged) {
            onModifiedChanged(modified);
        }
    }
}

void VorlanDoc::IndexAdd(DiagramItem* item) {
    byId_[item->id].push_back(item);
}

void VorlanDoc::IndexRemove(DiagramItem* item) {
    auto it = byId_.find(item->id);
    if (it == byId_.end()) {
        return;
    }
    std::erase(it->second, item);
    if (it->second.empty()) {
        byId_.erase(it);
    }
}

void VorlanDoc::AddItem(std::unique_ptr<DiagramItem> item) {
    if (!item) {
        return;
    }
    SetModifiedFlag(true);
    item->owner = this;
    IndexAdd(item.get());
    if (item->TypeCode() == kRelationshipCode) {
        items_.push_front(std::move(item));
    } else {
        items_.push_back(std::move(item));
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
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) {
            return int64_t(i);
        }
    }
    return -1;
}

DiagramItem* VorlanDoc::FirstInListOrder(const std::vector<DiagramItem*>& candidates) const {
    if (candidates.empty()) {
        return nullptr;
    }
    if (candidates.size() == 1) {
        return candidates.front();
    }
    // Shared identities only come from odd files: a scan settles which comes first.
    for (const auto& item : items_) {
        if (std::find(candidates.begin(), candidates.end(), item.get()) != candidates.end()) {
            return item.get();
        }
    }
    return nullptr;
}

DiagramItem* VorlanDoc::FindItemById(int32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : FirstInListOrder(it->second);
}

Table* VorlanDoc::FindTableById(int32_t id) const {
    DiagramItem* item = FindItemById(id);
    return item != nullptr && item->IsTable() ? static_cast<Table*>(item) : nullptr;
}

Relationship* VorlanDoc::FindRelationship(int32_t fromId, int32_t toId) const {
    auto it = byId_.find(fromId);
    if (it == byId_.end()) {
        return nullptr;
    }
    // Every relationship of this document whose From table carries fromId sits in the
    // outgoing list of one of the items indexed under that identity.
    std::vector<DiagramItem*> found;
    for (DiagramItem* item : it->second) {
        if (!item->IsTable()) {
            continue;
        }
        for (Relationship* rel : static_cast<Table*>(item)->outgoing) {
            if (rel->owner == this && rel->fromTable == item && rel->toTable != nullptr &&
                rel->toTable->id == toId) {
                found.push_back(rel);
            }
        }
    }
    return static_cast<Relationship*>(FirstInListOrder(found));
}

int32_t VorlanDoc::MoveSelected(int32_t dx, int32_t dy) {
    int32_t count = 0;
    for (const auto& item : items_) {
        if (item->selected) {
            item->MoveBy(dx, dy);
            ++count;
        }
    }
    if (count > 0) {
        SetModifiedFlag(true);
    }
    return count;
}

void VorlanDoc::SelectAll(bool flag) {
    for (const auto& item : items_) {
        item->selected = flag;
    }
}

void VorlanDoc::SelectInRect(const Rect& rect) {
    for (const auto& item : items_) {
        item->SelectIfInside(rect);
    }
}

void VorlanDoc::BringToFront(const DiagramItem* item) {
    if (item == nullptr) {
        return;
    }
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const auto& p) { return p->id == item->id; });
    if (it == items_.end()) {
        return;
    }
    SetModifiedFlag(true);
    std::unique_ptr<DiagramItem> entry = std::move(*it);
    items_.erase(it);
    if (entry->TypeCode() != kRelationshipCode) {
        items_.push_front(std::move(entry));
        return;
    }
    auto pos = std::find_if(items_.begin(), items_.end(),
                            [](const auto& p) { return p->TypeCode() != kRelationshipCode; });
    items_.insert(pos, std::move(entry));
}

void VorlanDoc::SendToBack(const DiagramItem* item) {
    if (item == nullptr || item->TypeCode() == kRelationshipCode) {
        return;
    }
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const auto& p) { return p->id == item->id; });
    if (it == items_.end()) {
        return;
    }
    SetModifiedFlag(true);
    std::unique_ptr<DiagramItem> entry = std::move(*it);
    items_.erase(it);
    items_.push_back(std::move(entry));
}

namespace {

void MarkWithDependents(DiagramItem* item) {
    item->marked = true;
    const int32_t code = item->TypeCode();
    if (IsTableCode(code)) {
        auto* table = static_cast<Table*>(item);
        const RelationshipList incoming = table->incoming;
        for (Relationship* rel : incoming) {
            MarkWithDependents(rel);
        }
        const RelationshipList outgoing = table->outgoing;
        for (Relationship* rel : outgoing) {
            MarkWithDependents(rel);
        }
    } else if (code == kRelationshipCode) {
        auto* rel = static_cast<Relationship*>(item);
        rel->SetFromTable(nullptr);
        rel->SetToTable(nullptr);
    }
}

}  // namespace

template <typename Match>
void VorlanDoc::DeleteMatching(Match match) {
    for (const auto& item : items_) {
        item->marked = false;
    }
    for (const auto& item : items_) {
        if (match(*item)) {
            MarkWithDependents(item.get());
        }
    }
    // One pass that keeps the unmarked items in order: linear in the list's length.
    std::deque<std::unique_ptr<DiagramItem>> kept;
    bool any = false;
    for (auto& item : items_) {
        if (item->marked) {
            IndexRemove(item.get());
            item.reset();
            any = true;
        } else {
            kept.push_back(std::move(item));
        }
    }
    items_ = std::move(kept);
    if (any) {
        SetModifiedFlag(true);
    }
}

void VorlanDoc::DeleteItemById(int32_t id) {
    DeleteMatching([id](const DiagramItem& item) { return item.id == id; });
}

void VorlanDoc::DeleteSelected() {
    DeleteMatching([](const DiagramItem& item) { return item.selected; });
}

}  // namespace vorlan
