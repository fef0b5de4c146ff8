// Importing a large star schema from the DDL the editor writes for it: reading the script
// (split, parsed statement by statement) and classifying, building and laying out the
// diagram. Both must stay linear in the script's size.
#include <benchmark/benchmark.h>

#include <string>

#include "import/ddl/ddl_script.h"
#include "import/to_diagram.h"
#include "model/diagram_item.h"
#include "sql/ddl_writer.h"
#include "sql/findings.h"
#include "sql/schema_plan.h"
#include "star_schema.h"

namespace vorlan {
namespace {

std::string StarSchemaDdl(int64_t tables) {
    CountersKept counters;
    const auto doc = BuildStarSchema(tables * kItemsPerStar / (1 + kDimensionsPerStar));
    Findings findings;
    return WriteDdl(PlanSchema(*doc, findings), SqlDialect::PostgreSql);
}

void BM_ReadDdlScript(benchmark::State& state) {
    const std::string script = StarSchemaDdl(state.range(0));
    for (auto _ : state) {
        import::Report report;
        benchmark::DoNotOptimize(import::ReadDdlScript(script, report));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_ReadDdlScript)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ImportIntoDocument(benchmark::State& state) {
    import::Report ignored;
    const import::Schema schema = import::ReadDdlScript(StarSchemaDdl(state.range(0)), ignored);
    for (auto _ : state) {
        CountersKept counters;
        VorlanDoc doc;
        import::Report report;
        import::ImportIntoDocument(schema, doc, report);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
}
BENCHMARK(BM_ImportIntoDocument)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
