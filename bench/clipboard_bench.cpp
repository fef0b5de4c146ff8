// Copy and paste of whole diagrams through the block codec (no system clipboard): both must
// grow linearly with the number of items. Then Copy over the (offscreen) system clipboard and
// the picture it offers other programs: what each costs the window's thread.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/clip_block.h"
#include "persist/qt/clipboard_transfer.h"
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

void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "clipboard_bench";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
}

// Arguments count tables; each group of four items holds two.
int64_t ItemsFor(int64_t tables) {
    return tables * 2;
}

// The SVG and bitmap that Copy offers other programs, for everything selected, drawn at once on
// the calling thread.
void BM_SelectionPicture(benchmark::State& state) {
    EnsureApplication();
    const DrawResources resources = CreateDrawResources();
    VorlanDoc doc;
    BuildDiagram(doc, ItemsFor(state.range(0)));
    size_t svgBytes = 0;
    for (auto _ : state) {
        const SelectionPicture picture = MakeSelectionPicture(doc, resources);
        svgBytes = size_t(picture.svg.size());
        benchmark::DoNotOptimize(picture.image.constBits());
    }
    state.counters["svg_bytes"] = double(svgBytes);
}

// Copy as the window's thread runs it: the block, the snapshot, handing both to the clipboard,
// and stopping the picture of the copy it replaces.
void BM_CopyToClipboard(benchmark::State& state) {
    EnsureApplication();
    const DrawResources resources = CreateDrawResources();
    VorlanDoc doc;
    BuildDiagram(doc, ItemsFor(state.range(0)));
    for (auto _ : state) {
        ClipboardTransfer copy(doc, Point{}, resources);
        copy.Copy();
        benchmark::DoNotOptimize(copy.copied);
    }
    QGuiApplication::clipboard()->clear();
}

// What the platform hands another program that asks for `format`, as X11 does it: the data
// offered under that name, or else, for a PNG, the bitmap encoded on the spot; the bitmap itself
// is what programs in this process and other platforms take. Returns its size.
qsizetype Answer(const QMimeData& mime, const QString& format) {
    if (format == QLatin1String("application/x-qt-image")) {
        return qvariant_cast<QImage>(mime.imageData()).sizeInBytes();
    }
    if (mime.hasFormat(format) || format != QLatin1String("image/png")) {
        return mime.data(format).size();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    qvariant_cast<QImage>(mime.imageData()).save(&buffer, "PNG");
    return png.size();
}

// A request of another program for one format on the window's thread, made at once after the
// Copy (the worst case: a later one finds more of the picture made), or, `settled`, once the
// picture is made: the format is asked for once beforehand.
void Request(benchmark::State& state, const QString& format, bool settled) {
    EnsureApplication();
    const DrawResources resources = CreateDrawResources();
    VorlanDoc doc;
    BuildDiagram(doc, ItemsFor(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ClipboardTransfer(doc, Point{}, resources).Copy();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (settled) {
            benchmark::DoNotOptimize(Answer(*mime, format));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(Answer(*mime, format));
    }
    QGuiApplication::clipboard()->clear();
}

void BM_FirstSvgRequest(benchmark::State& state) {
    Request(state, QLatin1String(kSvgMimeType), false);
}

void BM_FirstPngRequest(benchmark::State& state) {
    Request(state, QStringLiteral("image/png"), false);
}

void BM_FirstImageRequest(benchmark::State& state) {
    Request(state, QStringLiteral("application/x-qt-image"), false);
}

void BM_SettledSvgRequest(benchmark::State& state) {
    Request(state, QLatin1String(kSvgMimeType), true);
}

void BM_SettledPngRequest(benchmark::State& state) {
    Request(state, QStringLiteral("image/png"), true);
}

BENCHMARK(BM_CopySelection)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SelectionPicture)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyToClipboard)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
// Each iteration copies anew and a request may wait for a second: a few iterations only.
BENCHMARK(BM_FirstSvgRequest)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPngRequest)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstImageRequest)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettledSvgRequest)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettledPngRequest)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBlock)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
