// Taking items out of the document whole, and putting them back exactly where they were.
#include <algorithm>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

// Moves items between the document's list and a DetachedItems, which owns them while they are out
// and remembers their list indexes, relationship ends and places in the tables' link lists. Detach
// fills it and Reattach puts the contents back, relying on entries and links having been noted in
// ascending index order. A null owner tells an item that is out from one that is in. SwapTable and
// MoveInList do similar work for a single table or item, through Extract and InsertAt. Bytes
// estimates the memory held, by capacity rather than size.
size_t DetachedItems::Bytes() const {
    size_t bytes = sizeof(*this) + entries.capacity() * sizeof(Entry) +
                   links.capacity() * sizeof(Link) + ends.capacity() * sizeof(Ends);
    for (const Entry& entry : entries) {
        const DiagramItem& item = *entry.item;
        if (item.IsTable()) {
            const auto& table = static_cast<const Table&>(item);
            bytes += sizeof(Table) + table.name.capacity();
            for (const auto& a : table.attributes) {
                bytes += sizeof(Attribute) + a->name.capacity();
            }
        } else if (item.TypeCode() == kLabelCode) {
            bytes += sizeof(TextLabel) + static_cast<const TextLabel&>(item).text.capacity();
        } else {
            bytes += sizeof(Relationship);
        }
    }
    return bytes;
}

// Relationships attached to a chosen table leave with it, so the result can hold more items than
// `chosen`.
DetachedItems VorlanDoc::Detach(const std::vector<DiagramItem*>& chosen) {
    DetachedItems out;
    if (chosen.empty()) {
        return out;
    }
    for (const auto& item : items_) {
        item->marked = false;
    }
    std::vector<Relationship*> rels;
    for (DiagramItem* item : chosen) {
        // Already marked means a duplicate in `chosen`, or a relationship reached earlier through
        // one of its tables.
        if (item->marked) {
            continue;
        }
        item->marked = true;
        if (item->TypeCode() == kRelationshipCode) {
            rels.push_back(static_cast<Relationship*>(item));
        } else if (item->IsTable()) {
            auto* table = static_cast<Table*>(item);
            for (auto* list : {&table->incoming, &table->outgoing}) {
                for (Relationship* rel : *list) {
                    if (!rel->marked) {
                        rel->marked = true;
                        rels.push_back(rel);
                    }
                }
            }
        }
    }
    // The tables whose lists hold a leaving relationship, each once, in a fixed order.
    std::vector<Table*> touched;
    for (Relationship* rel : rels) {
        out.ends.push_back({rel, rel->fromTable, rel->toTable});
        for (Table* table : {rel->fromTable, rel->toTable}) {
            if (table != nullptr) {
                touched.push_back(table);
            }
        }
        rel->fromTable = nullptr;
        rel->toTable = nullptr;
    }
    std::sort(touched.begin(), touched.end(), std::less<const Table*>());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Table* table : touched) {
        for (bool outgoingList : {true, false}) {
            const RelationshipList& list = outgoingList ? table->outgoing : table->incoming;
            // Indexes are those of the full list, noted before the drop: when r0 and r2 leave [r0,
            // r1, r2], the links say 0 and 2.
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i]->marked) {
                    out.links.push_back({table, outgoingList, i, list[i]});
                }
            }
        }
        // Must run while the marks still stand; the loop below clears them.
        table->DropMarkedRelationships();
    }
    std::deque<ItemPtr> kept;
    for (size_t i = 0; i < items_.size(); ++i) {
        ItemPtr& item = items_[i];
        if (item->marked) {
            item->marked = false;
            IndexRemove(item.get());
            item->owner = nullptr;
            out.entries.push_back({std::move(item), i});
        } else {
            kept.push_back(std::move(item));
        }
    }
    items_ = std::move(kept);
    return out;
}

void VorlanDoc::Reattach(DetachedItems& detached) {
    if (detached.entries.empty()) {
        return;
    }
    std::deque<ItemPtr> merged;
    size_t next = 0;
    auto back = detached.entries.begin();
    for (auto& item : items_) {
        // `next` is the position being filled. With B (1) and D (3) out of [A, B, C, D], the list
        // is [A, C]: A goes to 0, B to 1, C to 2, and the loop after this one appends D.
        while (back != detached.entries.end() && back->index == next) {
            merged.push_back(std::move(back->item));
            ++back;
            ++next;
        }
        merged.push_back(std::move(item));
        ++next;
    }
    for (; back != detached.entries.end(); ++back) {
        merged.push_back(std::move(back->item));
    }
    items_ = std::move(merged);
    RenumberKeys();
    for (const auto& item : items_) {
        // Detach cleared the owner, so null picks out the items that have just come back.
        if (item->owner == nullptr) {
            item->owner = this;
            IndexAdd(item.get());
        }
    }
    for (const auto& ends : detached.ends) {
        ends.rel->fromTable = ends.from;
        ends.rel->toTable = ends.to;
    }
    for (const auto& link : detached.links) {
        // Ascending order makes each recorded index valid when its turn comes: into [r1] go r0 at
        // 0, then r2 at 2.
        link.table->InsertLinkAt(link.outgoing, link.index, link.rel);
    }
    // The moves left the entries without items, which Bytes would dereference. Being empty also
    // turns a second Reattach into a no-op.
    detached.entries.clear();
}

std::unique_ptr<DiagramItem> VorlanDoc::SwapTable(DiagramItem* current,
                                                  std::unique_ptr<DiagramItem> replacement) {
    // When no swap is possible the caller gets its own replacement back; after a swap it gets the
    // old table.
    if (current == nullptr || !replacement || !current->IsTable() || !replacement->IsTable()) {
        return replacement;
    }
    auto it = Locate(current);
    if (it == items_.end()) {
        return replacement;
    }
    const size_t index = size_t(it - items_.begin());
    ItemPtr taken = Extract(current);
    auto& from = static_cast<Table&>(*taken);
    auto& to = static_cast<Table&>(*replacement);
    to.TakeLinksFrom(from);
    // Every relationship that named the old table names the new one, listed or not.
    for (const auto& item : items_) {
        if (item->TypeCode() == kRelationshipCode) {
            auto* rel = static_cast<Relationship*>(item.get());
            if (rel->fromTable == &from) {
                rel->fromTable = &to;
            }
            if (rel->toTable == &from) {
                rel->toTable = &to;
            }
        }
    }
    taken->owner = nullptr;
    replacement->owner = this;
    InsertAt(items_.begin() + std::ptrdiff_t(index), std::move(replacement));
    return taken;
}

void VorlanDoc::MoveInList(DiagramItem* item, size_t index) {
    ItemPtr entry = Extract(item);
    if (!entry) {
        return;
    }
    // Measured after the extraction, so `index` is the item's final position: with three items,
    // the first one moved to 2 or beyond ends up last.
    const size_t at = std::min(index, items_.size());
    InsertAt(items_.begin() + std::ptrdiff_t(at), std::move(entry));
}

}  // namespace vorlan
