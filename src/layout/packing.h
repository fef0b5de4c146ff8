#pragma once

#include <cstdint>
#include <vector>

namespace vorlan::layout {

// The nondecreasing sequence nearest (least squares) to the given values; pools adjacent
// values that break the order, so the answer is exact and needs one pass.
std::vector<double> FitNondecreasing(const std::vector<double>& values);

// Tops for boxes stacked in the given order, each at least `gap` below the one before, as near
// as possible to the wanted tops.
std::vector<int64_t> PackInOrder(const std::vector<int64_t>& wantedTops,
                                 const std::vector<int64_t>& heights, int64_t gap);

// Positions for points kept in the given order inside [low, high], `spacing` apart where the
// range allows (closer where it does not), as near as possible to the wanted positions.
std::vector<int64_t> SpreadInRange(const std::vector<int64_t>& wanted, int64_t low, int64_t high,
                                   int64_t spacing);

struct Box {
    int64_t width = 0;
    int64_t height = 0;
};

struct Placed {
    int64_t x = 0;
    int64_t y = 0;
};

// Puts boxes in rows, tallest first, `gap` apart, shorter ones stacked to fill a row's height;
// tries a few row widths and keeps the one with the smallest bounding area among those no more
// than three times as wide as tall nor twice as tall as wide.
// Deterministic for equal inputs.
std::vector<Placed> PackRows(const std::vector<Box>& boxes, int64_t gap);

}  // namespace vorlan::layout
