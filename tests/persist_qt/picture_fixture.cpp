/*
 * Builds each star table by table, hands both tables to the document, then links them there.
 */
#include "picture_fixture.h"

#include <memory>

#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

namespace vorlan {

void AddStars(VorlanDoc& doc, int stars) {
    for (int k = 0; k < stars; ++k) {
        auto dim = std::make_unique<DimensionTable>();
        // Forty stars fill a row: star 85 lands at x 750, y 400.
        dim->x = (k % 40) * 150;
        dim->y = (k / 40) * 200;
        dim->AddAttributeNamed("key");
        dim->AddAttributeNamed("name");
        dim->primaryKey = dim->FindAttribute("key");
        auto fact = std::make_unique<FactTable>();
        fact->x = dim->x + 60;
        fact->y = dim->y + 100;
        fact->AddAttributeNamed("amount");
        // The move empties dim, so the relationship needs the pointer Add returns.
        DimensionTable* d = doc.Add(std::move(dim));
        CreateRelationship(doc, *d, *doc.Add(std::move(fact)), RelationshipKind::OneToMany);
    }
    doc.SelectAll(true);
}

}  // namespace vorlan
