#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace vorlan::layout {

// What the grouping needs to know of one table.
struct StarNode {
    bool fact = false;
    int64_t height = 0;  // the room the table takes in a column, labels included
    int64_t oldX = 0;    // where it stood, to keep the user's order within a column
    int64_t oldY = 0;
};

// The roles the tables play in their stars. Index i is the i-th node given.
struct StarRoles {
    // 0 for the centres (facts; a hub dimension where a group has no fact), 1 for the
    // dimensions joined to a centre, 2 and more for the snowflakes hanging further out.
    std::vector<int32_t> level;
    // -1 left of the centres, +1 right of them, 0 for the centres.
    std::vector<int32_t> side;
    // Level 2 and more: the table the snowflake hangs on; otherwise -1.
    std::vector<int32_t> parent;
    // Level 1: the centres the dimension joins, in the order the centres are stacked.
    std::vector<std::vector<int32_t>> centresOf;
    // Each group of joined tables: its centres from top to bottom, then its other members.
    struct Group {
        std::vector<int32_t> centres;
        std::vector<int32_t> members;
    };
    std::vector<Group> groups;
};

// Splits the tables into groups of joined tables and gives each table its role. Edges are
// pairs of node indices; loops and repeats are allowed. Deterministic.
StarRoles FindStars(const std::vector<StarNode>& nodes,
                    const std::vector<std::pair<int32_t, int32_t>>& edges);

}  // namespace vorlan::layout
