// Load and save throughput of the document file for a diagram of 100,000 items, beside a
// plain read and write of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

constexpr int kDefaultItems = 100000;

// 40% dimensions, 20% facts, 30% relationships, 10% labels.
std::unique_ptr<VorlanDoc> MakeDiagram(int items) {
    auto doc = std::make_unique<VorlanDoc>();
    std::mt19937 random(42);
    std::vector<DimensionTable*> dims;
    std::vector<Table*> tables;
    for (int i = 0; i < items * 4 / 10; ++i) {
        auto* d = doc->Add(std::make_unique<DimensionTable>());
        for (int a = 0; a < 4; ++a) {
            d->AddAttributeNamed("attribute_" + std::to_string(a) + "_of_" + std::to_string(i));
        }
        d->primaryKey = d->attributes[0].get();
        d->x = int32_t(random() % 5000);
        d->y = int32_t(random() % 5000);
        dims.push_back(d);
        tables.push_back(d);
    }
    for (int i = 0; i < items * 2 / 10; ++i) {
        auto* f = doc->Add(std::make_unique<FactTable>());
        for (int a = 0; a < 3; ++a) {
            f->AddAttributeNamed("measure_" + std::to_string(a));
        }
        tables.push_back(f);
    }
    for (int i = 0; i < items * 3 / 10; ++i) {
        DimensionTable* from = dims[random() % dims.size()];
        Table* to = tables[random() % tables.size()];
        CreateRelationship(*doc, *from, *to, RelationshipKind(random() % 2));
    }
    for (int i = 0; i < items / 10; ++i) {
        doc->Add(std::make_unique<TextLabel>())->text =
            "A note about the model, number " + std::to_string(i);
    }
    return doc;
}

struct Fixture {
    std::string bytes;
    std::string path;
    explicit Fixture(int items) {
        bytes = SaveDocumentToBytes(*MakeDiagram(items));
        path = (std::filesystem::temp_directory_path() /
                ("vorlan-persist-bench-" + std::to_string(items) + ".pmo"))
                   .string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

const Fixture& Data(int items = kDefaultItems) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& fixture = fixtures[items];
    if (!fixture) {
        fixture = std::make_unique<Fixture>(items);
    }
    return *fixture;
}

void PlainRead(benchmark::State& state) {
    const Fixture& data = Data();
    for (auto _ : state) {
        std::FILE* f = std::fopen(data.path.c_str(), "rb");
        std::string buffer(std::filesystem::file_size(data.path), '\0');
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
}

void LoadFile(benchmark::State& state) {
    const Fixture& data = Data();
    for (auto _ : state) {
        auto doc = std::make_unique<VorlanDoc>();
        const LoadResult result = LoadDocumentFile(data.path, *doc);
        if (result.status != LoadStatus::Ok || doc->ItemCount() != size_t(kDefaultItems)) {
            state.SkipWithError("load failed");
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["items/s"] =
        benchmark::Counter(double(state.iterations()) * kDefaultItems, benchmark::Counter::kIsRate);
}

// Run at two sizes: equal items/s shows that the work is linear in the items.
void LoadFromBytes(benchmark::State& state) {
    const Fixture& data = Data(int(state.range(0)));
    for (auto _ : state) {
        auto doc = std::make_unique<VorlanDoc>();
        benchmark::DoNotOptimize(LoadDocumentFromBytes(data.bytes, *doc).status);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["items/s"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}

void SaveToBytes(benchmark::State& state) {
    const Fixture& data = Data(int(state.range(0)));
    VorlanDoc doc;
    LoadDocumentFromBytes(data.bytes, doc);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveDocumentToBytes(doc).size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["items/s"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}

// Includes flushing to the disk, which a plain write is shown with too.
void SaveFile(benchmark::State& state) {
    const Fixture& data = Data();
    VorlanDoc doc;
    LoadDocumentFromBytes(data.bytes, doc);
    const std::string path = data.path + ".saved";
    for (auto _ : state) {
        if (!SaveDocumentFile(doc, path).ok) {
            state.SkipWithError("save failed");
        }
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
}

void PlainWriteAndSync(benchmark::State& state) {
    const Fixture& data = Data();
    const std::string path = data.path + ".plain";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data.bytes.data(), 1, data.bytes.size(), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromBytes)->Arg(10000)->Arg(kDefaultItems)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveToBytes)->Arg(10000)->Arg(kDefaultItems)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteAndSync)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
