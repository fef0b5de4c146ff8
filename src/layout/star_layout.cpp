#include "layout/star_layout.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "layout/end_routing.h"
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
constexpr int64_t kBesideGap = 50;  // as far as the columns of a star stand apart
// How far a table of a laid-out selection may step along its column to get out of the way.
constexpr int64_t kStepReach = 2000;

struct Box64 {
    int64_t left, top, right, bottom;
};

Box64 TableBox(const TableFrame& f) {
    return Box64{f.x, f.y, int64_t(f.x) + f.width, int64_t(f.y) + std::max(f.height, 0)};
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

// A piece of a drawn connector: the stubs, the runs to the middle line and the middle line.
struct Segment64 {
    int64_t x1, y1, x2, y2;
};

void AddSegments(const EndPlacement& e, std::vector<Segment64>& out) {
    auto border = [](Point p, int32_t side) {
        switch (side) {
            case BorderSide::Left:
                return Point{ClampToInt32(int64_t(p.x) + EndStub), p.y};
            case BorderSide::Right:
                return Point{ClampToInt32(int64_t(p.x) - EndStub), p.y};
            case BorderSide::Top:
                return Point{p.x, ClampToInt32(int64_t(p.y) + EndStub)};
            default:
                return Point{p.x, ClampToInt32(int64_t(p.y) - EndStub)};
        }
    };
    const Point pts[] = {border(e.fromPoint, e.fromSide), e.fromPoint, {e.midX, e.fromPoint.y},
                         {e.midX, e.toPoint.y},           e.toPoint,   border(e.toPoint, e.toSide)};
    for (size_t k = 0; k + 1 < std::size(pts); ++k) {
        out.push_back(Segment64{pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y});
    }
}

Box64 BoundsOf(const Segment64& s) {
    return Box64{std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2),
                 std::max(s.y1, s.y2)};
}

// Whether a horizontal or vertical piece runs through the inside of a box (along its border or
// out of it, as a stub does, is not through): it crosses the inside of the box one way and
// lies strictly within it the other.
bool RunsThrough(const Segment64& s, const Box64& b) {
    const Box64 r = BoundsOf(s);
    const bool horizontal = s.y1 == s.y2;
    const bool across =
        horizontal ? r.left < b.right && b.left < r.right : r.top < b.bottom && b.top < r.bottom;
    const bool within =
        horizontal ? b.top < r.top && r.top < b.bottom : b.left < r.left && r.left < b.right;
    return across && within;
}

Box64 Widened(const Box64& b, int64_t by) {
    return Box64{b.left - by, b.top - by, b.right + by, b.bottom + by};
}

