/*
 * Implements the steps of an undo history: moved geometry, edited content, items added or removed,
 * a swapped table and a changed list position. Changes refer to items in the document by handle
 * and resolve it at each use, skipping those that no longer resolve. Items outside the document
 * are held by the change itself until they go back in.
 */
#include "model/document_changes.h"

#include <algorithm>

#include "model/table.h"

namespace vorlan {

void GeometryChange::Undo(VorlanDoc& doc) {
    // Runs backwards so that, if an item has several entries, its earliest state is applied last.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (DiagramItem* item = doc.Resolve(it->handle)) {
            ApplyGeometry(*item, it->before);
            // The document's bounds and spatial index do not notice a direct edit; without this
            // they would keep the old place.
            doc.TouchBounds(it->handle);
        }
    }
}

void GeometryChange::Redo(VorlanDoc& doc) {
    for (const Entry& entry : entries_) {
        if (DiagramItem* item = doc.Resolve(entry.handle)) {
            ApplyGeometry(*item, entry.after);
            doc.TouchBounds(entry.handle);
        }
    }
}

size_t GeometryChange::Bytes() const {
    return sizeof(*this) + entries_.capacity() * sizeof(Entry);
}

// Joins only changes of the same items in the same order. The first state is kept and the last
// taken over: 10 to 20 followed by 20 to 35 becomes 10 to 35.
bool GeometryChange::MergeWith(const Change& later) {
    const auto* next = dynamic_cast<const GeometryChange*>(&later);
    if (next == nullptr || next->entries_.size() != entries_.size()) {
        return false;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].handle != next->entries_[i].handle) {
            return false;
        }
    }
    // Starts only after every handle has matched, so a refused merge alters nothing.
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].after = next->entries_[i].after;
    }
    return true;
}

void ContentChange::Undo(VorlanDoc& doc) {
    if (DiagramItem* item = doc.Resolve(handle_)) {
        ApplyContent(*item, before_);
        doc.TouchBounds(handle_);
    }
}

void ContentChange::Redo(VorlanDoc& doc) {
    if (DiagramItem* item = doc.Resolve(handle_)) {
        ApplyContent(*item, after_);
        doc.TouchBounds(handle_);
    }
}

size_t ContentChange::Bytes() const {
    return sizeof(*this) + ContentBytes(before_) + ContentBytes(after_);
}

bool ContentChange::MergeWith(const Change& later) {
    // Typing a name letter by letter in a dialog is one change of that item.
    const auto* next = dynamic_cast<const ContentChange*>(&later);
    if (next == nullptr || next->handle_ != handle_) {
        return false;
    }
    after_ = next->after_;
    return true;
}

void StructureChange::TakeOut(VorlanDoc& doc) {
    std::vector<DiagramItem*> items;
    items.reserve(handles_.size());
    for (ItemHandle handle : handles_) {
        if (DiagramItem* item = doc.Resolve(handle)) {
            items.push_back(item);
        }
    }
    // From here until PutBack the change holds the detached items.
    out_ = doc.Detach(items);
}

void StructureChange::PutBack(VorlanDoc& doc) {
    doc.Reattach(out_);
    out_ = DetachedItems{};
}

void StructureChange::Undo(VorlanDoc& doc) {
    // Undoing an addition and redoing a removal are the same step, so one flag selects the
    // direction for both.
    if (added_) {
        TakeOut(doc);
    } else {
        PutBack(doc);
    }
}

void StructureChange::Redo(VorlanDoc& doc) {
    if (added_) {
        PutBack(doc);
    } else {
        TakeOut(doc);
    }
}

size_t StructureChange::Bytes() const {
    return sizeof(*this) + handles_.capacity() * sizeof(ItemHandle) + out_.Bytes();
}

// Exchanges the table in the document with the one held here, so a second call reverses the first.
void SwapChange::Swap(VorlanDoc& doc) {
    DiagramItem* current = doc.Resolve(inDocument_);
    if (current == nullptr || !out_) {
        return;
    }
    // The pointer is taken before out_ is moved from. Its handle is read only after the swap,
    // since an item has none until a document first takes it.
    DiagramItem* coming = out_.get();
    out_ = doc.SwapTable(current, std::move(out_));
    inDocument_ = coming->Handle();
}

size_t SwapChange::Bytes() const {
    size_t bytes = sizeof(*this);
    // Counts only the table held outside the document.
    if (out_ && out_->IsTable()) {
        const auto& table = static_cast<const Table&>(*out_);
        bytes += sizeof(Table) + table.name.capacity() + table.description.capacity();
        for (const auto& a : table.attributes) {
            bytes += sizeof(Attribute) + a->name.capacity() + a->description.capacity();
        }
    }
    return bytes;
}

void OrderChange::Undo(VorlanDoc& doc) {
    if (DiagramItem* item = doc.Resolve(handle_)) {
        doc.MoveInList(item, from_);
    }
}

void OrderChange::Redo(VorlanDoc& doc) {
    if (DiagramItem* item = doc.Resolve(handle_)) {
        doc.MoveInList(item, to_);
    }
}

}  // namespace vorlan
