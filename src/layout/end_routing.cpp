#include "layout/end_routing.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "layout/packing.h"
#include "model/table.h"

namespace vorlan::layout {

namespace {

constexpr int64_t kEndSpacing = 3 * SnapStep;  // keeps crow's feet on one side apart
constexpr int64_t kMiddleStep = 10;            // between nested middle lines
constexpr int64_t kLoopStep = 4;               // between loops beside a column
// Wanted heights of loop ends lie this far outside every height a table can have.
constexpr int64_t kBeyond = int64_t(1) << 33;

// One connector of a corridor: the heights of its ends at the left and at the right.
struct Crossing {
    int64_t left;
    int64_t right;
};

bool Inside(int64_t y, int64_t a, int64_t b) {
    return std::min(a, b) < y && y < std::max(a, b);
}

// Crossings between i and j when i's middle line lies left of j's: i's right-hand part passes
// j's middle line, and j's left-hand part passes i's.
int Cost(const Crossing& i, const Crossing& j) {
    return (Inside(i.right, j.left, j.right) ? 1 : 0) + (Inside(j.left, i.left, i.right) ? 1 : 0);
}

// An order of middle lines from left to right with few crossings: from a few natural starting
// orders, neighbours are swapped while that removes crossings (a swap changes only the pair).
std::vector<size_t> LeastCrossingOrder(const std::vector<Crossing>& lines) {
    const size_t k = lines.size();
    constexpr size_t kPasses = 64;
    constexpr size_t kCompared = 400;  // beyond this the first starting order is kept
    auto improve = [&](std::vector<size_t>& order) {
        for (size_t pass = 0; pass < kPasses; ++pass) {
            bool swapped = false;
            for (size_t p = 0; p + 1 < k; ++p) {
                const Crossing& a = lines[order[p]];
                const Crossing& b = lines[order[p + 1]];
                if (Cost(b, a) < Cost(a, b)) {
                    std::swap(order[p], order[p + 1]);
                    swapped = true;
                }
            }
            if (!swapped) {
                break;
            }
        }
    };
    auto total = [&](const std::vector<size_t>& order) {
        int64_t sum = 0;
        for (size_t p = 0; p < k; ++p) {
            for (size_t q = p + 1; q < k; ++q) {
                sum += Cost(lines[order[p]], lines[order[q]]);
            }
        }
        return sum;
    };
    // Starting orders: lines nesting toward the right-hand ends, toward the left-hand ends.
    std::vector<std::vector<size_t>> starts;
    for (int variant = 0; variant < (k <= kCompared ? 4 : 1); ++variant) {
        std::vector<size_t> order(k);
        for (size_t i = 0; i < k; ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Crossing& x = lines[a];
            const Crossing& y = lines[b];
            const bool downX = x.left < x.right;
            const bool downY = y.left < y.right;
            if (downX != downY) {
                return downX;
            }
            const int64_t kx = variant < 2 ? x.left : x.right;
            const int64_t ky = variant < 2 ? y.left : y.right;
            return (variant % 2 == 0) == downX ? kx > ky : kx < ky;
        });
        improve(order);
        starts.push_back(std::move(order));
    }
    size_t best = 0;
    if (starts.size() > 1) {
        int64_t bestCost = total(starts[0]);
        for (size_t s = 1; s < starts.size(); ++s) {
            const int64_t c = total(starts[s]);
            if (c < bestCost) {
                bestCost = c;
                best = s;
            }
        }
    }
    return starts[best];
}

// Distinct tables standing one above the other.
bool SameColumn(const RouteTask& t) {
    return t.fromTable != t.toTable && t.from.x == t.to.x;
}

struct EndRef {
    size_t task;
    bool from;
};

int64_t BodyMiddle(const TableFrame& t) {
    return int64_t(t.y) + t.headerHeight + (int64_t(t.height) - t.headerHeight) / 2;
}

}  // namespace

