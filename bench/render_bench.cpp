// One full painting of a large diagram into a screen-sized image, as a drag repaints it.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_app.h"
#include "model/column_type.h"
#include "model/layout.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "render/view_painting.h"

namespace {

using namespace vorlan;

bool IsFactSpot(int i) {
    // Staggered so that no two fact tables are neighbours across or down.
    return (i + i / 50) % 10 == 0;
}

// 2,000 tables of 6 rows on a 50 x 40 grid, 4,000 relationships between neighbours, 100 labels.
// Dimensions list a key and five attributes; M : N relationships add no rows to them. Each fact
// table inherits the keys of its four neighbours and has two attributes of its own.
std::unique_ptr<VorlanDoc> MakeLargeDiagram() {
    auto doc = std::make_unique<VorlanDoc>();
    std::vector<Table*> tables;
    for (int i = 0; i < 2000; ++i) {
        const int32_t x = (i % 50) * 180;
        const int32_t y = (i / 50) * 140;
        if (IsFactSpot(i)) {
            auto fact = std::make_unique<FactTable>();
            fact->x = x;
            fact->y = y;
            for (int a = 0; a < 2; ++a) {
                fact->AddAttributeNamed("measure" + std::to_string(a));
            }
            tables.push_back(doc->Add(std::move(fact)));
        } else {
            auto dim = std::make_unique<DimensionTable>();
            dim->x = x;
            dim->y = y;
            for (int a = 0; a < 6; ++a) {
                dim->AddAttributeNamed("attribute" + std::to_string(a));
            }
            dim->primaryKey = dim->attributes[0].get();
            tables.push_back(doc->Add(std::move(dim)));
        }
    }
    for (int i = 0; i < 2000; ++i) {
        for (const int neighbour : {(i + 1) % 2000, (i + 50) % 2000}) {
            Table* a = tables[i];
            Table* b = tables[neighbour];
            if (IsFactSpot(i)) {
                std::swap(a, b);
            }
            CreateRelationship(*doc, *a, *b, RelationshipKind::ManyToMany);
        }
    }
    for (int i = 0; i < 100; ++i) {
        auto label = std::make_unique<TextLabel>();
        label->x = (i % 10) * 900 + 40;
        label->y = (i / 10) * 560 + 60;
        label->text = "A note on the diagram\r\nwith a second line\tand a tab";
        doc->Add(std::move(label));
    }
    return doc;
}

void BM_PaintCanvas(benchmark::State& state) {
    EnsureApplication();
    const std::unique_ptr<VorlanDoc> doc = MakeLargeDiagram();
    const DrawResources resources = CreateDrawResources();
    QImage image(1920, 1080, QImage::Format_RGB32);
    const CanvasOverlay overlay;
    int32_t shift = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        QtDrawContext dc(painter, resources, &image);
        // Scroll a little each time, as during a drag.
        PaintCanvas(dc, *doc, overlay, Point{-(shift % 400), -(shift % 300)}, 1920, 1080, false);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        shift += 7;
    }
    state.counters["items"] = static_cast<double>(doc->ItemCount());
}
BENCHMARK(BM_PaintCanvas)->Unit(benchmark::kMillisecond);

// The layout step that follows every edit, measuring with the view's fonts, with column types
// hidden (0) and shown (1): shown, every row's "Name : type" is measured again, from the
// measure's kept widths once it has seen them.
void BM_RelayoutColumnTypes(benchmark::State& state) {
    EnsureApplication();
    const std::unique_ptr<VorlanDoc> doc = MakeLargeDiagram();
    const char* const types[] = {"integer", "varchar(255)", "timestamp with time zone",
                                 "numeric(18,4)", "date"};
    size_t next = 0;
    for (DiagramItem* item : doc->GetTables()) {
        for (const auto& attribute : static_cast<Table*>(item)->attributes) {
            attribute->type = *ParseColumnType(types[next++ % std::size(types)]).type;
        }
    }
    const DrawResources resources = CreateDrawResources();
    doc->SetTextMetrics(
        std::make_shared<MeasuredTextMetrics>(resources.rowPitch, TextWidthMeasure(resources)));
    doc->SetShowColumnTypes(state.range(0) != 0);
    for (auto _ : state) {
        doc->Relayout();
    }
    state.counters["tables"] = static_cast<double>(doc->GetTables().size());
}
BENCHMARK(BM_RelayoutColumnTypes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
