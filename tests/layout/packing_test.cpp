#include "layout/packing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vorlan::layout {
namespace {

TEST(Packing, FitNondecreasingPoolsWhatBreaksTheOrder) {
    struct Case {
        std::vector<double> in;
        std::vector<double> out;
    } cases[] = {
        {{}, {}},
        {{1, 2, 3}, {1, 2, 3}},
        {{3, 1}, {2, 2}},
        {{1, 5, 3, 4, 0}, {1, 3, 3, 3, 3}},
        {{4, 3, 2, 1}, {2.5, 2.5, 2.5, 2.5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitNondecreasing(c.in), c.out);
    }
}

TEST(Packing, PackInOrderKeepsOrderAndGapsAndStaysNearTheWantedTops) {
    // All wanting the same top: stacked in order, the middle one where they all wanted to be.
    EXPECT_EQ(PackInOrder({100, 100, 100}, {20, 20, 20}, 10), (std::vector<int64_t>{70, 100, 130}));
    // Far enough apart already: unchanged.
    EXPECT_EQ(PackInOrder({0, 100, 500}, {30, 30, 30}, 10), (std::vector<int64_t>{0, 100, 500}));
    // The order is kept even against the wanted tops: the last two share the displacement.
    EXPECT_EQ(PackInOrder({0, 500, 40}, {30, 30, 30}, 10), (std::vector<int64_t>{0, 250, 290}));
    // Boxes of other heights never touch.
    const std::vector<int64_t> heights{5, 80, 15, 40};
    const std::vector<int64_t> packed = PackInOrder({7, 9, 3, 8}, heights, 24);
    for (size_t i = 0; i + 1 < packed.size(); ++i) {
        EXPECT_EQ(packed[i] + heights[i] + 24, packed[i + 1]);
    }
}

TEST(Packing, SpreadInRangeStaysInsideAndApart) {
    struct Case {
        std::vector<int64_t> wanted;
        int64_t low, high, spacing;
        std::vector<int64_t> out;
    } cases[] = {
        {{50}, 0, 100, 15, {50}},
        {{-40}, 0, 100, 15, {0}},                   // clamped to the range
        {{50, 50}, 0, 100, 16, {42, 58}},           // pushed apart around the wanted point
        {{90, 95, 99}, 0, 100, 15, {70, 85, 100}},  // against the end
        {{5, 5, 5}, 0, 20, 15, {0, 10, 20}},        // too little room: closer
        {{5, 6}, 30, 10, 15, {10, 10}},             // no room at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpreadInRange(c.wanted, c.low, c.high, c.spacing), c.out);
    }
}

TEST(Packing, PackRowsFillsATallRowWithStacksOfShortBoxes) {
    std::vector<Box> boxes{{300, 1000}};
    for (int i = 0; i < 12; ++i) {
        boxes.push_back(Box{100, 200});
    }
    const std::vector<Placed> at = PackRows(boxes, 20);
    int64_t right = 0;
    int64_t bottom = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        right = std::max(right, at[i].x + boxes[i].width);
        bottom = std::max(bottom, at[i].y + boxes[i].height);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(at[i].x < at[j].x + boxes[j].width && at[j].x < at[i].x + boxes[i].width &&
                         at[i].y < at[j].y + boxes[j].height && at[j].y < at[i].y + boxes[i].height)
                << i << " on " << j;
        }
    }
    // The short boxes stand four to a column beside the tall one: one row, no second shelf.
    EXPECT_EQ(bottom, 1000);
    EXPECT_EQ(right, 300 + 3 * (20 + 100));
}

}  // namespace
}  // namespace vorlan::layout
