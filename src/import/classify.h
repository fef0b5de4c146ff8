#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/schema.h"

namespace vorlan::import {

enum class TableKind { Dimension, Fact, Bridge };

const char* KindName(TableKind kind);

inline constexpr size_t kNoTable = static_cast<size_t>(-1);

// How each foreign key of a table resolved against the imported tables.
struct ResolvedKey {
    size_t target = kNoTable;  // index of the referenced table, or kNoTable
    // A single column that references the target's single-column primary key: such a key is
    // drawn as a relationship (the "(FK)" row the diagram derives), not stored as a column.
    bool keyLink = false;
};

struct Resolution {
    // Per table, per foreign key (same order as TableDef::foreignKeys).
    std::vector<std::vector<ResolvedKey>> keys;
    // Per table: whether some other table's foreign key references it.
    std::vector<bool> referenced;
};

// Finds the table each foreign key references; keys to tables that are not part of the
// import and keys that cannot become relationships are reported.
Resolution ResolveForeignKeys(const Schema& schema, Report& report);

// Whether the table is only the pairing of two dimensions: exactly two columns, both in the
// primary key, each a key link to a different table.
bool IsBridgeShape(const TableDef& table, const std::vector<ResolvedKey>& keys);

// The kind each table gets: referenced tables are dimensions; an unreferenced table with two
// or more foreign keys to dimensions is a fact (a role-playing dimension counts once per
// role); an unreferenced bridge shape is a bridge; everything else is a dimension.
std::vector<TableKind> ClassifyTables(const Schema& schema, const Resolution& resolution);

}  // namespace vorlan::import
