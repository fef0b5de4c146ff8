// Where the document's items are: the spatial index over their reach and the extent of their
// bounds, kept current from the handles that changes touch.
#include <algorithm>

#include "model/vorlan_doc.h"

namespace vorlan {

void VorlanDoc::TouchBounds(ItemHandle handle) {
    if (boundsAll_ || handle == 0) {
        return;
    }
    if (handle > boundsMarked_.size()) {
        boundsMarked_.resize(handle, 0);
    }
    if (boundsMarked_[handle - 1] != 0) {
        return;
    }
    boundsMarked_[handle - 1] = 1;
    boundsDirty_.push_back(handle);
    if (boundsDirty_.size() > items_.size() + 64) {
        // More touched than there are items: taking them all afresh is cheaper.
        TouchAllBounds();
    }
}

void VorlanDoc::TouchBounds(const DiagramItem* item) {
    if (item != nullptr) {
        TouchBounds(item->handle_);
    }
}

void VorlanDoc::TouchAllBounds() {
    boundsAll_ = true;
    boundsDirty_.clear();
    boundsMarked_.clear();
}

void VorlanDoc::ExtentAdd(const Rect& r) const {
    if (!extentValid_) {
        return;
    }
    // Each edge with how many items stand on it, so that one of them leaving it keeps the
    // extent unless it was the last.
    auto low = [](int32_t v, int32_t& edge, uint32_t& count) {
        if (v < edge) {
            edge = v;
            count = 1;
        } else if (v == edge) {
            ++count;
        }
    };
    auto high = [](int32_t v, int32_t& edge, uint32_t& count) {
        if (v > edge) {
            edge = v;
            count = 1;
        } else if (v == edge) {
            ++count;
        }
    };
    low(r.left, extent_.left, extentOnEdge_[0]);
    low(r.top, extent_.top, extentOnEdge_[1]);
    high(r.right, extent_.right, extentOnEdge_[2]);
    high(r.bottom, extent_.bottom, extentOnEdge_[3]);
}

void VorlanDoc::ExtentRemove(const Rect& r) const {
    if (!extentValid_) {
        return;
    }
    const int32_t values[4] = {r.left, r.top, r.right, r.bottom};
    const int32_t edges[4] = {extent_.left, extent_.top, extent_.right, extent_.bottom};
    for (int i = 0; i < 4; ++i) {
        if (values[i] == edges[i] && --extentOnEdge_[i] == 0) {
            // The last item on that edge left it: the extent is worked out afresh when asked.
            extentValid_ = false;
            return;
        }
    }
}

void VorlanDoc::StoreBounds(const DiagramItem& item) const {
    const ItemHandle handle = item.handle_;
    if (handle > bounds_.size()) {
        bounds_.resize(handle);
    }
    ItemBoundsEntry& entry = bounds_[handle - 1];
    const Rect r = BoundsOf(item);
    if (!entry.present || !(entry.bounds == r)) {
        if (entry.present) {
            ExtentRemove(entry.bounds);
        } else {
            ++boundsCount_;
        }
        entry = ItemBoundsEntry{r, true};
        ExtentAdd(r);
    }
    spatial_.Set(handle, ItemReach(item, r));
}

void VorlanDoc::DropBounds(ItemHandle handle) const {
    spatial_.Remove(handle);
    if (handle == 0 || handle > bounds_.size() || !bounds_[handle - 1].present) {
        return;
    }
    ItemBoundsEntry& entry = bounds_[handle - 1];
    ExtentRemove(entry.bounds);
    entry = ItemBoundsEntry{};
    --boundsCount_;
}

void VorlanDoc::FlushBounds() const {
    if (boundsAll_) {
        // Every item is taken again, but one whose box is as it was costs the index nothing;
        // entries of items that left go.
        extentValid_ = false;
        for (const auto& item : items_) {
            StoreBounds(*item);
        }
        for (ItemHandle handle = 1; handle <= bounds_.size(); ++handle) {
            if (bounds_[handle - 1].present && Resolve(handle) == nullptr) {
                DropBounds(handle);
            }
        }
        boundsAll_ = false;
        return;
    }
    for (ItemHandle handle : boundsDirty_) {
        boundsMarked_[handle - 1] = 0;
        if (const DiagramItem* item = Resolve(handle)) {
            StoreBounds(*item);
        } else {
            DropBounds(handle);
        }
    }
    boundsDirty_.clear();
}

ItemList VorlanDoc::ItemsMeeting(const ReachBox& area) const {
    FlushBounds();
    const std::vector<ItemHandle> found = spatial_.Query(area);
    ItemList out;
    if (found.size() > items_.size() / 4) {
        // Much of the diagram: the list already has the order, and sorting would cost more.
        out.reserve(found.size());
        for (const auto& item : items_) {
            if (spatial_.BoxOf(item->handle_).Meets(area)) {
                out.push_back(item.get());
            }
        }
        return out;
    }
    // Sorted by keys read once each, rather than by comparisons that each visit two items.
    std::vector<std::pair<int64_t, DiagramItem*>> keyed;
    keyed.reserve(found.size());
    for (ItemHandle handle : found) {
        if (DiagramItem* item = Resolve(handle)) {
            keyed.emplace_back(item->listKey_, item);
        }
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(keyed.size());
    for (const auto& [key, item] : keyed) {
        out.push_back(item);
    }
    return out;
}

ItemList VorlanDoc::HoverCandidates(Point point) const {
    ItemList out = ItemsMeeting(PointReach(point));
    bool added = false;
    for (ItemHandle handle : hoverLabels_) {
        DiagramItem* label = Resolve(handle);
        if (label != nullptr && std::find(out.begin(), out.end(), label) == out.end()) {
            out.push_back(label);
            added = true;
        }
    }
    if (added) {
        std::sort(out.begin(), out.end(), ListOrder{});
    }
    return out;
}

std::optional<Rect> VorlanDoc::Extent() const {
    FlushBounds();
    if (!extentValid_) {
        extent_ = kNoBounds;
        std::fill(std::begin(extentOnEdge_), std::end(extentOnEdge_), 0);
        extentValid_ = true;
        for (const ItemBoundsEntry& entry : bounds_) {
            if (entry.present) {
                ExtentAdd(entry.bounds);
            }
        }
    }
    if (boundsCount_ == 0 || extent_.left > extent_.right || extent_.top > extent_.bottom) {
        return std::nullopt;
    }
    return extent_;
}

}  // namespace vorlan
