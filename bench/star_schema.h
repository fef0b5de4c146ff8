/*
 * Builds a document of identical stars laid out on a grid, with no random input, so a given count
 * yields the same diagram each time. Tables go into the document first, and the relationships are
 * then made between tables it already owns. The caller owns the result.
 */
#pragma once

// A generated star schema of about a given number of items, shared by the benchmarks.

#include <algorithm>
#include <memory>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

// One star: a fact table, its dimensions joined to it, one relationship between two of the
// dimensions, and a label: 1 + 8 + 9 + 1 = 19 items.
constexpr int kDimensionsPerStar = 8;
constexpr int kItemsPerStar = 1 + kDimensionsPerStar + kDimensionsPerStar + 1 + 1;

inline std::unique_ptr<VorlanDoc> BuildStarSchema(int64_t itemCount) {
    auto doc = std::make_unique<VorlanDoc>();
    // Rounds down to whole stars but makes at least one: 1000 gives 52 stars or 988 items, and 5
    // still gives 19.
    const int64_t stars = std::max<int64_t>(1, itemCount / kItemsPerStar);
    for (int64_t s = 0; s < stars; ++s) {
        const int32_t baseX = int32_t(s % 100) * 1500;
        const int32_t baseY = int32_t(s / 100) * 600;
        auto fact = std::make_unique<FactTable>();
        fact->x = baseX + 600;
        fact->y = baseY + 200;
        fact->height = 120;
        fact->headerHeight = 20;
        fact->AddAttributeNamed("amount");
        FactTable* f = doc->Add(std::move(fact));
        DimensionTable* previous = nullptr;
        for (int d = 0; d < kDimensionsPerStar; ++d) {
            auto dim = std::make_unique<DimensionTable>();
            // Even dimensions go left of the fact table and odd ones right, in four rows: d = 5
            // lands at baseX + 1200, baseY + 240.
            dim->x = baseX + (d % 2 == 0 ? 0 : 1200);
            dim->y = baseY + 120 * (d / 2);
            dim->height = 80;
            dim->headerHeight = 20;
            dim->AddAttributeNamed("key");
            dim->AddAttributeNamed("name");
            dim->AddAttributeNamed("group");
            dim->primaryKey = dim->attributes[0].get();
            DimensionTable* dt = doc->Add(std::move(dim));
            CreateRelationship(*doc, *dt, *f, RelationshipKind::OneToMany);
            if (d == 1) {
                // previous is dimension 0 here. It is null during the first pass, so this must not
                // run at d == 0.
                CreateRelationship(*doc, *previous, *dt, RelationshipKind::ManyToMany);
            }
            previous = dt;
        }
        auto label = std::make_unique<TextLabel>();
        label->x = baseX + 500;
        label->y = baseY + 400;
        doc->Add(std::move(label));
    }
    return doc;
}

}  // namespace vorlan