std::vector<EndPlacement> RouteRelationships(const std::vector<RouteTask>& tasks) {
    std::vector<EndPlacement> out(tasks.size());
    std::map<std::pair<int64_t, int32_t>, int64_t> endsOn;  // (table, side) -> ends
    for (size_t i = 0; i < tasks.size(); ++i) {
        out[i] = PlaceEndsBetween(tasks[i].from, tasks[i].to);
        if (!SameColumn(tasks[i])) {
            ++endsOn[{tasks[i].fromTable, out[i].fromSide}];
            ++endsOn[{tasks[i].toTable, out[i].toSide}];
        }
    }
    // The tables of each column by their tops, to find those a loop passes.
    std::map<int32_t, std::vector<std::pair<int32_t, int64_t>>> columns;  // x -> (y, table)
    for (const RouteTask& t : tasks) {
        columns[t.from.x].emplace_back(t.from.y, t.fromTable);
        columns[t.to.x].emplace_back(t.to.y, t.toTable);
    }
    for (auto& [x, list] : columns) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    // Two tables one above the other: both ends on the side where the loop passes fewer ends
    // of the tables between them, then where the two have fewer, the connector looping out
    // beside the column instead of running through the tables.
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (SameColumn(tasks[i])) {
            const RouteTask& t = tasks[i];
            const auto& column = columns[t.from.x];
            const int32_t low = std::min(t.from.y, t.to.y);
            const int32_t high = std::max(t.from.y, t.to.y);
            auto passed = [&](int32_t side) {
                int64_t count = 0;
                for (auto it = std::upper_bound(column.begin(), column.end(),
                                                std::make_pair(low, INT64_MAX));
                     it != column.end() && it->first < high; ++it) {
                    count += endsOn[{it->second, side}];
                }
                return count;
            };
            const int64_t passedLeft = passed(BorderSide::Left);
            const int64_t passedRight = passed(BorderSide::Right);
            const auto load = [&](int32_t side) {
                return endsOn[{t.fromTable, side}] + endsOn[{t.toTable, side}];
            };
            const int32_t side =
                passedRight != passedLeft
                    ? (passedRight < passedLeft ? BorderSide::Right : BorderSide::Left)
                : load(BorderSide::Right) < load(BorderSide::Left) ? BorderSide::Right
                                                                   : BorderSide::Left;
            const auto x = [side](const TableFrame& f) {
                return ClampToInt32(side == BorderSide::Left ? int64_t(f.x) - EndStub
                                                             : int64_t(f.x) + f.width + EndStub);
            };
            out[i].fromSide = side;
            out[i].toSide = side;
            out[i].fromPoint.x = x(tasks[i].from);
            out[i].toPoint.x = x(tasks[i].to);
        }
    }

    // The ends on each side of each table. A relationship from a table to itself keeps the
    // placement PlaceEnds gives it.
    std::map<std::pair<int64_t, int32_t>, std::vector<EndRef>> sides;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i].fromTable == tasks[i].toTable) {
            continue;
        }
        sides[{tasks[i].fromTable, out[i].fromSide}].push_back(EndRef{i, true});
        sides[{tasks[i].toTable, out[i].toSide}].push_back(EndRef{i, false});
    }
    // Sides with fewer ends go first and aim at the middle of the table across; the busier
    // side across then lines its ends up with them.
    std::vector<const std::pair<const std::pair<int64_t, int32_t>, std::vector<EndRef>>*> order;
    for (const auto& entry : sides) {
        order.push_back(&entry);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return a->second.size() < b->second.size();
    });

    std::vector<int8_t> placed(tasks.size() * 2, 0);  // per end: 0 open, 1 placed
    auto endPoint = [&](const EndRef& e) -> Point& {
        return e.from ? out[e.task].fromPoint : out[e.task].toPoint;
    };
    for (const auto* entry : order) {
        const std::vector<EndRef>& ends = entry->second;
        const RouteTask& first = tasks[ends.front().task];
        const TableFrame& frame = ends.front().from ? first.from : first.to;
        struct Want {
            int64_t y;
            int64_t across;  // x of the table across, nearest first on ties
            size_t task;
            EndRef end;
        };
        std::vector<Want> wants;
        for (const EndRef& e : ends) {
            const EndRef other{e.task, !e.from};
            const TableFrame& far = e.from ? tasks[e.task].to : tasks[e.task].from;
            int64_t y =
                placed[other.task * 2 + (other.from ? 1 : 0)] ? endPoint(other).y : BodyMiddle(far);
            if (SameColumn(tasks[e.task])) {
                // A loop to the table above or below leaves from the end of the side nearest
                // to it, so that no other end of the side lies between its two ends; of
                // several, the one to the farther table further in, as it nests around the
                // others and its line out to the side would cross them otherwise.
                const int64_t distance = std::abs(int64_t(far.y) - frame.y);
                y = far.y > frame.y ? int64_t(INT32_MAX) + kBeyond - distance
                                    : int64_t(INT32_MIN) - kBeyond + distance;
            }
            wants.push_back(Want{y, far.x, e.task, e});
        }
        std::sort(wants.begin(), wants.end(), [](const Want& a, const Want& b) {
            return std::tie(a.y, a.across, a.task) < std::tie(b.y, b.across, b.task);
        });
        // The stepped candidates only, not the last one at the bottom margin: tables of one
        // header height share those steps, which lets connectors between them run straight.
        const int64_t low = int64_t(frame.y) + frame.headerHeight + 2 * SnapStep;
        const int64_t bottom = int64_t(frame.y) + frame.height - EndMargin;
        const int64_t high = bottom < low ? bottom : low + (bottom - low) / SnapStep * SnapStep;
        std::vector<int64_t> wanted;
        for (const Want& w : wants) {
            wanted.push_back(w.y);
        }
        const std::vector<int64_t> ys = SpreadInRange(wanted, low, high, kEndSpacing);
        for (size_t k = 0; k < wants.size(); ++k) {
            const EndRef& e = wants[k].end;
            Point& p = endPoint(e);
            const SnappedEnd snapped = SnapEndToFrame(frame, Point{p.x, ClampToInt32(ys[k])});
            p.y = snapped.point.y;  // the side stays; only the height is taken from the snap
            placed[e.task * 2 + (e.from ? 1 : 0)] = 1;
        }
    }

    // Middle lines, corridor by corridor: the connectors between the same two columns of end
    // points get their own middle lines, in the order that crosses least.
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> corridors;
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> loops;  // (end x, side)
    for (size_t i = 0; i < tasks.size(); ++i) {
        EndPlacement& e = out[i];
        e.midX = int32_t((int64_t(e.fromPoint.x) + e.toPoint.x) / 2);
        e.midY = int32_t((int64_t(e.fromPoint.y) + e.toPoint.y) / 2);
        if (SameColumn(tasks[i])) {
            loops[{e.fromPoint.x, e.fromSide}].push_back(i);
        } else if (tasks[i].fromTable != tasks[i].toTable) {
            corridors[{std::min(e.fromPoint.x, e.toPoint.x), std::max(e.fromPoint.x, e.toPoint.x)}]
                .push_back(i);
        }
    }
    // Loops beside a column hug it, a loop around a shorter one it overlaps one step further
    // out; the connectors of the corridor keep to its middle, clear of them.
    for (auto& [at, list] : loops) {
        auto low = [&](size_t i) { return std::min(out[i].fromPoint.y, out[i].toPoint.y); };
        auto high = [&](size_t i) { return std::max(out[i].fromPoint.y, out[i].toPoint.y); };
        std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) {
            return int64_t(high(a)) - low(a) < int64_t(high(b)) - low(b);
        });
        const int64_t outward = at.second == BorderSide::Left ? -1 : 1;
        std::vector<int64_t> rank(list.size(), 1);
        for (size_t a = 0; a < list.size(); ++a) {
            for (size_t b = 0; b < a; ++b) {
                if (low(list[b]) <= high(list[a]) && low(list[a]) <= high(list[b])) {
                    rank[a] = std::max(rank[a], rank[b] + 1);
                }
            }
            out[list[a]].midX = ClampToInt32(int64_t(at.first) + outward * rank[a] * kLoopStep);
        }
    }
    for (auto& [span, all] : corridors) {
        // Connectors of one corridor whose heights do not overlap cannot cross (tables of
        // groups packed one above the other share corridors): each run of overlapping ones
        // gets the corridor's width to itself.
        auto low = [&](size_t i) { return std::min(out[i].fromPoint.y, out[i].toPoint.y); };
        auto high = [&](size_t i) { return std::max(out[i].fromPoint.y, out[i].toPoint.y); };
        std::stable_sort(all.begin(), all.end(),
                         [&](size_t a, size_t b) { return low(a) < low(b); });
        for (size_t first = 0; first < all.size();) {
            size_t last = first + 1;
            int32_t reach = high(all[first]);
            while (last < all.size() && low(all[last]) <= reach) {
                reach = std::max(reach, high(all[last]));
                ++last;
            }
            const std::vector<size_t> list(all.begin() + int64_t(first),
                                           all.begin() + int64_t(last));
            first = last;
            std::vector<Crossing> lines;
            for (size_t i : list) {
                const EndPlacement& e = out[i];
                const bool fromLeft = e.fromPoint.x <= e.toPoint.x;
                lines.push_back(Crossing{fromLeft ? e.fromPoint.y : e.toPoint.y,
                                         fromLeft ? e.toPoint.y : e.fromPoint.y});
            }
            const std::vector<size_t> ranked = LeastCrossingOrder(lines);
            const int64_t width = int64_t(span.second) - span.first;
            const int64_t k = int64_t(ranked.size());
            const int64_t step = std::clamp<int64_t>(width / (k + 1), 1, kMiddleStep);
            const int64_t middle = int64_t(span.first) + width / 2;
            for (int64_t rank = 0; rank < k; ++rank) {
                out[list[ranked[size_t(rank)]]].midX =
                    ClampToInt32(middle + ((2 * rank - (k - 1)) * step) / 2);
            }
        }
    }
    return out;
}

}  // namespace vorlan::layout
