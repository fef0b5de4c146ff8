#include "layout/star_layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "layout/end_routing.h"
#include "layout/frame_width.h"
#include "layout/group_geometry.h"
#include "layout/packing.h"
#include "layout/star_structure.h"
#include "model/document_changes.h"
#include "model/item_state.h"
#include "model/layout.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

namespace {

using layout::Extent;
using layout::NodeExtent;
using layout::Placed;

constexpr int32_t kLineHeight = 12;  // the row pitch of the normal font on screen
constexpr int64_t kGroupGap = 60;
constexpr int64_t kSingleGap = 24;
// A label whose middle is farther than this from every table is not beside one; it goes
// centred just above the nearest table instead of keeping its distance.
constexpr int64_t kLabelReach = 60;
constexpr int64_t kLabelLift = 10;
constexpr int64_t kSelectionClearance = 40;

struct Box64 {
    int64_t left, top, right, bottom;
};

Box64 TableBox(const TableFrame& f) {
    return Box64{f.x, f.y, int64_t(f.x) + layout::FrameWidth(f),
                 int64_t(f.y) + std::max(f.height, 0)};
}

bool Overlap(const Box64& a, const Box64& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Distance between two boxes; 0 when they touch or overlap.
double Gap(const Box64& a, const Box64& b) {
    const double dx = double(std::max<int64_t>({0, a.left - b.right, b.left - a.right}));
    const double dy = double(std::max<int64_t>({0, a.top - b.bottom, b.top - a.bottom}));
    return std::sqrt(dx * dx + dy * dy);
}

struct LabelTie {
    TextLabel* label;
    int32_t table;  // index among the tables laid out
    int64_t dx;
    int64_t dy;
};

// Ties each label to the table nearest to its middle (the first one in document order on
// ties). Tables sorted by left edge let the search stop once the horizontal distance alone is
// too far.
std::vector<LabelTie> TieLabels(const std::vector<TextLabel*>& labels,
                                const std::vector<TableFrame>& frames) {
    std::vector<LabelTie> ties;
    if (frames.empty()) {
        return ties;
    }
    std::vector<int32_t> byLeft(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        byLeft[i] = int32_t(i);
    }
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [&](int32_t a, int32_t b) { return frames[a].x < frames[b].x; });
    // Every right edge lies within the widest width of its left edge.
    int64_t widest = 0;
    for (const TableFrame& f : frames) {
        widest = std::max<int64_t>(widest, layout::FrameWidth(f));
    }
    for (TextLabel* label : labels) {
        // The label's middle stands for it: a title centred over a star belongs to the fact
        // under it rather than to a dimension whose corner happens to be as close.
        const int64_t cx = int64_t(label->x) + std::max(label->width, 0) / 2;
        const int64_t cy = int64_t(label->y) + std::max(label->height, 0) / 2;
        const Box64 box{cx, cy, cx, cy};
        const auto start =
            std::lower_bound(byLeft.begin(), byLeft.end(), box.left,
                             [&](int32_t t, int64_t x) { return frames[t].x + widest < x; });
        double best = -1;
        double bestCentre = 0;
        int32_t nearest = -1;
        // Nearest by the distance to the table's box; between tables as near as that, the one
        // whose header the label is nearest to, as a title heads its table.
        auto consider = [&](int32_t t) {
            const Box64 tb = TableBox(frames[t]);
            const double d = Gap(box, tb);
            const double c = std::hypot(double(tb.left + tb.right) / 2 - double(cx),
                                        double(tb.top) - double(cy));
            if (best < 0 || d < best ||
                (d == best && (c < bestCentre || (c == bestCentre && t < nearest)))) {
                best = d;
                bestCentre = c;
                nearest = t;
            }
        };
        for (auto it = start; it != byLeft.end(); ++it) {
            if (best >= 0 && double(frames[*it].x) - double(box.right) > best) {
                break;
            }
            consider(*it);
        }
        for (auto it = start; it != byLeft.begin();) {
            --it;
            if (best >= 0 && double(box.left) - (double(frames[*it].x) + widest) > best) {
                // Tables further left have left edges further left still, but a wide one may
                // reach back, at most by the widest width.
                break;
            }
            consider(*it);
        }
        LabelTie tie{label, nearest, int64_t(label->x) - frames[nearest].x,
                     int64_t(label->y) - frames[nearest].y};
        if (best > double(kLabelReach)) {
            tie.dx = (layout::FrameWidth(frames[nearest]) - int64_t(std::max(label->width, 0))) / 2;
            tie.dy = -(int64_t(std::max(label->height, 0)) + kLabelLift);
        }
        ties.push_back(tie);
    }
    return ties;
}

// Positions on the grid of the end points (SnapStep), so that tables with headers of one
// height offer ends at the same heights and their connectors can run straight. Moves by at
// most 2, less than any gap the layout leaves.
int64_t OnGrid(int64_t v) {
    const int64_t r = ((v % SnapStep) + SnapStep) % SnapStep;
    return r * 2 > SnapStep ? v + (SnapStep - r) : v - r;
}

int32_t Clamp(int64_t v) {
    return ClampToInt32(v);
}

}  // namespace

