#pragma once

// Small schemas for the layout tests, built through the model's own calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan::test {

inline DimensionTable* AddDimension(VorlanDoc& doc, int32_t x, int32_t y, int attributes = 3) {
    auto t = std::make_unique<DimensionTable>();
    t->x = x;
    t->y = y;
    for (int i = 0; i < attributes; ++i) {
        t->AddAttributeNamed("a" + std::to_string(i));
    }
    t->primaryKey = t->attributes.empty() ? nullptr : t->attributes.front().get();
    return doc.Add(std::move(t));
}

inline FactTable* AddFact(VorlanDoc& doc, int32_t x, int32_t y) {
    auto t = std::make_unique<FactTable>();
    t->x = x;
    t->y = y;
    t->AddAttributeNamed("amount");
    return doc.Add(std::move(t));
}

inline Relationship* Link(VorlanDoc& doc, Table& from, Table& to) {
    return CreateRelationship(doc, from, to, RelationshipKind::OneToMany);
}

inline TextLabel* AddNote(VorlanDoc& doc, int32_t x, int32_t y, int32_t w = 150, int32_t h = 40) {
    auto label = std::make_unique<TextLabel>();
    label->x = x;
    label->y = y;
    label->width = w;
    label->height = h;
    label->text = "note";
    return doc.Add(std::move(label));
}

// One fact with `dims` dimensions of its own, scattered over the canvas as an import leaves
// them; `snowflakes` of the dimensions carry one more dimension each.
struct Star {
    FactTable* fact = nullptr;
    std::vector<DimensionTable*> dims;
    std::vector<DimensionTable*> snowflakes;
};

inline Star AddStar(VorlanDoc& doc, int dims, int snowflakes = 0, int32_t x0 = 0, int32_t y0 = 0) {
    Star s;
    // Offsets saturate, so that a star may start at the ends of the coordinate range.
    auto at = [](int32_t base, int64_t offset) { return ClampToInt32(int64_t(base) + offset); };
    s.fact = AddFact(doc, at(x0, 37), at(y0, 11));
    for (int i = 0; i < dims; ++i) {
        s.dims.push_back(
            AddDimension(doc, at(x0, (i * 97) % 700), at(y0, (i * 61) % 400), 2 + i % 4));
        Link(doc, *s.dims.back(), *s.fact);
    }
    for (int i = 0; i < snowflakes; ++i) {
        s.snowflakes.push_back(AddDimension(doc, at(x0, 5 * i), at(y0, 3 * i)));
        Link(doc, *s.snowflakes.back(), *s.dims[size_t(i)]);
    }
    return s;
}

// Facts sharing the same conformed dimensions, each with dimensions of its own.
struct Bus {
    std::vector<FactTable*> facts;
    std::vector<DimensionTable*> shared;
    std::vector<std::vector<DimensionTable*>> own;
};

inline Bus AddBus(VorlanDoc& doc, int facts, int shared, int own) {
    Bus b;
    for (int f = 0; f < facts; ++f) {
        b.facts.push_back(AddFact(doc, 300 * f, 0));
    }
    for (int d = 0; d < shared; ++d) {
        b.shared.push_back(AddDimension(doc, 150 * d, 500));
        for (FactTable* f : b.facts) {
            Link(doc, *b.shared.back(), *f);
        }
    }
    for (FactTable* f : b.facts) {
        b.own.emplace_back();
        for (int d = 0; d < own; ++d) {
            b.own.back().push_back(AddDimension(doc, f->x + 40 * d, 800 + 90 * d));
            Link(doc, *b.own.back().back(), *f);
        }
    }
    return b;
}

}  // namespace vorlan::test
