/*
 * Files each item's reach box under the grid cells it covers and answers which boxes meet an area.
 * ItemReach makes the box from an item's bounds and a relationship's ends, Set files it, and Query
 * gathers handles from the cells. The entry keeps the box as it was filed, because Unlink walks
 * that same box to find the cells again, so entries_, cells_, large_ and size_ have to change
 * together.
 */
#include "model/spatial_index.h"

#include <algorithm>

#include "model/diagram_item.h"
#include "model/relationship.h"

namespace vorlan {

namespace {

// Room around an item's bounds: a relationship's end stubs and the dots on them, a label's
// edge band, the selection dots of tables and labels, all well inside it.
constexpr int32_t kReachMargin = 24;

void Cover(ReachBox& box, Point p) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
}

}  // namespace

// Sums are made in 64 bits and clamped, so an edge at INT32_MAX stays there instead of wrapping.
// An empty box such as left 0, right -1 would become non-empty, so test for that first.
ReachBox Grown(const ReachBox& box, int32_t by) {
    return ReachBox{ClampToInt32(int64_t{box.left} - by), ClampToInt32(int64_t{box.top} - by),
                    ClampToInt32(int64_t{box.right} + by), ClampToInt32(int64_t{box.bottom} + by)};
}

ReachBox ItemReach(const DiagramItem& item) {
    return ItemReach(item, BoundsOf(item));
}

ReachBox ItemReach(const DiagramItem& item, const Rect& bounds) {
    // Starts inside out, so the first point covered sets all four edges and a box without points
    // stays empty.
    ReachBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    if (!(bounds == kNoBounds)) {
        // Corners in either order: a table or label read with a negative size still has zones.
        Cover(box, Point{bounds.left, bounds.top});
        Cover(box, Point{bounds.right, bounds.bottom});
    }
    if (item.TypeCode() == kRelationshipCode) {
        // The bounds hold the middle segment only; the ends reach out to the tables.
        const auto& rel = static_cast<const Relationship&>(item);
        Cover(box, rel.fromPoint);
        Cover(box, rel.toPoint);
        Cover(box, Point{rel.midX, rel.midY});
    }
    return box.Empty() ? box : Grown(box, kReachMargin);
}

// Both halves pass through uint32_t, or a negative cy would sign-extend over the cx half. Cell
// (-1, 2) becomes 0xFFFFFFFF00000002.
SpatialIndex::CellKey SpatialIndex::KeyOf(int32_t cx, int32_t cy) {
    return (uint64_t{static_cast<uint32_t>(cx)} << 32) | static_cast<uint32_t>(cy);
}

// Edges are inclusive, hence the + 1: 0..255 is one cell wide, 0..256 two. The full range gives
// 2^24 cells each way, and the product 2^48 still fits.
int64_t SpatialIndex::CellCount(const ReachBox& box) {
    const int64_t w = int64_t{box.right >> kCellShift} - (box.left >> kCellShift) + 1;
    const int64_t h = int64_t{box.bottom >> kCellShift} - (box.top >> kCellShift) + 1;
    return w * h;
}

template <typename Visit>
void SpatialIndex::ForEachCell(const ReachBox& box, Visit visit) {
    // The shift rounds down, so x from -256 to -1 falls in cell -1 and does not share cell 0.
    for (int64_t cx = box.left >> kCellShift; cx <= (box.right >> kCellShift); ++cx) {
        for (int64_t cy = box.top >> kCellShift; cy <= (box.bottom >> kCellShift); ++cy) {
            visit(KeyOf(int32_t(cx), int32_t(cy)));
        }
    }
}

bool SpatialIndex::Contains(ItemHandle handle) const {
    return handle != 0 && handle <= entries_.size() && entries_[handle - 1].present;
}

// Needs the entry as it was filed; the callers update the entry and size_ afterwards.
void SpatialIndex::Unlink(ItemHandle handle, const Entry& entry) {
    if (entry.large) {
        std::erase(large_, handle);
        return;
    }
    ForEachCell(entry.box, [&](CellKey key) {
        auto it = cells_.find(key);
        if (it == cells_.end()) {
            return;
        }
        std::erase_if(it->second, [handle](const Slot& slot) { return slot.handle == handle; });
        // Emptied cells go, so that cells_.size() stays the number of occupied cells that Query
        // compares against.
        if (it->second.empty()) {
            cells_.erase(it);
        }
    });
}

void SpatialIndex::Set(ItemHandle handle, const ReachBox& box) {
    if (handle == 0) {
        return;
    }
    if (box.Empty()) {
        Remove(handle);
        return;
    }
    if (handle > entries_.size()) {
        entries_.resize(handle);
    }
    Entry& entry = entries_[handle - 1];
    if (entry.present) {
        if (entry.box == box) {
            return;
        }
        // Must come before entry.box is overwritten, or the old cells would keep stale slots.
        Unlink(handle, entry);
    } else {
        ++size_;
    }
    entry.box = box;
    entry.present = true;
    // A box over 4 by 4 cells is still filed in the grid; one over 5 by 4 goes to large_.
    entry.large = CellCount(box) > kMaxCellsPerBox;
    if (entry.large) {
        large_.push_back(handle);
    } else {
        ForEachCell(box, [&](CellKey key) { cells_[key].push_back(Slot{handle, box}); });
    }
}

void SpatialIndex::Remove(ItemHandle handle) {
    if (!Contains(handle)) {
        return;
    }
    Entry& entry = entries_[handle - 1];
    Unlink(handle, entry);
    entry = Entry{};
    --size_;
}

void SpatialIndex::Clear() {
    entries_.clear();
    cells_.clear();
    large_.clear();
    size_ = 0;
}

// With a box at x 100..600 and an area at x 300..900, the overlap begins at 300, in cell 1. The
// box also has slots in cells 0 and 2, but only cell 1 reports it.
void SpatialIndex::TakeFromCell(CellKey key, const std::vector<Slot>& slots, const ReachBox& area,
                                std::vector<ItemHandle>& out) {
    const auto cx = static_cast<int32_t>(static_cast<uint32_t>(key >> 32));
    const auto cy = static_cast<int32_t>(static_cast<uint32_t>(key));
    for (const Slot& slot : slots) {
        if (slot.box.Meets(area) && (std::max(slot.box.left, area.left) >> kCellShift) == cx &&
            (std::max(slot.box.top, area.top) >> kCellShift) == cy) {
            out.push_back(slot.handle);
        }
    }
}

std::vector<ItemHandle> SpatialIndex::Query(const ReachBox& area) const {
    std::vector<ItemHandle> out;
    if (area.Empty() || size_ == 0) {
        return out;
    }
    for (ItemHandle handle : large_) {
        if (entries_[handle - 1].box.Meets(area)) {
            out.push_back(handle);
        }
    }
    if (CellCount(area) > int64_t(cells_.size())) {
        // An area over more cells than are occupied: looking at each occupied one is cheaper.
        for (const auto& [key, slots] : cells_) {
            TakeFromCell(key, slots, area, out);
        }
        return out;
    }
    ForEachCell(area, [&](CellKey key) {
        auto it = cells_.find(key);
        if (it != cells_.end()) {
            TakeFromCell(key, it->second, area, out);
        }
    });
    return out;
}

}  // namespace vorlan