TableFrame LayoutFrame(const Table& table) {
    if (table.height > 0) {
        return TableFrame{table.x, table.y, table.height, table.headerHeight, table.width};
    }
    // As the table layout lays it out, but from the table's top: a table near the end of the
    // coordinate range keeps its size.
    const int64_t header = int64_t(kLineHeight) + 2 * TextMargin;
    const int64_t body = DrawnRowCount(table) * kLineHeight + 2 * TextMargin;
    return TableFrame{table.x, table.y, ClampToInt32(header + body), int32_t(header), table.width};
}

LayoutPlan PlanStarLayout(const VorlanDoc& document, LayoutScope scope) {
    LayoutPlan plan;
    const bool selectionOnly = scope == LayoutScope::Selection;
    const ItemList allTables = document.GetTables();
    std::unordered_map<const DiagramItem*, int32_t> tableIndex;  // among all tables
    std::vector<int32_t> scoped(allTables.size(), -1);           // index among those laid out
    std::vector<Table*> tables;
    std::vector<TableFrame> frames;
    for (size_t i = 0; i < allTables.size(); ++i) {
        tableIndex.emplace(allTables[i], int32_t(i));
        if (!selectionOnly || allTables[i]->selected) {
            scoped[i] = int32_t(tables.size());
            tables.push_back(static_cast<Table*>(allTables[i]));
            frames.push_back(LayoutFrame(*tables.back()));
        }
    }
    if (tables.empty()) {
        return plan;
    }
    std::vector<TextLabel*> labels;
    for (DiagramItem* item : document.GetLabels()) {
        if (!selectionOnly || item->selected) {
            labels.push_back(static_cast<TextLabel*>(item));
        }
    }
    const std::vector<LabelTie> ties = TieLabels(labels, frames);

    // Each table's room in a column: its box and its labels'.
    const size_t n = tables.size();
    std::vector<NodeExtent> extents(n);
    std::vector<layout::StarNode> nodes(n);
    for (size_t i = 0; i < n; ++i) {
        const int64_t h = std::max(frames[i].height, 0);
        extents[i] = NodeExtent{h, 0, 0, layout::FrameWidth(frames[i]), h};
    }
    for (const LabelTie& tie : ties) {
        NodeExtent& e = extents[tie.table];
        e.left = std::min(e.left, tie.dx);
        e.top = std::min(e.top, tie.dy);
        e.right = std::max(e.right, tie.dx + std::max(tie.label->width, 0));
        e.bottom = std::max(e.bottom, tie.dy + std::max(tie.label->height, 0));
    }
    for (size_t i = 0; i < n; ++i) {
        nodes[i] = layout::StarNode{tables[i]->TypeCode() == kFactCode, extents[i].Height(),
                                    frames[i].x, frames[i].y};
    }

    // Links among the tables laid out shape the stars; every link touching one is re-routed.
    const ItemList relationships = document.GetRelationships();
    std::vector<std::pair<int32_t, int32_t>> edges;
    std::vector<Relationship*> touched;
    for (DiagramItem* item : relationships) {
        auto* rel = static_cast<Relationship*>(item);
        if (rel->fromTable == nullptr || rel->toTable == nullptr) {
            continue;
        }
        const int32_t a = scoped[tableIndex.at(rel->fromTable)];
        const int32_t b = scoped[tableIndex.at(rel->toTable)];
        if (a >= 0 && b >= 0) {
            edges.emplace_back(a, b);
        }
        if (a >= 0 || b >= 0) {
            touched.push_back(rel);
        }
    }
    const layout::StarRoles roles = layout::FindStars(nodes, edges);

    // Each group in its own box; lone tables stacked into columns as tall as a typical star.
    std::vector<int32_t> groupOf(n, -1);
    for (size_t g = 0; g < roles.groups.size(); ++g) {
        for (int32_t m : roles.groups[g].members) {
            groupOf[m] = int32_t(g);
        }
    }
    std::vector<std::vector<std::pair<int32_t, int32_t>>> groupEdges(roles.groups.size());
    for (auto e : edges) {
        groupEdges[groupOf[e.first]].push_back(e);
    }
    std::vector<Placed> positions(n);
    std::vector<std::vector<int32_t>> boxMembers;
    std::vector<Extent> boxExtents;
    std::vector<int32_t> lone;
    std::vector<int64_t> starHeights;
    for (size_t g = 0; g < roles.groups.size(); ++g) {
        const auto& group = roles.groups[g];
        if (group.members.size() == 1) {
            lone.push_back(group.members.front());
            continue;
        }
        boxExtents.push_back(
            layout::PlaceGroup(group, roles, nodes, extents, groupEdges[g], positions));
        boxMembers.push_back(group.members);
        starHeights.push_back(boxExtents.back().bottom - boxExtents.back().top);
    }
    int64_t stackLimit = 0;
    if (!starHeights.empty()) {
        std::nth_element(starHeights.begin(), starHeights.begin() + starHeights.size() / 2,
                         starHeights.end());
        stackLimit = starHeights[starHeights.size() / 2];
    }
    for (size_t k = 0; k < lone.size();) {
        std::vector<int32_t> stack;
        int64_t y = 0;
        Extent ext{0, 0, 0, 0};
        bool first = true;
        while (k < lone.size()) {
            const int32_t t = lone[k];
            const NodeExtent& e = extents[t];
            if (!first && y + e.Height() > stackLimit) {
                break;
            }
            positions[t] = Placed{0, y - e.top};
            ext = first ? Extent{e.left, 0, e.right, e.Height()}
                        : Extent{std::min(ext.left, e.left), 0, std::max(ext.right, e.right),
                                 y + e.Height()};
            y += e.Height() + kSingleGap;
            stack.push_back(t);
            first = false;
            ++k;
        }
        boxMembers.push_back(std::move(stack));
        boxExtents.push_back(ext);
    }

    std::vector<layout::Box> boxes;
    for (const Extent& e : boxExtents) {
        boxes.push_back(layout::Box{e.right - e.left, e.bottom - e.top});
    }
    const std::vector<Placed> packed = layout::PackRows(boxes, kGroupGap);

    // The layout starts where the items it moves started.
    int64_t originX = frames.front().x;
    int64_t originY = frames.front().y;
    for (const TableFrame& f : frames) {
        originX = std::min<int64_t>(originX, f.x);
        originY = std::min<int64_t>(originY, f.y);
    }
    for (const LabelTie& tie : ties) {
        originX = std::min<int64_t>(originX, tie.label->x);
        originY = std::min<int64_t>(originY, tie.label->y);
    }
    // The whole layout must fit the coordinate range, or tables pushed against its end would
    // pile up; then on the grid itself, so that a second layout starts from the same corner.
    int64_t width = 0;
    int64_t height = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
        width = std::max(width, packed[b].x + boxes[b].width);
        height = std::max(height, packed[b].y + boxes[b].height);
    }
    auto fit = [](int64_t origin, int64_t size) {
        return OnGrid(std::clamp<int64_t>(
            origin, INT32_MIN + int64_t(SnapStep),
            std::max<int64_t>(INT32_MIN + int64_t(SnapStep), INT32_MAX - size - SnapStep)));
    };
    originX = fit(originX, width);
    originY = fit(originY, height);
    auto place = [&](int64_t ox, int64_t oy) {
        std::vector<Box64> out(n);
        for (size_t b = 0; b < boxMembers.size(); ++b) {
            for (int32_t m : boxMembers[b]) {
                const int64_t x = ox + OnGrid(packed[b].x + positions[m].x - boxExtents[b].left);
                const int64_t y = oy + OnGrid(packed[b].y + positions[m].y - boxExtents[b].top);
                out[m] = Box64{x, y, x + layout::FrameWidth(frames[m]), y + extents[m].height};
            }
        }
        return out;
    };
    std::vector<Box64> planned = place(originX, originY);
    if (selectionOnly) {
        // Stay clear of the tables that keep their places; right of all of them if need be.
        Box64 all = planned.front();
        for (const Box64& b : planned) {
            all = Box64{std::min(all.left, b.left), std::min(all.top, b.top),
                        std::max(all.right, b.right), std::max(all.bottom, b.bottom)};
        }
        bool clash = false;
        int64_t rightmost = INT64_MIN;
        int64_t leftmost = INT64_MAX;
        for (size_t i = 0; i < allTables.size(); ++i) {
            if (scoped[i] >= 0) {
                continue;
            }
            const Box64 b = TableBox(LayoutFrame(*static_cast<Table*>(allTables[i])));
            rightmost = std::max(rightmost, b.right);
            leftmost = std::min(leftmost, b.left);
            const Box64 wide{b.left - kSelectionClearance, b.top - kSelectionClearance,
                             b.right + kSelectionClearance, b.bottom + kSelectionClearance};
            if (!clash && Overlap(wide, all)) {
                clash = std::any_of(planned.begin(), planned.end(),
                                    [&](const Box64& p) { return Overlap(wide, p); });
            }
        }
        if (clash) {
            // Right of the rest, or left of it where the range ends first.
            const int64_t shift = all.left - originX;
            const int64_t right = OnGrid(rightmost + kGroupGap) - shift;
            originX = right + width <= int64_t(INT32_MAX)
                          ? right
                          : OnGrid(leftmost - kGroupGap - (all.right - all.left)) - shift;
            planned = place(originX, originY);
        }
    }

    for (size_t i = 0; i < n; ++i) {
        const Point p{Clamp(planned[i].left), Clamp(planned[i].top)};
        frames[i].x = p.x;
        frames[i].y = p.y;
        plan.tables.push_back(PlannedPosition{tables[i], p});
        if (tables[i]->height <= 0) {
            plan.heights.push_back(
                PlannedHeights{tables[i], frames[i].height, frames[i].headerHeight});
        }
    }
    for (const LabelTie& tie : ties) {
        plan.labels.push_back(
            PlannedPosition{tie.label, Point{Clamp(int64_t(frames[tie.table].x) + tie.dx),
                                             Clamp(int64_t(frames[tie.table].y) + tie.dy)}});
    }

    std::vector<layout::RouteTask> tasks;
    for (Relationship* rel : touched) {
        auto frameOf = [&](const Table* t, int64_t& key) {
            key = tableIndex.at(t);
            const int32_t s = scoped[key];
            return s >= 0 ? frames[s] : LayoutFrame(*t);
        };
        layout::RouteTask task;
        task.from = frameOf(rel->fromTable, task.fromTable);
        task.to = frameOf(rel->toTable, task.toTable);
        tasks.push_back(task);
    }
    const std::vector<EndPlacement> routes = layout::RouteRelationships(tasks);
    for (size_t i = 0; i < touched.size(); ++i) {
        plan.relationships.push_back(PlannedRelationship{touched[i], routes[i]});
    }
    return plan;
}

