// The undo history at scale: what one step of a move, a run of nudges, a deletion and a paste
// holds, and how long taking it back and doing it again takes.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/layout.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "star_schema.h"

namespace vorlan {
namespace {

std::unique_ptr<VorlanDoc> LaidOutStar(int64_t items) {
    std::unique_ptr<VorlanDoc> doc = BuildStarSchema(items);
    doc->SetTextMetrics(std::make_shared<FixedTextMetrics>(14));
    doc->SetModifiedFlag(false);
    return doc;
}

void SelectTables(VorlanDoc& doc) {
    doc.SelectAll(false);
    for (DiagramItem* item : doc.GetTables()) {
        doc.EditSelect(item->Handle(), true);
    }
}

// Times an Undo followed by a Redo of the step `change` makes; reports the step's size.
template <typename Change>
void UndoRedo(benchmark::State& state, Change change) {
    std::unique_ptr<VorlanDoc> doc = LaidOutStar(state.range(0));
    change(*doc);
    const size_t bytes = doc->GetHistory().Bytes();
    for (auto _ : state) {
        doc->Undo();
        doc->Redo();
    }
    state.counters["items"] = double(doc->ItemCount());
    state.counters["tables"] = double(doc->GetTables().size());
    state.counters["step_bytes"] = double(bytes);
    state.counters["bytes_per_item"] = double(bytes) / double(doc->ItemCount());
    state.SetComplexityN(state.range(0));
}

void BM_UndoMoveAll(benchmark::State& state) {
    UndoRedo(state, [](VorlanDoc& doc) {
        doc.SelectAll(true);
        doc.BeginEdit("Move");
        for (int i = 0; i < 30; ++i) {  // a drag of thirty mouse moves
            doc.EditMoveSelection(3, 2);
        }
        doc.EndEdit();
    });
}

void BM_UndoNudgeRun(benchmark::State& state) {
    UndoRedo(state, [](VorlanDoc& doc) {
        SelectTables(doc);
        for (int i = 0; i < 20; ++i) {
            doc.EditNudgeSelection(1, 0);
        }
    });
}

void BM_UndoDeleteTables(benchmark::State& state) {
    UndoRedo(state, [](VorlanDoc& doc) {
        SelectTables(doc);
        doc.EditDeleteSelection();
    });
}

void BM_UndoPaste(benchmark::State& state) {
    UndoRedo(state, [](VorlanDoc& doc) {
        doc.SelectAll(true);
        ClipBytes block;
        CopySelectionBlock(doc, block);
        doc.EditAddItems("Paste", [&] { PasteBlock(doc, block, Point{-40, -40}); });
    });
}

// Doing the change itself, as the user sees it: one nudge of every table.
void BM_NudgeAllTables(benchmark::State& state) {
    std::unique_ptr<VorlanDoc> doc = LaidOutStar(state.range(0));
    SelectTables(*doc);
    for (auto _ : state) {
        doc->EditNudgeSelection(1, 0);
    }
    state.counters["items"] = double(doc->ItemCount());
    state.counters["history_bytes"] = double(doc->GetHistory().Bytes());
    state.SetComplexityN(state.range(0));
}

#define VORLAN_SIZES RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_UndoMoveAll)->VORLAN_SIZES->Complexity();
// The cases users notice: the move of all 20,000 tables of a large diagram (2,222 stars), and a
// deletion of 10,000 tables with their relationships (1,111 stars).
BENCHMARK(BM_UndoMoveAll)->Arg(42218)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteTables)->Arg(21109)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoNudgeRun)->VORLAN_SIZES->Complexity();
BENCHMARK(BM_UndoDeleteTables)->VORLAN_SIZES->Complexity();
BENCHMARK(BM_UndoPaste)->VORLAN_SIZES->Complexity();
BENCHMARK(BM_NudgeAllTables)->VORLAN_SIZES->Complexity();

}  // namespace
}  // namespace vorlan
