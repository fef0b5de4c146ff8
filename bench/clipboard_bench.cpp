// Copy and paste of whole diagrams through the block codec (no system clipboard): both must
// grow linearly with the number of items.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "persist/qt/selection_picture.h"
#include "platform/draw_resources.h"

namespace {

using namespace vorlan;

// Groups of four items: a dimension with a key, a fact, the relationship between them, a label.
void BuildDiagram(VorlanDoc& doc, int64_t items) {
    for (int64_t k = 0; k < items / 4; ++k) {
        const auto x = static_cast<int32_t>((k % 100) * 150);
        const auto y = static_cast<int32_t>((k / 100) * 200);
        auto dim = std::make_unique<DimensionTable>();
        dim->x = x;
        dim->y = y;
        dim->AddAttributeNamed("key");
        dim->AddAttributeNamed("name");
        dim->AddAttributeNamed("description");
        dim->primaryKey = dim->FindAttribute("key");
        auto fact = std::make_unique<FactTable>();
        fact->x = x + 60;
        fact->y = y + 100;
        fact->AddAttributeNamed("amount");
        fact->AddAttributeNamed("quantity");
        DimensionTable* d = doc.Add(std::move(dim));
        FactTable* f = doc.Add(std::move(fact));
        CreateRelationship(doc, *d, *f, RelationshipKind::OneToMany);
        auto label = std::make_unique<TextLabel>();
        label->x = x;
        label->y = y + 170;
        label->text = "A note on this group of tables";
        doc.Add(std::move(label));
    }
    doc.SelectAll(true);
}

void BM_CopySelection(benchmark::State& state) {
    VorlanDoc doc;
    BuildDiagram(doc, state.range(0));
    ClipBytes block;
    for (auto _ : state) {
        const bool ok = CopySelectionBlock(doc, block);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
    state.counters["block_bytes"] = double(block.size());
}

// Each iteration pastes into a fresh document; its destruction is timed with it.
void BM_PasteBlock(benchmark::State& state) {
    VorlanDoc source;
    BuildDiagram(source, state.range(0));
    ClipBytes block;
    CopySelectionBlock(source, block);
    for (auto _ : state) {
        VorlanDoc doc;
        const size_t pasted = PasteBlock(doc, block, Point{-160, -120});
        benchmark::DoNotOptimize(pasted);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}

// The SVG and bitmap that Copy offers other programs, for everything selected.
void BM_SelectionPicture(benchmark::State& state) {
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "clipboard_bench";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
    const DrawResources resources = CreateDrawResources();
    VorlanDoc doc;
    BuildDiagram(doc, state.range(0));
    size_t svgBytes = 0;
    for (auto _ : state) {
        const SelectionPicture picture = MakeSelectionPicture(doc, resources);
        svgBytes = size_t(picture.svg.size());
        benchmark::DoNotOptimize(picture.image.constBits());
    }
    state.counters["svg_bytes"] = double(svgBytes);
}

BENCHMARK(BM_CopySelection)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SelectionPicture)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBlock)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
