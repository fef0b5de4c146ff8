#include "model/diagram_item.h"

#include <unordered_set>

#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

DiagramItem::DiagramItem() : id(Counters::NextItemId) {
    ++Counters::NextItemId;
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
    Rect area = view.VisibleCanvasRect();
    area.left += 25;
    area.top += 25;
    area.right -= 25;
    area.bottom -= 25;

    int32_t step = 0;
    if (IsTableCode(TypeCode())) {
        step = TableWidth + 10;
    } else if (TypeCode() == kLabelCode) {
        step = DefaultLabelWidth + 10;
    }

    // Only an identical top-left corner blocks a spot; collect them once.
    struct PointHash {
        size_t operator()(const Point& p) const {
            return std::hash<int64_t>()((int64_t(p.x) << 32) ^ uint32_t(p.y));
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

    Point candidate{area.left, area.top};
    while (taken.count(candidate) != 0) {
        if (step == 0) {
            break;  // no kind to step by: take the spot as it is
        }
        candidate.x += step;
        if (candidate.x > area.right) {
            candidate.x = area.left;
            candidate.y += 60;
        }
    }
    MarkModified();
    x = candidate.x;
    y = candidate.y;
}

}  // namespace vorlan
