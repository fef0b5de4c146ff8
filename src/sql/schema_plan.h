#pragma once

// The tables a diagram becomes in a database: one neutral description that the SQL writer of
// every dialect, the model check and the tests read, so that no output keeps rules of its own.
//
// Dimensions become tables with their attributes (the primary key first) and the key; facts
// and snowflaked dimensions get one foreign-key column per derived "(FK)" row (in the order
// of the relationships' identities, which saving and loading keep), typed as the dimension's
// key and not null; a many-to-many relationship into a dimension becomes a bridge
// table keyed by both dimensions' keys. Where a foreign-key column would share a name with
// another column of its table (names compared as engines that ignore case do), it is named
// after its dimension, "<dimension>_<key>", and numbered "_2", "_3"... while still taken.
//
// Attributes without a type get a default: integer for primary keys and names ending in
// "Key", "Id", "ID", "_key", "_id", " key" or " id" (or being "id" or "key"), date for names
// ending in "Date", "_date" or " date" (or being "date"), numeric(18,4) for other fact
// attributes and varchar(255) for other dimension attributes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/column_type.h"
#include "sql/findings.h"

namespace vorlan {

class Attribute;
class VorlanDoc;

enum class TableRole : uint8_t { Dimension, Fact, Bridge };

struct PlanColumn {
    std::string name;
    ColumnType type;  // never None
    bool typeDefaulted = false;
    bool notNull = false;
    std::string description;
    const Attribute* source = nullptr;  // the attribute it comes from (own or the key)
};

struct PlanForeignKey {
    size_t column = 0;  // in the table's columns
    size_t target = 0;  // in the plan's tables
    size_t targetColumn = 0;
    // The target is created later (a cycle of references): the key is added afterwards.
    bool deferred = false;
};

struct PlanTable {
    std::string name;
    std::string description;
    TableRole role = TableRole::Dimension;
    int32_t itemId = -1;  // the diagram table, or the relationship of a bridge
    std::vector<PlanColumn> columns;
    std::vector<size_t> primaryKey;
    std::vector<PlanForeignKey> foreignKeys;
};

struct SchemaPlan {
    std::vector<PlanTable> tables;  // in an order that lets every key not deferred be made
    bool hasDeferred = false;
};

// The default for an attribute without a type.
ColumnType DefaultType(const std::string& name, bool isKey, bool inFact);

// Plans the schema. Expects a diagram without structural errors (see StructuralFindings);
// adds the warnings that planning itself yields (renamed columns and bridges, defaults).
SchemaPlan PlanSchema(const VorlanDoc& doc, Findings& findings);

}  // namespace vorlan
