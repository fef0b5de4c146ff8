// The model check and the DDL of a large star schema: each fact table with eight dimensions
// whose keys are all called "id" (so every foreign-key column is renamed), a snowflaked
// dimension per star and one many-to-many bridge, as the generated benchmark schemas have.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "sql/ddl_writer.h"
#include "sql/model_check.h"

namespace vorlan {
namespace {

constexpr int kDimensionsPerStar = 8;
constexpr int kTablesPerStar = 1 + kDimensionsPerStar + 1;

std::unique_ptr<VorlanDoc> BuildSchema(int64_t tables) {
    auto doc = std::make_unique<VorlanDoc>();
    const int64_t stars = std::max<int64_t>(1, tables / kTablesPerStar);
    for (int64_t s = 0; s < stars; ++s) {
        const std::string star = std::to_string(s);
        auto* fact = doc->Add(std::make_unique<FactTable>());
        fact->name = "fact_" + star;
        for (const char* a : {"id", "event_date", "quantity", "amount", "cost", "note"}) {
            fact->AddAttributeNamed(a);
        }
        DimensionTable* first = nullptr;
        for (int d = 0; d <= kDimensionsPerStar; ++d) {
            auto* dim = doc->Add(std::make_unique<DimensionTable>());
            dim->name = "dim_" + star + "_" + std::to_string(d);
            for (const char* a : {"id", "code", "name", "description", "valid_from"}) {
                dim->AddAttributeNamed(a);
            }
            dim->primaryKey = dim->attributes[0].get();
            if (d == kDimensionsPerStar) {  // the snowflake, and a bridge to it
                CreateRelationship(*doc, *dim, *first, RelationshipKind::OneToMany);
                CreateRelationship(*doc, *first, *dim, RelationshipKind::ManyToMany);
            } else {
                CreateRelationship(*doc, *dim, *fact, RelationshipKind::OneToMany);
            }
            first = first != nullptr ? first : dim;
        }
    }
    return doc;
}

void BM_ModelCheck(benchmark::State& state) {
    const auto doc = BuildSchema(state.range(0));
    for (auto _ : state) {
        CheckResult result = CheckModel(*doc);
        benchmark::DoNotOptimize(result);
    }
    state.counters["tables"] = double(doc->GetTables().size());
}

void BM_DdlPostgreSql(benchmark::State& state) {
    const auto doc = BuildSchema(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        // What --export does: the check for the dialect, which plans, then the text.
        const CheckResult result = CheckModel(*doc, SqlDialect::PostgreSql);
        const std::string ddl = WriteDdl(*result.plan, SqlDialect::PostgreSql);
        bytes = ddl.size();
        benchmark::DoNotOptimize(ddl.data());
    }
    state.counters["tables"] = double(doc->GetTables().size());
    state.counters["bytes"] = double(bytes);
}

BENCHMARK(BM_ModelCheck)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DdlPostgreSql)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