bool ApplyLayoutPlan(VorlanDoc& document, const LayoutPlan& plan) {
    // Everything the plan places, with its geometry before, for one step of the history.
    std::vector<DiagramItem*> touched;
    for (const auto* list : {&plan.tables, &plan.labels}) {
        for (const PlannedPosition& p : *list) {
            if (p.item != nullptr && p.item->owner == &document) {
                touched.push_back(p.item);
            }
        }
    }
    for (const PlannedRelationship& r : plan.relationships) {
        if (r.relationship != nullptr && r.relationship->owner == &document) {
            touched.push_back(r.relationship);
        }
    }
    std::vector<ItemGeometry> before;
    before.reserve(touched.size());
    for (const DiagramItem* item : touched) {
        before.push_back(GeometryOf(*item));
    }

    document.BeginEdit("Star Layout");
    for (const PlannedHeights& h : plan.heights) {
        if (h.table != nullptr && h.table->owner == &document && h.table->height <= 0) {
            h.table->height = h.height;
            h.table->headerHeight = h.headerHeight;
        }
    }
    auto move = [&](const PlannedPosition& p) {
        if (p.item == nullptr || p.item->owner != &document) {
            return;
        }
        // Wrapping differences land exactly on the planned point whatever the distance.
        const auto dx = static_cast<int32_t>(uint32_t(p.position.x) - uint32_t(p.item->x));
        const auto dy = static_cast<int32_t>(uint32_t(p.position.y) - uint32_t(p.item->y));
        if (dx != 0 || dy != 0) {
            p.item->MoveBy(dx, dy);
        }
    };
    for (const PlannedPosition& p : plan.tables) {
        move(p);
    }
    for (const PlannedPosition& p : plan.labels) {
        move(p);
    }
    for (const PlannedRelationship& r : plan.relationships) {
        Relationship* rel = r.relationship;
        if (rel != nullptr && rel->owner == &document) {
            rel->SetEnds(r.ends);
        }
    }
    std::vector<GeometryChange::Entry> entries;
    for (size_t i = 0; i < touched.size(); ++i) {
        const ItemGeometry after = GeometryOf(*touched[i]);
        if (!(after == before[i])) {
            entries.push_back({touched[i]->Handle(), before[i], after});
        }
    }
    const bool changed = !entries.empty();
    if (changed) {
        document.Record(std::make_unique<GeometryChange>(std::move(entries)));
    }
    document.EndEdit();
    return changed;
}

}  // namespace vorlan
