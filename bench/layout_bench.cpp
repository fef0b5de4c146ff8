// The star layout at scale: planning (and applying) the layout of star schemas of 100 to
// 5,000 tables, one star per ten tables, and of facts sharing conformed dimensions.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "layout/star_layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

namespace vorlan {
namespace {

DimensionTable* Dimension(VorlanDoc& doc, int64_t i, int attributes) {
    auto t = std::make_unique<DimensionTable>();
    t->x = int32_t(i % 70) * 150;  // on a grid, as an import leaves them
    t->y = int32_t(i / 70) * 250;
    for (int a = 0; a < attributes; ++a) {
        t->AddAttributeNamed("attribute_" + std::to_string(a));
    }
    t->primaryKey = t->attributes.front().get();
    return doc.Add(std::move(t));
}

FactTable* Fact(VorlanDoc& doc, int64_t i) {
    auto t = std::make_unique<FactTable>();
    t->x = int32_t(i % 70) * 150;
    t->y = int32_t(i / 70) * 250;
    for (int a = 0; a < 6; ++a) {
        t->AddAttributeNamed("measure_" + std::to_string(a));
    }
    return doc.Add(std::move(t));
}

// Stars of one fact and nine dimensions, eight of them joined to it.
std::unique_ptr<VorlanDoc> Stars(int64_t tables) {
    auto doc = std::make_unique<VorlanDoc>();
    for (int64_t i = 0; i < tables; i += 10) {
        FactTable* fact = Fact(*doc, i);
        for (int64_t d = 1; d < 10 && i + d < tables; ++d) {
            DimensionTable* dim = Dimension(*doc, i + d, 6);
            if (d < 9) {
                CreateRelationship(*doc, *dim, *fact, RelationshipKind::OneToMany);
            }
        }
    }
    return doc;
}

// Groups of three facts sharing three dimensions, four more of their own each, and two
// snowflakes: twenty tables a group.
std::unique_ptr<VorlanDoc> SharedStars(int64_t tables) {
    auto doc = std::make_unique<VorlanDoc>();
    int64_t i = 0;
    while (i < tables) {
        std::vector<DimensionTable*> shared;
        for (int s = 0; s < 3; ++s) {
            shared.push_back(Dimension(*doc, i++, 4));
        }
        for (int s = 0; s < 2; ++s) {
            CreateRelationship(*doc, *Dimension(*doc, i++, 3), *shared[size_t(s + 1)],
                               RelationshipKind::OneToMany);
        }
        for (int f = 0; f < 3; ++f) {
            FactTable* fact = Fact(*doc, i++);
            for (DimensionTable* d : shared) {
                CreateRelationship(*doc, *d, *fact, RelationshipKind::OneToMany);
            }
            for (int d = 0; d < 4; ++d) {
                CreateRelationship(*doc, *Dimension(*doc, i++, 3), *fact,
                                   RelationshipKind::OneToMany);
            }
        }
    }
    return doc;
}

void BM_PlanStars(benchmark::State& state) {
    const auto doc = Stars(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlanStarLayout(*doc, LayoutScope::WholeDiagram));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlanStars)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PlanSharedStars(benchmark::State& state) {
    const auto doc = SharedStars(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlanStarLayout(*doc, LayoutScope::WholeDiagram));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlanSharedStars)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Planning and moving everything, from the grid each time.
void BM_PlanAndApplyStars(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const auto doc = Stars(state.range(0));
        state.ResumeTiming();
        ApplyLayoutPlan(*doc, PlanStarLayout(*doc, LayoutScope::WholeDiagram));
        state.PauseTiming();
        benchmark::DoNotOptimize(doc.get());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlanAndApplyStars)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
