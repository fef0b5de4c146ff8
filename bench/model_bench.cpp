// The diagram model at scale: building a star schema, finds by identity, moving everything,
// and deleting half the tables with their relationships.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "star_schema.h"

namespace vorlan {
namespace {

// Complexity is fitted against the number of items really in the document, not the benchmark's
// argument, so the two need not be equal. Called after the timing loop, on a document whose item
// count the loop leaves alone.
void SetItemCounters(benchmark::State& state, const VorlanDoc& doc) {
    state.counters["items"] = double(doc.ItemCount());
    state.SetComplexityN(int64_t(doc.ItemCount()));
}

void BM_BuildStarSchema(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        std::unique_ptr<VorlanDoc> doc = BuildStarSchema(state.range(0));
        count = doc->ItemCount();
        // The document is freed with the clock stopped, so only building is measured; leaving it
        // to the end of the scope would time its destruction too.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(count);
    state.SetComplexityN(int64_t(count));
}

void BM_FindById(benchmark::State& state) {
    std::unique_ptr<VorlanDoc> doc = BuildStarSchema(state.range(0));
    std::vector<int32_t> ids;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (DiagramItem* item : doc->GetItems()) {
        ids.push_back(item->id);
    }
    for (DiagramItem* item : doc->GetRelationships()) {
        auto* rel = static_cast<Relationship*>(item);
        // Both ends are dereferenced unchecked: this relies on every relationship of the star
        // schema having its two tables.
        pairs.emplace_back(rel->fromTable->id, rel->toTable->id);
    }
    // Every identity, every table, every relationship by its pair, once per iteration.
    for (auto _ : state) {
        for (int32_t id : ids) {
            benchmark::DoNotOptimize(doc->FindItemById(id));
            benchmark::DoNotOptimize(doc->FindTableById(id));
        }
        for (const auto& [from, to] : pairs) {
            benchmark::DoNotOptimize(doc->FindRelationship(from, to));
        }
    }
    // Each identity is looked up twice, as an item and as a table, and each pair once: 10
    // identities and 4 pairs count as 24 finds per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(2 * ids.size() + pairs.size()));
    SetItemCounters(state, *doc);
}

void BM_MoveSelectedAll(benchmark::State& state) {
    std::unique_ptr<VorlanDoc> doc = BuildStarSchema(state.range(0));
    doc->SelectAll(true);
    int32_t step = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc->MoveSelected(step, -step));
        // Reversing the step makes successive moves cancel, (1, -1) then (-1, 1), so the diagram
        // does not drift however many iterations run.
        step = -step;
    }
    SetItemCounters(state, *doc);
}

void BM_DeleteHalfTables(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        // Deletion uses up its input, so every iteration needs a new document, built and marked
        // off the clock.
        state.PauseTiming();
        std::unique_ptr<VorlanDoc> doc = BuildStarSchema(state.range(0));
        // Taken before the deletion, so the complexity is fitted to the full size, not to what
        // remains.
        count = doc->ItemCount();
        bool pick = true;
        for (DiagramItem* item : doc->GetTables()) {
            item->selected = pick;
            pick = !pick;
        }
        state.ResumeTiming();
        doc->DeleteSelected();
        state.PauseTiming();
        benchmark::DoNotOptimize(doc->ItemCount());
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(count);
    state.SetComplexityN(int64_t(count));
}

// Every dimension joined to one fact table, as a file can arrange: building it and then
// deleting every other dimension must not grow with the square of the fan-in.
void BM_FanInToOneTable(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<VorlanDoc>();
        FactTable* hub = doc->Add(std::make_unique<FactTable>());
        // Each dimension brings a relationship with it, hence the half: an argument of 1000 gives
        // 500 dimensions, 500 relationships and the hub, 1001 items.
        const int64_t dims = state.range(0) / 2;
        for (int64_t i = 0; i < dims; ++i) {
            DimensionTable* d = doc->Add(std::make_unique<DimensionTable>());
            // Even indices are marked, so 250 of 500 dimensions go. The hub has to survive, since
            // its incoming list is read after the deletion.
            d->selected = i % 2 == 0;
            CreateRelationship(*doc, *d, *hub, RelationshipKind::OneToMany);
        }
        count = doc->ItemCount();
        doc->DeleteSelected();
        benchmark::DoNotOptimize(hub->incoming.size());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(count);
    state.SetComplexityN(int64_t(count));
}

// Complexity() without an argument lets the library pick the best-fitting curve; it needs each
// benchmark applied here to call SetComplexityN.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(BM_BuildStarSchema)->Apply(Sizes);
BENCHMARK(BM_FindById)->Apply(Sizes);
BENCHMARK(BM_MoveSelectedAll)->Apply(Sizes);
BENCHMARK(BM_DeleteHalfTables)->Apply(Sizes);
BENCHMARK(BM_FanInToOneTable)->Apply(Sizes);

}  // namespace
}  // namespace vorlan
