#pragma once

#include <cstdint>
#include <vector>

#include "model/relationship.h"

namespace vorlan::layout {

// One relationship to route: the frames of its two tables as planned, and which table each
// end belongs to (any numbers that are equal exactly for the same table).
struct RouteTask {
    TableFrame from;
    TableFrame to;
    int64_t fromTable = 0;
    int64_t toTable = 0;
};

// Places the relationships as PlaceEnds would, then spreads the ends that share a side of a
// table along it in the order of the tables they lead to, lines up each end with the one
// across where the sides allow a straight line, and gives the bent connectors that meet one
// side their own middle lines, nested so that they do not cross each other.
std::vector<EndPlacement> RouteRelationships(const std::vector<RouteTask>& tasks);

}  // namespace vorlan::layout
