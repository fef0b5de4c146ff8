#include "layout/group_geometry.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "model/table.h"

namespace vorlan::layout {

namespace {

constexpr int64_t kColumnGap = 20;  // between tables of one column
constexpr int64_t kBandGap = 40;    // between the stars of the centres stacked in one group
constexpr int64_t kCorridor = 50;   // between the borders of neighbouring columns
constexpr int64_t kCorridorPerLink = 6;
constexpr int64_t kCorridorMax = 600;
constexpr int64_t kLoopRoom = 8;  // per loop beside a column: its step, and room to spare

using Columns = std::map<int32_t, int64_t>;  // node -> column, 0 in the middle

// The order a column keeps the user's tables in: where they stood, top to bottom.
struct ByOldPlace {
    const std::vector<StarNode>& nodes;
    bool operator()(int32_t a, int32_t b) const {
        if (nodes[a].oldY != nodes[b].oldY) {
            return nodes[a].oldY < nodes[b].oldY;
        }
        if (nodes[a].oldX != nodes[b].oldX) {
            return nodes[a].oldX < nodes[b].oldX;
        }
        return a < b;
    }
};

// Puts the tables of each stack in the order they stood in.
template <typename Key>
void SortStacks(std::map<Key, std::vector<int32_t>>& stacks, const std::vector<StarNode>& nodes) {
    for (auto& [key, list] : stacks) {
        std::sort(list.begin(), list.end(), ByOldPlace{nodes});
    }
}

int64_t StackHeight(const std::vector<int32_t>& stack, const std::vector<NodeExtent>& extents) {
    int64_t total = 0;
    for (int32_t d : stack) {
        total += extents[d].Height() + kColumnGap;
    }
    return stack.empty() ? 0 : total - kColumnGap;
}

// The tables of one column, in the order wanted, packed as near as they can get to where
// they want to be.
struct ColumnItem {
    int32_t node;
    int64_t wantedTop;  // of its extent
    int64_t tie;
};

void PackColumn(std::vector<ColumnItem>& items, const std::vector<NodeExtent>& extents,
                std::vector<Placed>& positions) {
    std::stable_sort(items.begin(), items.end(), [](const ColumnItem& a, const ColumnItem& b) {
        return a.wantedTop != b.wantedTop ? a.wantedTop < b.wantedTop : a.tie < b.tie;
    });
    std::vector<int64_t> wanted;
    std::vector<int64_t> heights;
    for (const ColumnItem& item : items) {
        wanted.push_back(item.wantedTop);
        heights.push_back(extents[item.node].Height());
    }
    const std::vector<int64_t> tops = PackInOrder(wanted, heights, kColumnGap);
    for (size_t i = 0; i < items.size(); ++i) {
        positions[items[i].node].y = tops[i] - extents[items[i].node].top;
    }
}

// Stacks the tables around a middle line, in their order, as column items.
void StackAround(const std::vector<int32_t>& stack, int64_t middle,
                 const std::vector<NodeExtent>& extents, int64_t tieBase,
                 std::vector<ColumnItem>& items) {
    int64_t total = 0;
    for (int32_t d : stack) {
        total += extents[d].Height();
    }
    total += kColumnGap * int64_t(stack.empty() ? 0 : stack.size() - 1);
    int64_t top = middle - total / 2;
    for (size_t k = 0; k < stack.size(); ++k) {
        items.push_back(ColumnItem{stack[k], top, tieBase + int64_t(k)});
        top += extents[stack[k]].Height() + kColumnGap;
    }
}

int64_t Middle(const Placed& p, const NodeExtent& e) {
    return p.y + e.height / 2;
}

// The wanted top of a shared dimension: its middle at the mean middle of its centres.
int64_t MeanMiddle(int32_t d, const StarRoles& roles, const std::vector<Placed>& positions,
                   const std::vector<NodeExtent>& extents) {
    int64_t sum = 0;
    for (int32_t c : roles.centresOf[d]) {
        sum += Middle(positions[c], extents[c]);
    }
    const int64_t middle = sum / int64_t(roles.centresOf[d].size());
    return middle - extents[d].height / 2 + extents[d].top;
}

// Snowflakes, level by level (their tables placed first), each stack beside the table it hangs
// on, packed column by column.
void PlaceSnowflakes(const std::map<int32_t, std::vector<int32_t>>& hanging, const StarRoles& roles,
                     const Columns& column, const std::vector<NodeExtent>& extents,
                     std::vector<Placed>& positions) {
    std::map<int32_t, std::vector<int32_t>> parentsAt;  // level of the parent -> parents
    for (const auto& [parent, stack] : hanging) {
        parentsAt[roles.level[parent]].push_back(parent);
    }
    for (const auto& [level, parents] : parentsAt) {
        std::map<int64_t, std::vector<ColumnItem>> items;  // column -> its items
        int64_t tie = 0;
        for (int32_t parent : parents) {
            const std::vector<int32_t>& stack = hanging.at(parent);
            StackAround(stack, Middle(positions[parent], extents[parent]), extents, tie,
                        items[column.at(stack.front())]);
            tie += int64_t(stack.size());
        }
        for (auto& [col, list] : items) {
            PackColumn(list, extents, positions);
        }
    }
}

// One centre: its dimensions beside it, each level of snowflakes one column further out.
Columns PlaceStar(const StarRoles::Group& group, const StarRoles& roles,
                  const std::vector<StarNode>& nodes, const std::vector<NodeExtent>& extents,
                  std::vector<Placed>& positions) {
    Columns column;
    for (int32_t m : group.members) {
        column[m] = int64_t(roles.side[m]) * roles.level[m];
    }
    // Each centre's own dimensions on either side, and the snowflakes of each table.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> own;  // (centre, side)
    std::map<int32_t, std::vector<int32_t>> hanging;                  // parent -> snowflakes
    std::vector<int32_t> sharedDims;
    for (int32_t m : group.members) {
        if (roles.level[m] == 1) {
            if (roles.centresOf[m].size() == 1) {
                own[{roles.centresOf[m].front(), roles.side[m]}].push_back(m);
            } else {
                sharedDims.push_back(m);
            }
        } else if (roles.level[m] >= 2) {
            hanging[roles.parent[m]].push_back(m);
        }
    }
    SortStacks(own, nodes);
    SortStacks(hanging, nodes);

    // The centres, each in a band tall enough for its own dimensions.
    int64_t bandTop = 0;
    for (int32_t c : group.centres) {
        const int64_t band = std::max({extents[c].Height(), StackHeight(own[{c, -1}], extents),
                                       StackHeight(own[{c, 1}], extents)});
        positions[c].y = bandTop + (band - extents[c].Height()) / 2 - extents[c].top;
        bandTop += band + kBandGap;
    }

    // The dimensions joined to centres: a centre's own ones stacked beside it, shared ones
    // at the mean height of their centres, that is between them.
    for (int32_t side : {-1, 1}) {
        std::vector<ColumnItem> items;
        int64_t tie = 0;
        for (int32_t c : group.centres) {
            const std::vector<int32_t>& stack = own[{c, side}];
            StackAround(stack, Middle(positions[c], extents[c]), extents, tie, items);
            tie += int64_t(stack.size());
        }
        for (int32_t d : sharedDims) {
            if (roles.side[d] == side) {
                items.push_back(ColumnItem{d, MeanMiddle(d, roles, positions, extents), tie++});
            }
        }
        PackColumn(items, extents, positions);
    }

    // Snowflakes, level by level, stacked beside the table they hang on.
    PlaceSnowflakes(hanging, roles, column, extents, positions);
    return column;
}

// Several centres sharing dimensions: the shared ones in the middle column, the centres in the
// columns either side of it (alternately, in their order), each centre's own dimensions on its
// outer side and their snowflakes further out. Snowflakes of a shared dimension stand right
// under it in the middle column. So links between shared dimensions and centres cross only
// where two centres on one side share two dimensions.
Columns PlaceBus(const StarRoles::Group& group, const StarRoles& roles,
                 const std::vector<StarNode>& nodes, const std::vector<NodeExtent>& extents,
                 std::vector<Placed>& positions) {
    Columns column;
    std::map<int32_t, int64_t> sideOf;  // centre -> -1 or +1
    for (size_t i = 0; i < group.centres.size(); ++i) {
        sideOf[group.centres[i]] = i % 2 == 0 ? -1 : 1;
        column[group.centres[i]] = sideOf[group.centres[i]];
    }
    // The level-1 table each member descends from, found through the parents.
    std::map<int32_t, std::vector<int32_t>> own;      // centre -> its own dimensions
    std::map<int32_t, std::vector<int32_t>> under;    // shared dimension -> snowflake chain
    std::map<int32_t, std::vector<int32_t>> hanging;  // parent -> outer snowflakes
    std::vector<int32_t> sharedDims;
    std::vector<int32_t> byLevel(group.members);
    std::stable_sort(byLevel.begin(), byLevel.end(),
                     [&](int32_t a, int32_t b) { return roles.level[a] < roles.level[b]; });
    std::map<int32_t, int32_t> root;
    for (int32_t m : byLevel) {
        const int32_t level = roles.level[m];
        if (level == 1) {
            root[m] = m;
            if (roles.centresOf[m].size() > 1) {
                sharedDims.push_back(m);
                column[m] = 0;
            } else {
                const int32_t c = roles.centresOf[m].front();
                own[c].push_back(m);
                column[m] = 2 * sideOf[c];
            }
        } else if (level >= 2) {
            const int32_t r = root[roles.parent[m]];
            root[m] = r;
            if (column[r] == 0) {
                under[r].push_back(m);
                column[m] = 0;
            } else {
                hanging[roles.parent[m]].push_back(m);
                column[m] = column[roles.parent[m]] + (column[r] < 0 ? -1 : 1);
            }
        }
    }
    SortStacks(own, nodes);
    SortStacks(hanging, nodes);

    // Centres: each side stacked in bands, the two sides half a band apart so that the
    // dimensions shared by neighbours in the order fall between them.
    int64_t bandSum = 0;
    for (int32_t c : group.centres) {
        bandSum += std::max(extents[c].Height(), StackHeight(own[c], extents)) + kBandGap;
    }
    const int64_t halfBand = bandSum / int64_t(group.centres.size()) / 2;
    for (int64_t side : {-1, 1}) {
        std::vector<ColumnItem> items;
        for (size_t i = 0; i < group.centres.size(); ++i) {
            const int32_t c = group.centres[i];
            if (sideOf[c] == side) {
                items.push_back(ColumnItem{c, int64_t(i) * halfBand, int64_t(i)});
            }
        }
        // Bands, not just the centres, must not overlap: pack their heights, centre in each.
        std::vector<int64_t> wanted;
        std::vector<int64_t> heights;
        for (const ColumnItem& item : items) {
            const int64_t band =
                std::max(extents[item.node].Height(), StackHeight(own[item.node], extents));
            wanted.push_back(item.wantedTop);
            heights.push_back(band);
        }
        const std::vector<int64_t> tops = PackInOrder(wanted, heights, kBandGap);
        for (size_t k = 0; k < items.size(); ++k) {
            const NodeExtent& e = extents[items[k].node];
            positions[items[k].node].y = tops[k] + (heights[k] - e.Height()) / 2 - e.top;
        }
    }
    // Each centre's own dimensions stacked beside it on the outer side.
    for (int64_t side : {-1, 1}) {
        std::vector<ColumnItem> items;
        int64_t tie = 0;
        for (int32_t c : group.centres) {
            if (sideOf[c] == side) {
                StackAround(own[c], Middle(positions[c], extents[c]), extents, tie, items);
                tie += int64_t(own[c].size());
            }
        }
        PackColumn(items, extents, positions);
    }
    // Shared dimensions at the mean height of their centres, each with the snowflakes under
    // it as one block.
    {
        std::vector<std::pair<int64_t, int32_t>> order;  // (wanted top, shared dimension)
        for (int32_t d : sharedDims) {
            order.emplace_back(MeanMiddle(d, roles, positions, extents), d);
        }
        std::stable_sort(order.begin(), order.end());
        std::vector<int64_t> wanted;
        std::vector<int64_t> heights;
        for (const auto& [top, d] : order) {
            std::vector<int32_t> block{d};
            block.insert(block.end(), under[d].begin(), under[d].end());
            wanted.push_back(top);
            heights.push_back(StackHeight(block, extents));
        }
        const std::vector<int64_t> tops = PackInOrder(wanted, heights, kColumnGap);
        for (size_t k = 0; k < order.size(); ++k) {
            int64_t top = tops[k];
            std::vector<int32_t> block{order[k].second};
            block.insert(block.end(), under[order[k].second].begin(), under[order[k].second].end());
            for (int32_t m : block) {
                positions[m].y = top - extents[m].top;
                top += extents[m].Height() + kColumnGap;
            }
        }
    }
    // Snowflakes of the centres' own dimensions, level by level, further out.
    PlaceSnowflakes(hanging, roles, column, extents, positions);
    return column;
}

// Three centres sharing the same three dimensions and nothing else: as a bus, the two centres
// on one side would cross each other's links three times. Instead (A, B, C the centres,
// X, Y, Z the shared dimensions):
//
//        A  X     column 0: A, B, Z, with A's own dimensions left of A;
//           Y     column 1: X beside A, then Y, B's own dimensions beside B, and C beside Z,
//        B  b     with C's own dimensions right of C.
//        Z  C
//
// A loops down to Z past B, C up to Y and X past B's own dimensions, beside the columns where
// nothing else runs; the links of the corridor between the columns then cross once only (A
// to Y and B to X), the least that three centres joined to the same three dimensions can
// cross. Y has no snowflakes (the loop from C to X passes its right side); the snowflakes of
// the other tables stand one column further out.
// Dimensions shared by two of the centres only fit where they cross nothing: those of A and
// C under Z, those of B and C over C; a group with ones of A and B is laid out as a bus.
struct Triple {
    int32_t a, b, c, x, y, z;
    std::vector<int32_t> ac;
    std::vector<int32_t> bc;
};

std::optional<Triple> FindTriple(const StarRoles::Group& group, const StarRoles& roles,
                                 const std::vector<std::pair<int32_t, int32_t>>& edges) {
    if (group.centres.size() != 3) {
        return std::nullopt;
    }
    std::vector<int32_t> shared;
    std::vector<int32_t> pairs;         // dimensions shared by two centres
    std::map<int32_t, int32_t> flakes;  // level-1 table -> its snowflakes
    std::map<int32_t, int32_t> own;     // centre -> its own dimensions
    for (int32_t m : group.members) {
        const int32_t level = roles.level[m];
        if (level >= 3) {
            return std::nullopt;
        }
        if (level == 1 && roles.centresOf[m].size() == 3) {
            shared.push_back(m);
        } else if (level == 1 && roles.centresOf[m].size() == 2) {
            pairs.push_back(m);
        } else if (level == 1) {
            ++own[roles.centresOf[m].front()];
        } else if (level == 2) {
            ++flakes[roles.parent[m]];
        }
    }
    if (shared.size() != 3) {
        return std::nullopt;
    }
    // Every link must be one the arrangement draws: a centre to a dimension, a snowflake to
    // the table it hangs on.
    for (auto [p, q] : edges) {
        const int32_t lp = roles.level[p];
        const int32_t lq = roles.level[q];
        const bool toCentre = std::min(lp, lq) == 0 && std::max(lp, lq) == 1;
        const bool toParent =
            (lp == 2 && roles.parent[p] == q) || (lq == 2 && roles.parent[q] == p);
        if (p != q && !toCentre && !toParent) {
            return std::nullopt;
        }
    }
    const auto bare =
        std::find_if(shared.begin(), shared.end(), [&](int32_t d) { return flakes.count(d) == 0; });
    if (bare == shared.end()) {
        return std::nullopt;
    }
    // The roles of the centres: none with dimensions of A and B only; fewest under Z (its
    // snowflakes would cross the loops to them); B with the fewest own dimensions, as they
    // lengthen the middle column, and C with the most, as they stand beside it.
    std::optional<Triple> best;
    std::tuple<size_t, int32_t, int32_t> bestScore{};
    std::vector<int32_t> order{0, 1, 2};
    do {
        Triple t{};
        t.a = group.centres[size_t(order[0])];
        t.b = group.centres[size_t(order[1])];
        t.c = group.centres[size_t(order[2])];
        bool fits = true;
        for (int32_t d : pairs) {
            const std::vector<int32_t>& of = roles.centresOf[d];
            const bool withC = std::find(of.begin(), of.end(), t.c) != of.end();
            const bool withA = std::find(of.begin(), of.end(), t.a) != of.end();
            fits = fits && withC;
            (withA ? t.ac : t.bc).push_back(d);
        }
        const std::tuple<size_t, int32_t, int32_t> score{t.ac.size(), own[t.b], -own[t.c]};
        if (fits && (!best || score < bestScore)) {
            best = std::move(t);
            bestScore = score;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    if (best) {
        best->y = *bare;
        shared.erase(bare);
        best->x = shared[0];
        best->z = shared[1];
    }
    return best;
}

Columns PlaceTriple(const Triple& t, const StarRoles::Group& group, const StarRoles& roles,
                    const std::vector<StarNode>& nodes, const std::vector<NodeExtent>& extents,
                    std::vector<Placed>& positions, std::map<int64_t, int64_t>& loopRoom) {
    std::map<int32_t, std::vector<int32_t>> own;      // centre -> its own dimensions
    std::map<int32_t, std::vector<int32_t>> hanging;  // level-1 table -> snowflakes
    for (int32_t m : group.members) {
        if (roles.level[m] == 1 && roles.centresOf[m].size() == 1) {
            own[roles.centresOf[m].front()].push_back(m);
        } else if (roles.level[m] == 2) {
            hanging[roles.parent[m]].push_back(m);
        }
    }
    SortStacks(own, nodes);
    SortStacks(hanging, nodes);
    Columns column;

    // Column 1, top to bottom, packed: X, Y, B's own dimensions, those of B and C, C.
    std::vector<int32_t> middle{t.x, t.y};
    middle.insert(middle.end(), own[t.b].begin(), own[t.b].end());
    middle.insert(middle.end(), t.bc.begin(), t.bc.end());
    middle.push_back(t.c);
    int64_t top = 0;
    for (int32_t m : middle) {
        positions[m].y = top - extents[m].top;
        top += extents[m].Height() + kColumnGap;
        column[m] = 1;
    }
    // Column 0: A beside X, B beside its own dimensions, Z beside C, then those of A and C.
    auto wantedAt = [&](int32_t m, int64_t middleY) {
        return middleY - extents[m].height / 2 + extents[m].top;
    };
    auto middleOf = [&](int32_t m) { return Middle(positions[m], extents[m]); };
    // B in the middle of the tables it has to itself or shares with C alone.
    const size_t firstOfB = 2;
    const size_t lastOfB = middle.size() - 2;
    const int64_t ownMiddle = firstOfB > lastOfB
                                  ? (middleOf(t.y) + middleOf(t.c)) / 2
                                  : (middleOf(middle[firstOfB]) + middleOf(middle[lastOfB])) / 2;
    std::vector<ColumnItem> inner{ColumnItem{t.a, wantedAt(t.a, middleOf(t.x)), 0},
                                  ColumnItem{t.b, wantedAt(t.b, ownMiddle), 1},
                                  ColumnItem{t.z, wantedAt(t.z, middleOf(t.c)), 2}};
    for (size_t k = 0; k < t.ac.size(); ++k) {  // right under Z, in their order
        inner.push_back(ColumnItem{t.ac[k], inner[2].wantedTop + 1, int64_t(3 + k)});
    }
    PackColumn(inner, extents, positions);
    for (const ColumnItem& item : inner) {
        column[item.node] = 0;
    }

    // The columns further out, each packed as one: the snowflakes and own dimensions beside
    // the table they hang on.
    std::map<int64_t, std::vector<ColumnItem>> outer;
    int64_t tie = 0;
    // A's own dimensions hang down from its top and C's stand up from its bottom, so that
    // they make the group no taller than its middle column.
    auto beside = [&](const std::vector<int32_t>& list, int64_t middleY, int64_t col) {
        StackAround(list, middleY, extents, tie, outer[col]);
        tie += int64_t(list.size());
        for (int32_t m : list) {
            column[m] = col;
        }
    };
    const int64_t aTop = positions[t.a].y;
    const int64_t cBottom = positions[t.c].y + extents[t.c].height;
    beside(own[t.a], std::max(middleOf(t.a), aTop + StackHeight(own[t.a], extents) / 2), -1);
    beside(hanging[t.z], middleOf(t.z), -1);
    for (int32_t d : t.ac) {
        beside(hanging[d], middleOf(d), -1);
    }
    beside(hanging[t.x], middleOf(t.x), 2);
    for (int32_t d : own[t.b]) {
        beside(hanging[d], middleOf(d), 2);
    }
    for (int32_t d : t.bc) {
        beside(hanging[d], middleOf(d), 2);
    }
    beside(own[t.c], std::min(middleOf(t.c), cBottom - StackHeight(own[t.c], extents) / 2), 2);
    for (auto& [col, items] : outer) {
        PackColumn(items, extents, positions);
    }
    // Snowflakes of the own dimensions further out still.
    std::map<int64_t, std::vector<ColumnItem>> farther;
    for (int32_t centre : {t.a, t.c}) {
        for (int32_t d : own[centre]) {
            const int64_t col = centre == t.a ? -2 : 3;
            StackAround(hanging[d], middleOf(d), extents, tie, farther[col]);
            tie += int64_t(hanging[d].size());
            for (int32_t m : hanging[d]) {
                column[m] = col;
            }
        }
    }
    for (auto& [col, items] : farther) {
        PackColumn(items, extents, positions);
    }
    // The loops beside column 0 (left) and column 1 (right) need room in their corridors.
    loopRoom[-1] = kLoopRoom * int64_t(2 + t.ac.size());
    loopRoom[1] = kLoopRoom * int64_t(2 + t.bc.size());
    return column;
}

// Columns side by side, each corridor wide enough for the links that run through it and
// measured from the labels that reach out of a column, so that no connector runs under one.
// `loopRoom` widens the corridor right of a column for the loops that run in it.
Extent SideBySide(const StarRoles::Group& group, const Columns& column,
                  const std::vector<NodeExtent>& extents,
                  const std::vector<std::pair<int32_t, int32_t>>& edges,
                  std::vector<Placed>& positions, const std::map<int64_t, int64_t>& loopRoom = {}) {
    std::map<int64_t, std::pair<int64_t, int64_t>> reach;  // column -> (left, right) extent
    for (int32_t m : group.members) {
        const int64_t col = column.at(m);
        auto it = reach.find(col);
        if (it == reach.end()) {
            reach[col] = {extents[m].left, extents[m].right};
        } else {
            it->second.first = std::min(it->second.first, extents[m].left);
            it->second.second = std::max(it->second.second, extents[m].right);
        }
    }
    std::map<int64_t, int64_t> links;  // corridor right of column c -> links through it
    for (auto [a, b] : edges) {
        const int64_t ca = column.at(a);
        const int64_t cb = column.at(b);
        for (int64_t c = std::min(ca, cb); c < std::max(ca, cb); ++c) {
            ++links[c];
        }
    }
    auto corridor = [&](int64_t c) {
        const auto room = loopRoom.find(c);
        return std::min(kCorridorMax,
                        kCorridor + kCorridorPerLink * std::max<int64_t>(0, links[c] - 4)) +
               (room == loopRoom.end() ? 0 : room->second);
    };
    std::map<int64_t, int64_t> columnX;
    const auto middle = reach.lower_bound(0);
    columnX[middle->first] = 0;
    for (auto it = middle; std::next(it) != reach.end(); ++it) {
        const auto next = std::next(it);
        columnX[next->first] =
            columnX[it->first] + it->second.second - next->second.first + corridor(it->first);
    }
    for (auto it = std::make_reverse_iterator(middle); it != reach.rend(); ++it) {
        const auto inner = it.base();  // the column to the right of *it
        columnX[it->first] =
            columnX[inner->first] - (it->second.second - inner->second.first + corridor(it->first));
    }

    Extent extent;
    bool first = true;
    for (int32_t m : group.members) {
        positions[m].x = columnX[column.at(m)];
        const NodeExtent& e = extents[m];
        const Extent box{positions[m].x + e.left, positions[m].y + e.top, positions[m].x + e.right,
                         positions[m].y + e.bottom};
        if (first) {
            extent = box;
            first = false;
        } else {
            extent.left = std::min(extent.left, box.left);
            extent.top = std::min(extent.top, box.top);
            extent.right = std::max(extent.right, box.right);
            extent.bottom = std::max(extent.bottom, box.bottom);
        }
    }
    return extent;
}

}  // namespace

Extent PlaceGroup(const StarRoles::Group& group, const StarRoles& roles,
                  const std::vector<StarNode>& nodes, const std::vector<NodeExtent>& extents,
                  const std::vector<std::pair<int32_t, int32_t>>& edges,
                  std::vector<Placed>& positions) {
    const bool shares = group.centres.size() > 1 &&
                        std::any_of(group.members.begin(), group.members.end(), [&](int32_t m) {
                            return roles.level[m] == 1 && roles.centresOf[m].size() > 1;
                        });
    if (shares) {
        if (const std::optional<Triple> triple = FindTriple(group, roles, edges)) {
            std::map<int64_t, int64_t> loopRoom;
            const Columns column =
                PlaceTriple(*triple, group, roles, nodes, extents, positions, loopRoom);
            return SideBySide(group, column, extents, edges, positions, loopRoom);
        }
    }
    const Columns column = shares ? PlaceBus(group, roles, nodes, extents, positions)
                                  : PlaceStar(group, roles, nodes, extents, positions);
    return SideBySide(group, column, extents, edges, positions);
}

}  // namespace vorlan::layout
