// The PNG export of a large diagram and the encoding of its rows alone. peak_rss_mb is the
// process's peak so far: run one benchmark per process (--benchmark_filter) to read it.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "bench_app.h"
#include "export/export_formats.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/draw_resources.h"
#include "platform/png_encoder.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace {

using namespace vorlan;

// 600 tables of 6 rows on a 30 x 20 grid and a label in every tenth cell.
std::unique_ptr<VorlanDoc> MakeDiagram() {
    auto doc = std::make_unique<VorlanDoc>();
    for (int i = 0; i < 600; ++i) {
        auto dim = std::make_unique<DimensionTable>();
        // The column is i % 30 and the row i / 30, so table 40 sits in column 10, row 1: x = 1800,
        // y = 140. As 40 is a multiple of 10, it also gets a label, at 1820, 250.
        dim->x = (i % 30) * 180;
        dim->y = (i / 30) * 140;
        dim->name = "Dimension " + std::to_string(i);
        for (int a = 0; a < 6; ++a) {
            dim->AddAttributeNamed("attribute" + std::to_string(a));
        }
        dim->primaryKey = dim->attributes[0].get();
        doc->Add(std::move(dim));
        if (i % 10 == 0) {
            auto label = std::make_unique<TextLabel>();
            label->x = (i % 30) * 180 + 20;
            label->y = (i / 30) * 140 + 110;
            label->text = "A note";
            doc->Add(std::move(label));
        }
    }
    return doc;
}

// Paints the whole document once into a picture that is thrown away: what counts is what drawing
// leaves in doc, hence the non-const reference. Both benchmarks call it before ComputeExtents,
// outside the timed loop.
void StoreHeights(VorlanDoc& doc, const DrawResources& resources) {
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    QtDrawContext dc(painter, resources, &ExportMeasureDevice());
    DrawAll(dc, doc, false);
}

void BM_ExportPng(benchmark::State& state) {
    // Fonts and text painting in Qt need an application object, so this comes before the resources
    // are created.
    EnsureApplication();
    const std::unique_ptr<VorlanDoc> doc = MakeDiagram();
    const DrawResources resources = CreateDrawResources();
    StoreHeights(*doc, resources);
    const Rect area = ComputeExtents(*doc);
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray png = ExportPng(*doc, resources, area, 1.0);
        bytes = static_cast<size_t>(png.size());
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["png_kb"] = static_cast<double>(bytes) / 1024.0;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond);

// Rows of a painted diagram: frames, text and white space, as the export hands them over.
void BM_EncodeRows(benchmark::State& state) {
    EnsureApplication();
    const std::unique_ptr<VorlanDoc> doc = MakeDiagram();
    const DrawResources resources = CreateDrawResources();
    StoreHeights(*doc, resources);
    const Rect area = ComputeExtents(*doc);
    QImage picture(area.Width(), 1024, QImage::Format_Grayscale8);
    // A new QImage has undefined pixels, so the background must be filled before painting.
    picture.fill(Qt::white);
    {
        // The painter must end before the rows are read, so it gets a block of its own.
        QPainter painter(&picture);
        PaintForExport(painter, *doc, resources, area);
    }
    const int height = 4 * picture.height();
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        // One grey byte per pixel matches Format_Grayscale8. out is declared first so that it
        // outlives the encoder that refers to it.
        PngEncoder encoder(out, picture.width(), height, PngColour::Grey);
        for (int y = 0; y < height; ++y) {
            encoder.AddRow(picture.constScanLine(y % picture.height()));
        }
        // The size is read only after this call, so that it covers the finished stream.
        encoder.Finish();
        bytes = static_cast<size_t>(out.size());
    }
    state.counters["png_kb"] = static_cast<double>(bytes) / 1024.0;
    state.counters["mpixels"] = double(picture.width()) * height / 1e6;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_EncodeRows)->Unit(benchmark::kMillisecond);

}  // namespace
