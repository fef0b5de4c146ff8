#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "layout/packing.h"
#include "layout/star_structure.h"

namespace vorlan::layout {

// A table as the layout moves it: the table's own box and, around it, the room its labels take,
// both relative to the table's top-left corner.
struct NodeExtent {
    int64_t height = 0;  // of the table itself
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    int64_t Height() const { return bottom - top; }
};

struct Extent {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
};

// Places the tables of one group in columns: the centres stacked in the middle column, the
// dimensions joined to them in the columns beside it, each level of snowflakes one column
// further out. Writes the table positions of the group's members into `positions` and returns
// the extent the group covers. `edges` are those among the group's members.
Extent PlaceGroup(const StarRoles::Group& group, const StarRoles& roles,
                  const std::vector<StarNode>& nodes, const std::vector<NodeExtent>& extents,
                  const std::vector<std::pair<int32_t, int32_t>>& edges,
                  std::vector<Placed>& positions);

}  // namespace vorlan::layout
