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

#include "model/item_factory.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan {
namespace {

// Default size for Data() and the count LoadFile expects back. It must stay a multiple of 10,
// because MakeDiagram rounds each share down: 100,000 gives 40,000 + 20,000 + 30,000 + 10,000, but
// 15 would give only 6 + 3 + 4 + 1 = 14.
constexpr int kDefaultItems = 100000;

// 40% dimensions, 20% facts, 30% relationships, 10% labels.
std::unique_ptr<VorlanDoc> MakeDiagram(int items) {
    auto doc = std::make_unique<VorlanDoc>();
    // The fixed seed makes the diagram the same in each run, since the standard defines the
    // sequence of mt19937; adding or reordering a draw changes everything drawn after it.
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
        // Neither modulo can divide by zero: the loop body runs only from 4 items on, where dims
        // already has an entry. The second list also holds the dimensions, so a relationship may
        // join two of them.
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

// One saved diagram, both in memory and as a file, so that loading can be timed with and without
// file access. The document itself is destroyed once serialized.
struct Fixture {
    std::string bytes;
    std::string path;
    explicit Fixture(int items) {
        bytes = SaveDocumentToBytes(*MakeDiagram(items));
        // The item count is in the name so that fixtures of two sizes do not overwrite each other;
        // mode wb truncates what an earlier run left there.
        path = (std::filesystem::temp_directory_path() /
                ("vorlan-persist-bench-" + std::to_string(items) + ".pmo"))
                   .string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

const Fixture& Data(int items = kDefaultItems) {
    // Built on first use and kept for the whole process, because the library may call a benchmark
    // function repeatedly while it settles the iteration count. References handed out stay valid
    // when another size is added, as each Fixture has its own heap allocation.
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
        // Destroying 100,000 items would otherwise count as load time, so the document is freed
        // explicitly while the clock is stopped.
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

// What building the loaded objects alone costs, without parsing a record or looking up an
// identity: the same items, attributes, texts and list entries, made from texts laid out
// one after another as in the file. The floor under any loader of this object model.
void ConstructOnly(benchmark::State& state) {
    struct Plan {
        int32_t code;
        std::vector<std::string_view> texts;  // table: name, then attributes; label: text
    };
    std::string arena;
    // Offsets rather than views, because arena may move its buffer as it grows. If the first item
    // is a table named ab with one attribute cde, its entries are (0, 2) and (2, 3).
    std::vector<std::pair<int32_t, std::vector<std::pair<size_t, size_t>>>> spans;
    {
        VorlanDoc source;
        LoadDocumentFromBytes(Data().bytes, source);
        for (const DiagramItem* item : source.GetItems()) {
            std::vector<std::pair<size_t, size_t>> texts;
            auto keep = [&](const std::string& text) {
                texts.emplace_back(arena.size(), text.size());
                arena += text;
            };
            if (item->IsTable()) {
                const auto& table = static_cast<const Table&>(*item);
                keep(table.name);
                for (const auto& a : table.attributes) {
                    keep(a->name);
                }
            } else if (item->TypeCode() == kLabelCode) {
                keep(static_cast<const TextLabel&>(*item).text);
            }
            spans.emplace_back(item->TypeCode(), std::move(texts));
        }
    }
    // arena no longer changes from here on, so views into it stay valid through all iterations.
    std::vector<Plan> plans;
    for (const auto& [code, texts] : spans) {
        Plan plan{code, {}};
        for (const auto& [at, size] : texts) {
            plan.texts.push_back(std::string_view(arena).substr(at, size));
        }
        plans.push_back(std::move(plan));
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<DiagramItem>> built;
        built.reserve(plans.size());
        std::vector<Relationship*> relationships;
        std::vector<Table*> tables;
        for (const Plan& plan : plans) {
            std::unique_ptr<DiagramItem> item = MakeItemOfType(plan.code);
            if (IsTableCode(plan.code)) {
                auto& table = static_cast<Table&>(*item);
                table.name = plan.texts[0];
                // Cannot wrap below zero: each table stored its name, even an empty one, so texts
                // has at least one entry.
                table.attributes.reserve(plan.texts.size() - 1);
                for (size_t k = 1; k < plan.texts.size(); ++k) {
                    table.AddAttribute(std::make_unique<Attribute>(std::string(plan.texts[k])));
                }
                tables.push_back(&table);
            } else if (plan.code == kLabelCode) {
                static_cast<TextLabel&>(*item).text = plan.texts[0];
            } else {
                // Whatever is neither table nor label is taken for a relationship, which holds
                // because MakeDiagram creates no other kind; a new kind there needs its own branch
                // here.
                relationships.push_back(static_cast<Relationship*>(item.get()));
            }
            built.push_back(std::move(item));
        }
        // Two list entries per relationship, on tables spread over the diagram.
        for (size_t i = 0; i < relationships.size(); ++i) {
            // Both factors share no divisor with the 60,000 tables, so the 30,000 relationships
            // land on 30,000 different tables in each direction. Relationship 1 goes to tables
            // 7919 and 104729 % 60000 = 44729.
            tables[(i * 7919) % tables.size()]->outgoing.push_back(relationships[i]);
            tables[(i * 104729) % tables.size()]->incoming.push_back(relationships[i]);
        }
        benchmark::DoNotOptimize(built.data());
        state.PauseTiming();
        // The lists hold plain pointers to relationships that built owns, so they are emptied
        // before built destroys their targets, and outside the timing.
        for (Table* t : tables) {
            t->outgoing.clear();
            t->incoming.clear();
        }
        built.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().bytes.size()));
}

void SaveToBytes(benchmark::State& state) {
    const Fixture& data = Data(int(state.range(0)));
    VorlanDoc doc;
    // The document comes from a load, so its heap layout is the loader's rather than that of
    // MakeDiagram.
    LoadDocumentFromBytes(data.bytes, doc);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveDocumentToBytes(doc).size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["items/s"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}

// What reaching every field a save writes costs, without writing a byte: the floor under any
// writer of this object model, whose items, attributes and names lie apart in the heap.
void VisitOnly(benchmark::State& state) {
    VorlanDoc doc;
    LoadDocumentFromBytes(Data().bytes, doc);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (size_t i = 0; i < doc.ItemCount(); ++i) {
            const DiagramItem* item = doc.ItemAt(i);
            // Unsigned casts keep the sum free of signed overflow; a negative coordinate just
            // wraps. The total means nothing in itself, it only forces the reads.
            sum += uint32_t(item->id) + uint32_t(item->x) + uint32_t(item->y);
            if (item->IsTable()) {
                const auto& table = static_cast<const Table&>(*item);
                // Reading a character as well as the size makes the visit reach the text itself,
                // which may lie in its own heap block. The test for empty matters most for back()
                // below, which is undefined on an empty string.
                sum += table.name.size() + uint8_t(table.name.empty() ? 0 : table.name[0]);
                for (const auto& a : table.attributes) {
                    sum += a->name.size() + uint8_t(a->name.empty() ? 0 : a->name.back());
                }
            } else if (item->TypeCode() == kRelationshipCode) {
                const auto& rel = static_cast<const Relationship&>(*item);
                // Following each end to its table's id touches a second object; a missing end
                // counts as -1, which is 4294967295 after the cast.
                sum += uint32_t(rel.fromTable != nullptr ? rel.fromTable->id : -1) +
                       uint32_t(rel.toTable != nullptr ? rel.toTable->id : -1);
            } else if (item->TypeCode() == kLabelCode) {
                const auto& label = static_cast<const TextLabel&>(*item);
                sum += label.text.size() + uint8_t(label.text.empty() ? 0 : label.text.back());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().bytes.size()));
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
        // The order matters: fflush hands the stdio buffer to the kernel, fsync then forces it to
        // the disk, and it needs the descriptor that fclose gives up. Without the flush, fsync
        // could miss a tail still held in the process.
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
}

// Benchmarks run in the order registered here, so without a filter PlainRead builds the
// 100,000-item fixture, before its timed loop, and the later ones reuse it.
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromBytes)->Arg(10000)->Arg(kDefaultItems)->Unit(benchmark::kMillisecond);
BENCHMARK(ConstructOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveToBytes)->Arg(10000)->Arg(kDefaultItems)->Unit(benchmark::kMillisecond);
BENCHMARK(VisitOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteAndSync)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