Box64 Union(const Box64& a, const Box64& b) {
    return Box64{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

Box64 Shifted(const Box64& b, int64_t dx, int64_t dy) {
    return Box64{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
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
        widest = std::max<int64_t>(widest, f.width);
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
            tie.dx = (frames[nearest].width - int64_t(std::max(label->width, 0))) / 2;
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

// Boxes filed by the square cells they reach into, to find those near a place without looking
// at all of them.
class BoxGrid {
  public:
    explicit BoxGrid(const std::vector<Box64>& boxes) : boxes_(boxes), seen_(boxes.size(), 0) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (CellCount(boxes[i]) > kMostCells) {
                big_.push_back(int32_t(i));
            } else {
                Cells(boxes[i], [&](int64_t key) { cells_[key].push_back(int32_t(i)); });
            }
        }
    }
    // Calls `visit` once with the index of every box filed in a cell the area reaches into.
    template <typename Visit>
    void Near(const Box64& area, Visit visit) {
        ++stamp_;
        if (CellCount(area) > kMostCells + int64_t(boxes_.size())) {
            for (size_t i = 0; i < boxes_.size(); ++i) {
                visit(i);
            }
            return;
        }
        for (int32_t i : big_) {
            seen_[i] = stamp_;
            visit(size_t(i));
        }
        Cells(area, [&](int64_t key) {
            const auto it = cells_.find(key);
            if (it == cells_.end()) {
                return;
            }
            for (int32_t i : it->second) {
                if (seen_[i] != stamp_) {
                    seen_[i] = stamp_;
                    visit(size_t(i));
                }
            }
        });
    }

  private:
    static constexpr int64_t kCell = 256;
    static constexpr int64_t kMostCells = 1024;  // a box reaching into more is always near
    static int64_t Floor(int64_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
    static int64_t CellCount(const Box64& b) {
        return (Floor(b.right) - Floor(b.left) + 1) * (Floor(b.bottom) - Floor(b.top) + 1);
    }
    template <typename Each>
    void Cells(const Box64& b, Each each) {
        const int64_t x0 = Floor(b.left);
        const int64_t x1 = Floor(b.right);
        const int64_t y0 = Floor(b.top);
        const int64_t y1 = Floor(b.bottom);
        // Cells are numbered by their place in the coordinate range, which has room for
        // 2^24 of them each way.
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                each((y << 32) ^ (x & 0xffffffff));
            }
        }
    }
    const std::vector<Box64>& boxes_;
    std::unordered_map<int64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> big_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
};

// The tables that keep their places which each table laid out is joined to: (index among
// all tables, frame).
using FixedLinks = std::vector<std::vector<std::pair<int64_t, TableFrame>>>;

FixedLinks FixedNeighbours(const std::vector<Relationship*>& touched,
                           const std::unordered_map<const DiagramItem*, int32_t>& tableIndex,
                           const std::vector<int32_t>& scoped) {
    int32_t n = 0;
    for (int32_t s : scoped) {
        n = std::max(n, s + 1);
    }
    FixedLinks links(static_cast<size_t>(n));
    for (const Relationship* rel : touched) {
        const int32_t a = tableIndex.at(rel->fromTable);
        const int32_t b = tableIndex.at(rel->toTable);
        if (scoped[a] >= 0 && scoped[b] < 0) {
            links[scoped[a]].emplace_back(b, LayoutFrame(*rel->toTable));
        } else if (scoped[b] >= 0 && scoped[a] < 0) {
            links[scoped[b]].emplace_back(a, LayoutFrame(*rel->fromTable));
        }
    }
    return links;
}

// A centre whose links to tables left in place all leave on one side gets its own dimensions
// on the other side, where they cannot stand in the way of those links.
void TurnFromFixedNeighbours(layout::StarRoles& roles, const std::vector<TableFrame>& frames,
                             const FixedLinks& fixed) {
    const size_t n = roles.level.size();
    std::vector<int32_t> away(n, 0);
    for (size_t c = 0; c < n; ++c) {
        if (roles.level[c] != 0 || fixed[c].empty()) {
            continue;
        }
        const int64_t middle = int64_t(frames[c].x) * 2 + frames[c].width;
        int left = 0;
        int right = 0;
        for (const auto& [key, f] : fixed[c]) {
            (int64_t(f.x) * 2 + f.width < middle ? left : right) += 1;
        }
        away[c] = left > 0 && right == 0 ? 1 : right > 0 && left == 0 ? -1 : 0;
    }
    std::vector<int32_t> byLevel(n);
    for (size_t i = 0; i < n; ++i) {
        byLevel[i] = int32_t(i);
    }
    std::stable_sort(byLevel.begin(), byLevel.end(),
                     [&](int32_t a, int32_t b) { return roles.level[a] < roles.level[b]; });
    for (int32_t m : byLevel) {
        if (roles.level[m] == 1 && roles.centresOf[m].size() == 1 &&
            away[roles.centresOf[m].front()] != 0) {
            roles.side[m] = away[roles.centresOf[m].front()];
        } else if (roles.level[m] >= 2) {
            roles.side[m] = roles.side[roles.parent[m]];
        }
    }
}

// Where the laid-out selection goes among the tables that keep their places. The selection
// moves as one block, as laid out or mirrored, to one of a few places: the fact most joined to
// the rest where it stood, or the table most joined to it beside the table it joins; where it
// started; right (or left) of everything. A few of its tables may step up or down their column
// into a free place. Of these the one wins where no table overlaps another (with room to
// spare) and fewest connectors run under tables: those of the block to the rest, the rest's
// own, and the block's own under the rest's tables.
std::vector<Box64> PlaceClearOfTheRest(
    std::vector<Box64> planned, const std::vector<TableFrame>& frames,
    const layout::StarRoles& roles, const std::vector<layout::StarNode>& nodes,
    const ItemList& allTables, const std::vector<int32_t>& scoped,
    const std::unordered_map<const DiagramItem*, int32_t>& tableIndex,
    const ItemList& relationships, const FixedLinks& fixedLinks) {
    const size_t n = planned.size();
    std::vector<Box64> fixed;
    std::vector<int32_t> fixedOf(allTables.size(), -1);
    std::vector<TableFrame> fixedFrames;
    int64_t rightmost = INT64_MIN;
    int64_t leftmost = INT64_MAX;
    for (size_t i = 0; i < allTables.size(); ++i) {
        if (scoped[i] < 0) {
            fixedOf[i] = int32_t(fixed.size());
            fixedFrames.push_back(LayoutFrame(*static_cast<Table*>(allTables[i])));
            fixed.push_back(TableBox(fixedFrames.back()));
            rightmost = std::max(rightmost, fixed.back().right);
            leftmost = std::min(leftmost, fixed.back().left);
        }
    }
    if (fixed.empty()) {
        return planned;
    }
    // The links: among the block, into the rest, and the rest's own as they are drawn now.
    struct Link {
        int32_t from, to;  // index in the block, or -1 - index among the fixed tables
    };
    std::vector<Link> links;
    std::vector<Segment64> restLines;
    for (const DiagramItem* item : relationships) {
        const auto* rel = static_cast<const Relationship*>(item);
        if (rel->fromTable == nullptr || rel->toTable == nullptr) {
            continue;
        }
        const int32_t a = tableIndex.at(rel->fromTable);
        const int32_t b = tableIndex.at(rel->toTable);
        const int32_t la = scoped[a] >= 0 ? scoped[a] : -1 - fixedOf[a];
        const int32_t lb = scoped[b] >= 0 ? scoped[b] : -1 - fixedOf[b];
        if (la < 0 && lb < 0) {
            AddSegments(EndPlacement{rel->fromPoint, rel->fromSide, rel->toPoint, rel->toSide,
                                     rel->midX, rel->midY},
                        restLines);
            continue;
        }
        links.push_back(Link{la, lb});
    }
    // The table the block hangs on: most joined to the rest, a fact before a dimension.
    int32_t anchor = -1;
    for (size_t i = 0; i < n; ++i) {
        const size_t count = fixedLinks[i].size();
        if (count == 0) {
            continue;
        }
        const size_t anchorCount = anchor < 0 ? 0 : fixedLinks[anchor].size();
        if (anchor < 0 || count > anchorCount ||
            (count == anchorCount && nodes[i].fact && !nodes[anchor].fact)) {
            anchor = int32_t(i);
        }
    }
    int32_t anchorNeighbour = -1;  // among the fixed tables
    if (anchor >= 0) {
        for (const Link& l : links) {
            if (l.from == anchor && l.to < 0) {
                anchorNeighbour = -1 - l.to;
                break;
            }
            if (l.to == anchor && l.from < 0) {
                anchorNeighbour = -1 - l.from;
                break;
            }
        }
    }

    Box64 all = planned.front();
    for (const Box64& b : planned) {
        all = Union(all, b);
    }
    std::vector<Box64> mirrored(planned);
    for (Box64& b : mirrored) {
        b = Box64{all.left + all.right - b.right, b.top, all.left + all.right - b.left, b.bottom};
    }

    struct Candidate {
        std::vector<Box64> boxes;
        int32_t preference;
        int64_t stepped = 0;  // how far tables stepped along their columns
        bool anchorStays = false;
    };
    std::vector<Candidate> candidates;
    auto translated = [](const std::vector<Box64>& base, int64_t dx, int64_t dy) {
        std::vector<Box64> out(base);
        for (Box64& b : out) {
            b = Shifted(b, dx, dy);
        }
        return out;
    };
    const bool factAnchor = anchor >= 0 && nodes[anchor].fact;
    for (const std::vector<Box64>* base : {&planned, &mirrored}) {
        if (anchor >= 0) {
            const Box64& a = (*base)[anchor];
            candidates.push_back(
                Candidate{translated(*base, frames[anchor].x - a.left, frames[anchor].y - a.top),
                          factAnchor ? 0 : 1, 0, true});
            if (!factAnchor && anchorNeighbour >= 0) {
                const Box64& f = fixed[anchorNeighbour];
                const int64_t top = OnGrid((f.top + f.bottom) / 2 - (a.bottom - a.top) / 2);
                for (int64_t left : {OnGrid(f.left - kBesideGap - (a.right - a.left)),
                                     OnGrid(f.right + kBesideGap)}) {
                    candidates.push_back(
                        Candidate{translated(*base, left - a.left, top - a.top), 0});
                }
            }
        }
        candidates.push_back(Candidate{*base, 2});
        // Right of the rest, or left of it where the range ends first.
        const int64_t width = all.right - all.left;
        const int64_t right = OnGrid(rightmost + kGroupGap);
        const int64_t left =
            right + width <= int64_t(INT32_MAX) ? right : OnGrid(leftmost - kGroupGap - width);
        candidates.push_back(Candidate{translated(*base, left - all.left, 0), 3});
    }

    std::vector<Box64> restBounds;
    for (const Segment64& line : restLines) {
        restBounds.push_back(BoundsOf(line));
    }
    BoxGrid fixedGrid(fixed);
    BoxGrid restGrid(restBounds);

    // A few tables of the block that are in the way step up or down their column to the
    // nearest free place; the rest of the block stands as laid out.
    const size_t maxSteps = std::max<size_t>(1, n / 4);
    std::vector<int32_t> byLevel(n);
    for (size_t i = 0; i < n; ++i) {
        byLevel[i] = int32_t(i);
    }
    std::stable_sort(byLevel.begin(), byLevel.end(),
                     [&](int32_t a, int32_t b) { return roles.level[a] < roles.level[b]; });
    auto stepAside = [&](Candidate& c) {
        BoxGrid blockGrid(c.boxes);  // where the tables stood before any stepped
        std::vector<size_t> stepped;
        // Calls `visit` with every table of the block that may be near the area.
        auto nearInBlock = [&](const Box64& area, auto visit) {
            blockGrid.Near(area, visit);
            for (size_t k : stepped) {
                visit(k);
            }
        };
        // Whether a table of the block, put at `b`, stands on another table or under one of
        // the rest's connectors.
        auto blocked = [&](const Box64& b, size_t self) {
            bool hit = false;
            const Box64 wide = Widened(b, kSelectionClearance);
            fixedGrid.Near(wide, [&](size_t f) { hit = hit || Overlap(wide, fixed[f]); });
            nearInBlock(Widened(b, kSingleGap), [&](size_t k) {
                hit = hit || (k != self && Overlap(Widened(c.boxes[k], kSingleGap), b));
            });
            restGrid.Near(b, [&](size_t r) { hit = hit || RunsThrough(restLines[r], b); });
            return hit;
        };
        for (int32_t m : byLevel) {
            Box64& b = c.boxes[m];
            if ((m == anchor && c.anchorStays) || !blocked(b, size_t(m))) {
                continue;
            }
            if (stepped.size() == maxSteps) {
                return false;
            }
            // Just above or below each thing in the column nearby.
            std::vector<int64_t> moves;
            auto around = [&](const Box64& o, int64_t room) {
                if (o.left - room < b.right && b.left < o.right + room) {
                    moves.push_back(OnGrid(o.bottom + room - b.top + SnapStep));
                    moves.push_back(OnGrid(o.top - room - b.bottom - SnapStep));
                }
            };
            const Box64 column{b.left - kSelectionClearance, b.top - kStepReach,
                               b.right + kSelectionClearance, b.bottom + kStepReach};
            fixedGrid.Near(column, [&](size_t f) { around(fixed[f], kSelectionClearance); });
            nearInBlock(column, [&](size_t k) {
                if (k != size_t(m)) {
                    around(c.boxes[k], kSingleGap);
                }
            });
            restGrid.Near(column, [&](size_t r) { around(restBounds[r], 0); });
            std::sort(moves.begin(), moves.end(), [](int64_t p, int64_t q) {
                return std::abs(p) != std::abs(q) ? std::abs(p) < std::abs(q) : p < q;
            });
            const auto free = std::find_if(moves.begin(), moves.end(), [&](int64_t dy) {
                return std::abs(dy) <= kStepReach && !blocked(Shifted(b, 0, dy), size_t(m));
            });
            if (free == moves.end()) {
                return false;
            }
            b = Shifted(b, 0, *free);
            c.stepped += std::abs(*free);
            stepped.push_back(size_t(m));
        }
        return true;
    };

    // Overlaps first, then connectors under tables.
    auto cost = [&](const std::vector<Box64>& boxes) {
        std::vector<layout::RouteTask> tasks;
        for (const Link& l : links) {
            auto frameOf = [&](int32_t end, int64_t& key) {
                if (end < 0) {
                    key = -1 - int64_t(end);
                    return fixedFrames[size_t(-1 - end)];
                }
                key = int64_t(fixed.size()) + end;
                TableFrame f = frames[end];
                f.x = Clamp(boxes[end].left);
                f.y = Clamp(boxes[end].top);
                return f;
            };
            layout::RouteTask task;
            task.from = frameOf(l.from, task.fromTable);
            task.to = frameOf(l.to, task.toTable);
            tasks.push_back(task);
        }
        const std::vector<EndPlacement> routes = layout::RouteRelationships(tasks);
        std::vector<Segment64> blockLines;   // among the block
        std::vector<Segment64> bridgeLines;  // between the block and the rest
        for (size_t k = 0; k < links.size(); ++k) {
            AddSegments(routes[k],
                        links[k].from >= 0 && links[k].to >= 0 ? blockLines : bridgeLines);
        }
        int64_t total = 0;
        BoxGrid blockGrid(boxes);
        for (const Box64& b : boxes) {
            const Box64 wide = Widened(b, kSelectionClearance);
            fixedGrid.Near(wide, [&](size_t f) { total += Overlap(wide, fixed[f]) ? 1000 : 0; });
            restGrid.Near(b, [&](size_t r) { total += RunsThrough(restLines[r], b) ? 1 : 0; });
        }
        for (const auto* lines : {&blockLines, &bridgeLines}) {
            for (const Segment64& line : *lines) {
                fixedGrid.Near(BoundsOf(line),
                               [&](size_t f) { total += RunsThrough(line, fixed[f]) ? 1 : 0; });
            }
        }
        for (const Segment64& line : bridgeLines) {
            blockGrid.Near(BoundsOf(line),
                           [&](size_t k) { total += RunsThrough(line, boxes[k]) ? 1 : 0; });
        }
        return total;
    };

    size_t best = candidates.size();
    std::tuple<int64_t, int32_t, int64_t> bestScore{};
    for (size_t k = 0; k < candidates.size(); ++k) {
        Candidate& c = candidates[k];
        const bool inRange = std::all_of(c.boxes.begin(), c.boxes.end(), [](const Box64& b) {
            return b.left >= INT32_MIN && b.top >= INT32_MIN && b.right <= INT32_MAX &&
                   b.bottom <= INT32_MAX;
        });
        if (!inRange || (c.preference < 2 && !stepAside(c))) {
            continue;
        }
        const std::tuple<int64_t, int32_t, int64_t> score{cost(c.boxes), c.preference, c.stepped};
        if (best == candidates.size() || score < bestScore) {
            best = k;
            bestScore = score;
        }
    }
    return best == candidates.size() ? planned : std::move(candidates[best].boxes);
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
        extents[i] = NodeExtent{h, 0, 0, frames[i].width, h};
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
    layout::StarRoles roles = layout::FindStars(nodes, edges);
    FixedLinks fixedLinks;
    if (selectionOnly) {
        fixedLinks = FixedNeighbours(touched, tableIndex, scoped);
        TurnFromFixedNeighbours(roles, frames, fixedLinks);
    }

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
                out[m] = Box64{x, y, x + frames[m].width, y + extents[m].height};
            }
        }
        return out;
    };
    std::vector<Box64> planned = place(originX, originY);
    if (selectionOnly) {
        planned = PlaceClearOfTheRest(std::move(planned), frames, roles, nodes, allTables, scoped,
                                      tableIndex, relationships, fixedLinks);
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
