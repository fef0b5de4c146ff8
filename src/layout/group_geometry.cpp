#include "layout/group_geometry.h"

#include <algorithm>
#include <map>

#include "model/table.h"

namespace vorlan::layout {

namespace {

constexpr int64_t kColumnGap = 24;  // between tables of one column
constexpr int64_t kBandGap = 48;    // between the stars of the centres stacked in one group
constexpr int64_t kCorridor = 60;   // between the borders of neighbouring columns
constexpr int64_t kCorridorPerLink = 6;
constexpr int64_t kCorridorMax = 600;
constexpr int64_t kLabelClearance = 20;

int64_t ColumnOf(const StarRoles& roles, int32_t node) {
    return int64_t(roles.side[node]) * roles.level[node];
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

}  // namespace

Extent PlaceGroup(const StarRoles::Group& group, const StarRoles& roles,
                  const std::vector<StarNode>& nodes, const std::vector<NodeExtent>& extents,
                  const std::vector<std::pair<int32_t, int32_t>>& edges,
                  std::vector<Placed>& positions) {
    auto byOldPlace = [&](int32_t a, int32_t b) {
        if (nodes[a].oldY != nodes[b].oldY) {
            return nodes[a].oldY < nodes[b].oldY;
        }
        if (nodes[a].oldX != nodes[b].oldX) {
            return nodes[a].oldX < nodes[b].oldX;
        }
        return a < b;
    };
    // Each centre's own dimensions on either side, and the snowflakes of each table.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> own;  // (centre, side)
    std::map<int32_t, std::vector<int32_t>> hanging;                  // parent -> snowflakes
    std::vector<int32_t> sharedDims;
    int32_t deepest = 0;
    for (int32_t m : group.members) {
        deepest = std::max(deepest, roles.level[m]);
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
    for (auto& [key, list] : own) {
        std::sort(list.begin(), list.end(), byOldPlace);
    }
    for (auto& [key, list] : hanging) {
        std::sort(list.begin(), list.end(), byOldPlace);
    }
    auto stackHeight = [&](const std::vector<int32_t>& stack) {
        int64_t total = 0;
        for (int32_t d : stack) {
            total += extents[d].Height() + kColumnGap;
        }
        return stack.empty() ? 0 : total - kColumnGap;
    };

    // The centres, each in a band tall enough for its own dimensions.
    int64_t bandTop = 0;
    for (int32_t c : group.centres) {
        const int64_t band =
            std::max({extents[c].Height(), stackHeight(own[{c, -1}]), stackHeight(own[{c, 1}])});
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
            if (roles.side[d] != side) {
                continue;
            }
            int64_t sum = 0;
            for (int32_t c : roles.centresOf[d]) {
                sum += Middle(positions[c], extents[c]);
            }
            const int64_t middle = sum / int64_t(roles.centresOf[d].size());
            items.push_back(ColumnItem{d, middle - extents[d].height / 2 + extents[d].top, tie++});
        }
        PackColumn(items, extents, positions);
    }

    // Snowflakes, level by level, stacked beside the table they hang on.
    for (int32_t level = 2; level <= deepest; ++level) {
        for (int32_t side : {-1, 1}) {
            std::vector<ColumnItem> items;
            int64_t tie = 0;
            for (const auto& [parent, stack] : hanging) {
                if (roles.level[parent] != level - 1 || roles.side[parent] != side) {
                    continue;
                }
                StackAround(stack, Middle(positions[parent], extents[parent]), extents, tie, items);
                tie += int64_t(stack.size());
            }
            PackColumn(items, extents, positions);
        }
    }

    // Columns side by side, each corridor wide enough for the links that run through it.
    std::map<int64_t, std::pair<int64_t, int64_t>> reach;  // column -> (left, right) extent
    for (int32_t m : group.members) {
        const int64_t col = ColumnOf(roles, m);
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
        const int64_t ca = ColumnOf(roles, a);
        const int64_t cb = ColumnOf(roles, b);
        for (int64_t c = std::min(ca, cb); c < std::max(ca, cb); ++c) {
            ++links[c];
        }
    }
    auto corridor = [&](int64_t c) {
        return std::min(kCorridorMax,
                        kCorridor + kCorridorPerLink * std::max<int64_t>(0, links[c] - 4));
    };
    std::map<int64_t, int64_t> columnX;
    columnX[0] = 0;
    for (auto it = reach.find(0); std::next(it) != reach.end(); ++it) {
        const auto next = std::next(it);
        columnX[next->first] =
            columnX[it->first] + std::max(TableWidth + corridor(it->first),
                                          it->second.second - next->second.first + kLabelClearance);
    }
    for (auto it = std::make_reverse_iterator(reach.find(0)); it != reach.rend(); ++it) {
        const auto inner = it.base();  // the column to the right of *it
        columnX[it->first] = columnX[inner->first] -
                             std::max(TableWidth + corridor(it->first),
                                      it->second.second - inner->second.first + kLabelClearance);
    }

    Extent extent;
    bool first = true;
    for (int32_t m : group.members) {
        positions[m].x = columnX[ColumnOf(roles, m)];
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

}  // namespace vorlan::layout
