#include "model/flat_id_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <unordered_map>

namespace vorlan {
namespace {

// Random inserts, finds and removals checked against a node-based map; the keys come from
// narrow ranges so that runs of occupied slots form, wrap around the table's end and are
// closed up again by removals.
TEST(FlatIdMap, AgreesWithAReferenceMapUnderRandomUse) {
    const struct {
        int32_t low;
        int32_t high;
    } ranges[] = {
        {0, 40}, {-20, 20}, {0, 5000}, {INT32_MAX - 30, INT32_MAX}, {INT32_MIN, INT32_MIN + 30}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.low);
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> key(range.low, range.high);
        FlatIdMap<int> map;
        std::unordered_map<int32_t, int> reference;
        for (int step = 0; step < 20000; ++step) {
            const int32_t k = key(random);
            switch (random() % 3) {
                case 0:
                    map[k] = step;
                    reference[k] = step;
                    break;
                case 1:
                    map.Erase(k);
                    reference.erase(k);
                    break;
                default: {
                    const int* found = map.Find(k);
                    auto it = reference.find(k);
                    ASSERT_EQ(found != nullptr, it != reference.end()) << k;
                    if (found != nullptr) {
                        ASSERT_EQ(*found, it->second);
                    }
                }
            }
            ASSERT_EQ(map.Size(), reference.size());
        }
        for (int32_t k = range.low;; ++k) {
            const int* found = map.Find(k);
            ASSERT_EQ(found != nullptr, reference.count(k) == 1) << k;
            if (k == range.high) {
                break;
            }
        }
    }
}

TEST(FlatIdMap, ReserveClearAndDefaultValues) {
    FlatIdMap<int> map;
    EXPECT_EQ(map.Find(0), nullptr);
    map.Erase(3);  // nothing there: nothing happens
    map.Reserve(1000);
    for (int32_t k = 0; k < 1000; ++k) {
        EXPECT_EQ(map[k * 7919], 0);  // a new entry starts as a default value
        map[k * 7919] = k;
    }
    EXPECT_EQ(map.Size(), 1000u);
    EXPECT_EQ(*map.Find(999 * 7919), 999);
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Find(7919), nullptr);
    EXPECT_EQ(map[7919], 0);  // cleared values do not come back
}

}  // namespace
}  // namespace vorlan
