// The view on generated star schemas, offscreen: a painting at 100 % and fitted, a zoom step, a
// scroll step, a hover move, a drag step and an undo step, at 1,000 to 100,000 items.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <map>
#include <memory>
#include <utility>

#include "canvas/command_ids.h"
#include "canvas/vorlan_view.h"
#include "star_schema.h"

namespace {

using namespace vorlan;

void EnsureWidgets() {
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vorlan_view_bench";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
}

// One document and its view per size, kept across the benchmarks of that size.
struct Scene {
    std::unique_ptr<VorlanDoc> doc;
    AppState app;
    std::unique_ptr<VorlanView> view;
};

Scene& SceneOf(int64_t items) {
    static std::map<int64_t, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[items];
    if (!scene) {
        EnsureWidgets();
        scene = std::make_unique<Scene>();
        scene->doc = BuildStarSchema(items);
        scene->view = std::make_unique<VorlanView>(*scene->doc, scene->app);
        scene->view->resize(1280, 800);
        scene->doc->Relayout();
    }
    VorlanView& v = *scene->view;
    v.SetZoom(1.0, QPointF(0, 0));
    v.HScroll(ScrollCode::ToStart);
    v.VScroll(ScrollCode::ToStart);
    return *scene;
}

void SendMove(VorlanView& view, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view.mapToGlobal(at)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

void BM_ViewPaintActualSize(benchmark::State& state) {
    VorlanView& v = *SceneOf(state.range(0)).view;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.grab());
    }
}

void BM_ViewPaintFitted(benchmark::State& state) {
    VorlanView& v = *SceneOf(state.range(0)).view;
    v.HandleCommand(cmd::ViewFitDiagram);
    state.counters["zoom"] = v.Zoom();
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.grab());
    }
}

// A Ctrl+wheel notch in or out and the painting that shows it.
void BM_ViewZoomStep(benchmark::State& state) {
    VorlanView& v = *SceneOf(state.range(0)).view;
    bool in = true;
    for (auto _ : state) {
        v.SetZoom(in ? 1.15 : 1.0, QPointF(400, 300));
        in = !in;
        benchmark::DoNotOptimize(v.grab());
    }
}

// A wheel notch down or up and the painting that shows it.
void BM_ViewScrollStep(benchmark::State& state) {
    VorlanView& v = *SceneOf(state.range(0)).view;
    bool down = true;
    for (auto _ : state) {
        v.ScrollByPixels(0, down ? 36 : -36);
        down = !down;
        benchmark::DoNotOptimize(v.grab());
    }
}

// A move without a button over the diagram: the hover test and the cursor, no painting.
void BM_ViewHoverMove(benchmark::State& state) {
    VorlanView& v = *SceneOf(state.range(0)).view;
    int i = 0;
    for (auto _ : state) {
        SendMove(v, QPoint(100 + i % 600, 100 + (i / 600) % 400), Qt::NoButton);
        ++i;
    }
}

// One move of a drag of a selected table: the edit, its layout and the view's bookkeeping.
void BM_ViewDragStep(benchmark::State& state) {
    Scene& scene = SceneOf(state.range(0));
    VorlanView& v = *scene.view;
    const DiagramItem* table = nullptr;
    // The dimension nearest the top-left, in the window.
    for (const DiagramItem* item : scene.doc->GetItems()) {
        if (item->TypeCode() == kDimensionCode &&
            (table == nullptr || std::pair(item->y, item->x) < std::pair(table->y, table->x))) {
            table = item;
        }
    }
    const QPoint start = v.ToClient(Point{table->x + 20, table->y + 10});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), QPointF(v.mapToGlobal(start)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&v, &press);
    int i = 0;
    for (auto _ : state) {
        SendMove(v, start + QPoint(i % 2, 0), Qt::LeftButton);
        ++i;
    }
    state.counters["moved"] = table->selected ? 1 : 0;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(start), QPointF(v.mapToGlobal(start)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&v, &release);
    scene.doc->SelectAll(false);
}

// Ctrl+Z of a nudge and the painting that shows it: Undo lays the document out again, and the
// painting's index catches up with it.
void BM_ViewUndoStep(benchmark::State& state) {
    Scene& scene = SceneOf(state.range(0));
    VorlanView& v = *scene.view;
    scene.doc->SelectAll(false);
    DiagramItem* item = scene.doc->ItemAt(scene.doc->ItemCount() - 1);
    scene.doc->EditSelect(item->Handle(), true);
    for (auto _ : state) {
        scene.doc->EditNudgeSelection(1, 0);
        scene.doc->Undo();
        benchmark::DoNotOptimize(v.grab());
    }
    scene.doc->SelectAll(false);
}

#define VORLAN_VIEW_SIZES Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)

BENCHMARK(BM_ViewPaintActualSize)->VORLAN_VIEW_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPaintFitted)->VORLAN_VIEW_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewZoomStep)->VORLAN_VIEW_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewScrollStep)->VORLAN_VIEW_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewHoverMove)->VORLAN_VIEW_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewDragStep)->VORLAN_VIEW_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewUndoStep)->VORLAN_VIEW_SIZES->Unit(benchmark::kMillisecond);

}  // namespace
