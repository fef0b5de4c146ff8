#include "layout/packing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vorlan::layout {

std::vector<double> FitNondecreasing(const std::vector<double>& values) {
    struct Pool {
        double sum;
        int64_t count;
        double Mean() const { return sum / double(count); }
    };
    std::vector<Pool> pools;
    pools.reserve(values.size());
    for (double v : values) {
        pools.push_back(Pool{v, 1});
        while (pools.size() > 1 && pools[pools.size() - 2].Mean() > pools.back().Mean()) {
            pools[pools.size() - 2].sum += pools.back().sum;
            pools[pools.size() - 2].count += pools.back().count;
            pools.pop_back();
        }
    }
    std::vector<double> fit;
    fit.reserve(values.size());
    for (const Pool& p : pools) {
        fit.insert(fit.end(), size_t(p.count), p.Mean());
    }
    return fit;
}

std::vector<int64_t> PackInOrder(const std::vector<int64_t>& wantedTops,
                                 const std::vector<int64_t>& heights, int64_t gap) {
    // With s(i) the room taken by the boxes before i, top(i) - s(i) must not decrease.
    std::vector<double> shifted(wantedTops.size());
    std::vector<int64_t> before(wantedTops.size());
    int64_t s = 0;
    for (size_t i = 0; i < wantedTops.size(); ++i) {
        before[i] = s;
        shifted[i] = double(wantedTops[i] - s);
        s += heights[i] + gap;
    }
    const std::vector<double> fit = FitNondecreasing(shifted);
    std::vector<int64_t> tops(wantedTops.size());
    for (size_t i = 0; i < tops.size(); ++i) {
        // Rounding the pooled value once per pool keeps the gaps exact.
        tops[i] = int64_t(std::llround(fit[i])) + before[i];
    }
    return tops;
}

std::vector<int64_t> SpreadInRange(const std::vector<int64_t>& wanted, int64_t low, int64_t high,
                                   int64_t spacing) {
    const size_t n = wanted.size();
    if (n == 0) {
        return {};
    }
    if (high < low) {
        return std::vector<int64_t>(n, high);
    }
    if (n > 1 && int64_t(n - 1) * spacing > high - low) {
        spacing = (high - low) / int64_t(n - 1);
    }
    std::vector<double> shifted(n);
    for (size_t i = 0; i < n; ++i) {
        shifted[i] = double(wanted[i] - int64_t(i) * spacing);
    }
    // Clamping a least-squares monotone fit into the bounds is the bounded fit.
    const std::vector<double> fit = FitNondecreasing(shifted);
    const double top = double(high - int64_t(n - 1) * spacing);
    std::vector<int64_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = int64_t(std::llround(std::clamp(fit[i], double(low), top))) + int64_t(i) * spacing;
    }
    return out;
}

namespace {

struct RowResult {
    std::vector<Placed> places;
    int64_t width = 0;
    int64_t height = 0;
};

// Shelves as tall as their first (tallest) box; within a shelf, boxes stack in columns while
// they fit under the shelf's top box, so that short boxes fill a tall shelf.
RowResult RowsOfWidth(const std::vector<Box>& boxes, const std::vector<size_t>& order,
                      int64_t limit, int64_t gap) {
    RowResult r;
    r.places.resize(boxes.size());
    int64_t shelfTop = 0;
    int64_t shelfHeight = -1;  // no shelf yet
    int64_t columnX = 0;
    int64_t columnWidth = 0;
    int64_t columnBottom = 0;
    for (size_t i : order) {
        const Box& b = boxes[i];
        if (shelfHeight >= 0 && columnBottom + gap + b.height <= shelfTop + shelfHeight) {
            r.places[i] = Placed{columnX, columnBottom + gap};  // under the last of the column
            columnBottom += gap + b.height;
            columnWidth = std::max(columnWidth, b.width);
        } else if (shelfHeight >= 0 && columnX + columnWidth + gap + b.width <= limit) {
            columnX += columnWidth + gap;  // a new column in the shelf
            r.places[i] = Placed{columnX, shelfTop};
            columnWidth = b.width;
            columnBottom = shelfTop + b.height;
        } else {
            shelfTop = shelfHeight < 0 ? 0 : shelfTop + shelfHeight + gap;  // a new shelf
            shelfHeight = b.height;
            columnX = 0;
            r.places[i] = Placed{0, shelfTop};
            columnWidth = b.width;
            columnBottom = shelfTop + b.height;
        }
        r.width = std::max(r.width, columnX + columnWidth);
        r.height = std::max(r.height, columnBottom);
    }
    return r;
}

}  // namespace

std::vector<Placed> PackRows(const std::vector<Box>& boxes, int64_t gap) {
    if (boxes.empty()) {
        return {};
    }
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return boxes[a].height > boxes[b].height; });
    double area = 0;
    int64_t widest = 0;
    for (const Box& b : boxes) {
        area += double(b.width + gap) * double(b.height + gap);
        widest = std::max(widest, b.width);
    }
    // Row widths around the side of the square of the same area. The smallest bounding area
    // wins among the results of a page-like shape; a narrow tower or a thin band of groups
    // only when no width gives anything else.
    RowResult best;
    double bestCost = -1;
    bool bestShaped = false;
    for (double factor : {0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.35, 1.5, 1.7, 1.9, 2.2, 2.6, 3.0}) {
        const int64_t limit = std::max(widest, int64_t(std::min(std::sqrt(area) * factor, 9.0e15)));
        RowResult r = RowsOfWidth(boxes, order, limit, gap);
        const double w = double(r.width);
        const double h = double(r.height);
        const bool shaped = w <= 3 * h && h <= 2 * w;
        const double cost = shaped ? w * h : std::max(w, 2 * h) * std::max(h, w / 3);
        if (bestCost < 0 || (shaped && !bestShaped) || (shaped == bestShaped && cost < bestCost)) {
            bestCost = cost;
            bestShaped = shaped;
            best = std::move(r);
        }
    }
    return best.places;
}

}  // namespace vorlan::layout
