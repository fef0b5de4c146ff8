#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/geometry.h"
#include "model/history.h"

namespace vorlan {

class DiagramItem;

// A box with all four edges inside it (left <= x <= right), so that a box can reach the very
// ends of the coordinate range without a past-the-end edge overflowing.
struct ReachBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    bool Empty() const { return left > right || top > bottom; }
    bool Meets(const ReachBox& other) const {
        return !Empty() && !other.Empty() && left <= other.right && other.left <= right &&
               top <= other.bottom && other.top <= bottom;
    }
    friend bool operator==(const ReachBox&, const ReachBox&) = default;
};

inline ReachBox PointReach(Point p) {
    return ReachBox{p.x, p.y, p.x, p.y};
}

// `box` grown by `by` on every side, saturating at the ends of the range.
ReachBox Grown(const ReachBox& box, int32_t by);

// Where an item can be picked, hovered or seen: every hit zone of it (a relationship's end
// stubs and middle, a label's edge band) and everything its drawing reaches, with room to
// spare. Taken from the item's own bounds and geometry.
ReachBox ItemReach(const DiagramItem& item);
// The same, from the item's bounds when they are at hand.
ReachBox ItemReach(const DiagramItem& item, const Rect& bounds);

// Boxes keyed by item handle on a uniform grid of square cells, so that finding what meets a
// small area costs what lies near it, not what the whole diagram holds.
class SpatialIndex {
  public:
    // Cells of 2^kCellShift canvas units: a table covers one to four of them.
    static constexpr int kCellShift = 8;
    // A box over more cells than this is kept aside and looked at by every query, so that a
    // huge item (a label of any size read from a file) costs no memory in proportion to it.
    static constexpr int64_t kMaxCellsPerBox = 16;

    // Puts the handle's box in, or moves it; an empty box takes the handle out.
    void Set(ItemHandle handle, const ReachBox& box);
    void Remove(ItemHandle handle);
    void Clear();
    bool Contains(ItemHandle handle) const;
    // The handle's box, or an empty one.
    ReachBox BoxOf(ItemHandle handle) const {
        return Contains(handle) ? entries_[handle - 1].box : ReachBox{};
    }
    size_t Size() const { return size_; }

    // Every handle whose box meets `area`, each once, in no particular order.
    std::vector<ItemHandle> Query(const ReachBox& area) const;

  private:
    struct Entry {
        ReachBox box;
        bool present = false;
        bool large = false;
    };
    // A cell holds its boxes itself, so that a query reads them without going to the entries.
    struct Slot {
        ItemHandle handle;
        ReachBox box;
    };
    using CellKey = uint64_t;
    static CellKey KeyOf(int32_t cx, int32_t cy);
    template <typename Visit>
    static void ForEachCell(const ReachBox& box, Visit visit);
    static int64_t CellCount(const ReachBox& box);
    void Unlink(ItemHandle handle, const Entry& entry);
    // Adds the slots of one cell that meet `area`; a box over several cells is taken only in
    // the cell where its overlap with the area begins.
    static void TakeFromCell(CellKey key, const std::vector<Slot>& slots, const ReachBox& area,
                             std::vector<ItemHandle>& out);

    std::vector<Entry> entries_;  // by handle - 1
    std::unordered_map<CellKey, std::vector<Slot>> cells_;
    std::vector<ItemHandle> large_;
    size_t size_ = 0;
};

}  // namespace vorlan
