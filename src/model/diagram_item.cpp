#include "model/diagram_item.h"

#include <unordered_set>

#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

DiagramItem::DiagramItem() : id(Counters::NextItemId) {
    RaiseCounter(Counters::NextItemId);
}

DiagramItem::~DiagramItem() = default;

void DiagramItem::ResolveLinks() {}

int32_t DiagramItem::ClipboardSize() const {
    return 16;
}

void DiagramItem::ResolvePastedLinks(const PasteLookup&) {}

int32_t DiagramItem::TypeCode() const {
    return kItemCode;
}

void DiagramItem::MarkModified() {
    if (owner != nullptr) {
        owner->SetModifiedFlag(true);
    }
}

void DiagramItem::PlaceInView(const ViewPlacement& view) {
    // 64-bit so that a view scrolled to the far end of the canvas cannot overflow.
    const Rect visible = view.VisibleCanvasRect();
    const int64_t left = int64_t(visible.left) + 25;
    const int64_t top = int64_t(visible.top) + 25;
    const int64_t right = int64_t(visible.right) - 25;

    int64_t step = 0;
    if (IsTableCode(TypeCode())) {
        step = TableWidth + 10;
    } else if (TypeCode() == kLabelCode) {
        step = DefaultLabelWidth + 10;
    }

    // Only an identical top-left corner blocks a spot; collect them once.
    struct PointHash {
        size_t operator()(const Point& p) const {
            return std::hash<uint64_t>()((uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y));
        }
    };
    std::unordered_set<Point, PointHash> taken;
    if (VorlanDoc* doc = view.PlacementDocument()) {
        for (DiagramItem* item : doc->GetItems()) {
            if (item->id != id) {
                taken.insert(Point{item->x, item->y});
            }
        }
    }

    int64_t cx = left;
    int64_t cy = top;
    auto blocked = [&] {
        const bool representable =
            cx >= INT32_MIN && cx <= INT32_MAX && cy >= INT32_MIN && cy <= INT32_MAX;
        return representable && taken.count(Point{int32_t(cx), int32_t(cy)}) != 0;
    };
    // Every step visits a new spot, so this ends after at most one step per item.
    while (step != 0 && blocked()) {
        cx += step;
        if (cx > right) {
            cx = left;
            cy += 60;
        }
    }
    MarkModified();
    x = ClampToInt32(cx);
    y = ClampToInt32(cy);
}

Rect BoundsOf(const DiagramItem& item) {
    Rect r = kNoBounds;
    item.AddToBounds(r);
    return r;
}

}  // namespace vorlan
