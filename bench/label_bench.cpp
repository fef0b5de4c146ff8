// A label holding 10 MB of text: the repainting after an arrow-key move of it, and a plain-text
// paste of that much text with the painting that shows it. peak_rss_mb is the process's peak so
// far: run one benchmark per process (--benchmark_filter) to read it.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "bench_app.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace {

using namespace vorlan;

// Lines of words, as a pasted log or document would be.
std::string HugeText() {
    std::string text;
    text.reserve(10u << 20);
    for (int line = 0; text.size() < (10u << 20); ++line) {
        text += "Line " + std::to_string(line) + " of a long pasted text with several words\n";
    }
    return text;
}

void Paint(VorlanDoc& doc, const DrawResources& resources, QImage& image) {
    QPainter painter(&image);
    QtDrawContext dc(painter, resources, &image);
    PaintCanvas(dc, doc, CanvasOverlay{}, Point{0, 0}, image.width(), image.height(), false);
}

void BM_MoveHugeLabel(benchmark::State& state) {
    EnsureApplication();
    VorlanDoc doc;
    TextLabel* label = doc.Add(std::make_unique<TextLabel>());
    label->x = 100;
    label->y = 100;
    label->text = HugeText();
    const DrawResources resources = CreateDrawResources();
    QImage image(1280, 800, QImage::Format_RGB32);
    Paint(doc, resources, image);
    int step = 0;
    for (auto _ : state) {
        label->x = 100 + (++step % 40);  // one arrow-key step, then the repaint
        Paint(doc, resources, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_MoveHugeLabel)->Unit(benchmark::kMillisecond);

void BM_PasteHugePlainText(benchmark::State& state) {
    EnsureApplication();
    const std::string text = HugeText();
    const DrawResources resources = CreateDrawResources();
    QImage image(1280, 800, QImage::Format_RGB32);
    int round = 0;
    for (auto _ : state) {
        VorlanDoc doc;
        // A different text each time, as a new paste would be: nothing laid out before helps.
        std::string pasted = text;
        pasted[0] = static_cast<char>('A' + round++ % 26);
        PastePlainText(doc, pasted, Point{-100, -100});
        Paint(doc, resources, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_PasteHugePlainText)->Unit(benchmark::kMillisecond);

}  // namespace
