#include "layout/star_structure.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace vorlan::layout {

namespace {

// A dimension shared by more facts than this says little about which facts belong together,
// and counting its pairs would cost the square of its facts.
constexpr size_t kAffinityLimit = 64;

struct UnionFind {
    std::vector<int32_t> up;
    explicit UnionFind(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
    int32_t Find(int32_t a) {
        while (up[a] != a) {
            up[a] = up[up[a]];
            a = up[a];
        }
        return a;
    }
    void Join(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a != b) {
            up[std::max(a, b)] = std::min(a, b);
        }
    }
};

// Orders the centres of a group so that those sharing most dimensions stand next to each other:
// the best-joined first, then each time the one sharing most with the last one placed.
std::vector<int32_t> OrderCentres(std::vector<int32_t> centres,
                                  const std::vector<std::vector<int32_t>>& adjacency,
                                  const std::vector<int32_t>& level,
                                  const std::map<std::pair<int32_t, int32_t>, int64_t>& shared) {
    if (centres.size() < 2) {
        return centres;
    }
    auto affinity = [&](int32_t a, int32_t b) {
        auto it = shared.find({std::min(a, b), std::max(a, b)});
        return it == shared.end() ? int64_t(0) : it->second;
    };
    auto joined = [&](int32_t c) {
        return std::count_if(adjacency[c].begin(), adjacency[c].end(),
                             [&](int32_t n) { return level[n] == 1; });
    };
    std::vector<int32_t> order;
    std::vector<bool> used(centres.size(), false);
    size_t first = 0;
    for (size_t i = 1; i < centres.size(); ++i) {
        if (joined(centres[i]) > joined(centres[first])) {
            first = i;
        }
    }
    order.push_back(centres[first]);
    used[first] = true;
    while (order.size() < centres.size()) {
        size_t best = centres.size();
        int64_t bestScore = -1;
        for (size_t i = 0; i < centres.size(); ++i) {
            if (!used[i]) {
                const int64_t score = affinity(order.back(), centres[i]);
                if (score > bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
        }
        used[best] = true;
        order.push_back(centres[best]);
    }
    return order;
}

}  // namespace

StarRoles FindStars(const std::vector<StarNode>& nodes,
                    const std::vector<std::pair<int32_t, int32_t>>& edges) {
    const size_t n = nodes.size();
    StarRoles roles;
    roles.level.assign(n, -1);
    roles.side.assign(n, 0);
    roles.parent.assign(n, -1);
    roles.centresOf.assign(n, {});

    std::vector<std::vector<int32_t>> adjacency(n);
    UnionFind groups(n);
    for (auto [a, b] : edges) {
        if (a != b) {
            adjacency[a].push_back(b);
            adjacency[b].push_back(a);
            groups.Join(a, b);
        }
    }
    for (auto& list : adjacency) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }

    std::vector<int32_t> groupOf(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const int32_t root = groups.Find(int32_t(i));
        if (groupOf[root] < 0) {
            groupOf[root] = int32_t(roles.groups.size());
            roles.groups.emplace_back();
        }
        roles.groups[groupOf[root]].members.push_back(int32_t(i));
    }

    for (StarRoles::Group& group : roles.groups) {
        std::vector<int32_t> centres;
        for (int32_t m : group.members) {
            if (nodes[m].fact) {
                centres.push_back(m);
            }
        }
        if (centres.empty()) {
            // A group without facts turns around its best-joined table.
            int32_t hub = group.members.front();
            for (int32_t m : group.members) {
                if (adjacency[m].size() > adjacency[hub].size()) {
                    hub = m;
                }
            }
            centres.push_back(hub);
        }
        // Levels by breadth-first search from every centre at once; a snowflake hangs on the
        // table that reached it first.
        std::vector<int32_t> queue;
        for (int32_t c : centres) {
            roles.level[c] = 0;
            queue.push_back(c);
        }
        for (size_t head = 0; head < queue.size(); ++head) {
            const int32_t at = queue[head];
            for (int32_t next : adjacency[at]) {
                if (roles.level[next] < 0) {
                    roles.level[next] = roles.level[at] + 1;
                    roles.parent[next] = roles.level[at] == 0 ? -1 : at;
                    queue.push_back(next);
                }
            }
        }
        std::map<std::pair<int32_t, int32_t>, int64_t> shared;
        for (int32_t m : group.members) {
            if (roles.level[m] != 1) {
                continue;
            }
            std::vector<int32_t> joined;
            for (int32_t c : adjacency[m]) {
                if (roles.level[c] == 0) {
                    joined.push_back(c);
                }
            }
            if (joined.size() <= kAffinityLimit) {
                for (size_t i = 0; i < joined.size(); ++i) {
                    for (size_t j = i + 1; j < joined.size(); ++j) {
                        ++shared[{joined[i], joined[j]}];
                    }
                }
            }
            roles.centresOf[m] = std::move(joined);
        }
        for (int32_t c : centres) {  // facts joined directly belong together too
            for (int32_t d : adjacency[c]) {
                if (roles.level[d] == 0 && c < d) {
                    ++shared[{c, d}];
                }
            }
        }
        group.centres = OrderCentres(centres, adjacency, roles.level, shared);
        std::map<int32_t, size_t> position;
        for (size_t i = 0; i < group.centres.size(); ++i) {
            position[group.centres[i]] = i;
        }
        for (int32_t m : group.members) {
            std::sort(roles.centresOf[m].begin(), roles.centresOf[m].end(),
                      [&](int32_t a, int32_t b) { return position[a] < position[b]; });
        }
    }

    // Sides, balanced by height: the tallest first, each to the lighter side. Shared dimensions
    // are balanced over their group, a centre's own ones around it; old positions play no part,
    // so a laid-out diagram keeps its sides. Snowflakes follow their table.
    auto tallerFirst = [&](int32_t a, int32_t b) {
        return nodes[a].height != nodes[b].height ? nodes[a].height > nodes[b].height : a < b;
    };
    auto balance = [&](const std::vector<int32_t>& dims) {
        int64_t left = 0;
        int64_t right = 0;
        for (int32_t d : dims) {
            const bool toLeft = left <= right;
            roles.side[d] = toLeft ? -1 : 1;
            (toLeft ? left : right) += nodes[d].height;
        }
    };
    for (const StarRoles::Group& group : roles.groups) {
        std::vector<int32_t> sharedDims;
        std::map<int32_t, std::vector<int32_t>> own;
        for (int32_t m : group.members) {
            if (roles.level[m] != 1) {
                continue;
            }
            if (roles.centresOf[m].size() > 1) {
                sharedDims.push_back(m);
            } else {
                own[roles.centresOf[m].front()].push_back(m);
            }
        }
        std::sort(sharedDims.begin(), sharedDims.end(), tallerFirst);
        balance(sharedDims);
        for (auto& [centre, dims] : own) {
            std::sort(dims.begin(), dims.end(), tallerFirst);
            balance(dims);
        }
    }
    // Parents have lower levels than their snowflakes, so one pass by level is enough.
    std::vector<int32_t> byLevel(n);
    std::iota(byLevel.begin(), byLevel.end(), 0);
    std::stable_sort(byLevel.begin(), byLevel.end(),
                     [&](int32_t a, int32_t b) { return roles.level[a] < roles.level[b]; });
    for (int32_t m : byLevel) {
        if (roles.level[m] >= 2) {
            roles.side[m] = roles.side[roles.parent[m]];
        }
    }
    return roles;
}

}  // namespace vorlan::layout
