/*
 * Builds diagrams in a caller's document: Dim and Fact add tables, and Link joins two of them. The
 * document receives ownership, so the returned pointers are only for further set-up. In a
 * one-to-many link, "from" is the referenced table and "to" gets the foreign key.
 */
#pragma once

// Small diagrams for the check and the SQL writer.

#include <memory>
#include <string>
#include <vector>

#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

namespace vorlan::sqltest {

inline DimensionTable* Dim(VorlanDoc& doc, const std::string& name,
                           const std::vector<std::string>& attributes, bool keyed = true) {
    auto* t = doc.Add(std::make_unique<DimensionTable>());
    t->name = name;
    for (const std::string& a : attributes) {
        t->AddAttributeNamed(a);
    }
    // The first name listed becomes the key, so {"id", "name"} is keyed by "id". The emptiness
    // test must precede front().
    if (keyed && !t->attributes.empty()) {
        t->primaryKey = t->attributes.front().get();
    }
    return t;
}

inline FactTable* Fact(VorlanDoc& doc, const std::string& name,
                       const std::vector<std::string>& attributes) {
    auto* t = doc.Add(std::make_unique<FactTable>());
    t->name = name;
    for (const std::string& a : attributes) {
        t->AddAttributeNamed(a);
    }
    return t;
}

inline Relationship* Link(VorlanDoc& doc, Table& from, Table& to,
                          RelationshipKind kind = RelationshipKind::OneToMany) {
    return CreateRelationship(doc, from, to, kind);
}

}  // namespace vorlan::sqltest
