/*
 * Works out what role a table plays in the diagram from its foreign keys. ResolveForeignKeys
 * matches keys to tables through a TableIndex and marks the ones that can become relationships;
 * ClassifyTables then reads that Resolution and asks IsBridgeShape about the narrow pairing
 * tables. Both steps speak of tables by their position in schema.tables, so the schema must not be
 * filtered or reordered between the two calls. The schema itself is left unchanged, and keys that
 * cannot be drawn end up as sentences in the report.
 */
#include "import/classify.h"

#include <unordered_map>

#include "model/texts.h"

namespace vorlan::import {

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += text.empty() ? name : ", " + name;
    }
    return text;
}

// Looks tables up by schema and name; a reference without a schema takes the referencing
// table's schema first and any table of that name after it.
class TableIndex {
  public:
    // emplace keeps the entry already there, so when several schemas hold a table of one name, the
    // bare name leads to the first of them in schema order.
    explicit TableIndex(const Schema& schema) {
        for (size_t i = 0; i < schema.tables.size(); ++i) {
            const TableDef& table = schema.tables[i];
            qualified_.emplace(Key(table.schema, table.name), i);
            bare_.emplace(table.name, i);
        }
    }

    size_t Find(const std::string& schemaName, const std::string& tableName) const {
        const auto exact = qualified_.find(Key(schemaName, tableName));
        if (exact != qualified_.end()) {
            return exact->second;
        }
        const auto any = bare_.find(tableName);
        return any != bare_.end() ? any->second : kNoTable;
    }

  private:
    // The schema's length first, so that no two different pairs make one key.
    static std::string Key(const std::string& schemaName, const std::string& tableName) {
        // Without the length, schema "ab" with table "c" and schema "a" with table "bc" would both
        // give "abc"; with it they give "2:abc" and "1:abc".
        return std::to_string(schemaName.size()) + ':' + schemaName + tableName;
    }
    std::unordered_map<std::string, size_t> qualified_;
    std::unordered_map<std::string, size_t> bare_;
};

}  // namespace

const char* KindName(TableKind kind) {
    switch (kind) {
        case TableKind::Fact:
            return "fact";
        case TableKind::Bridge:
            return "bridge";
        default:
            return "dimension";
    }
}

Resolution ResolveForeignKeys(const Schema& schema, Report& report) {
    const TableIndex index(schema);
    Resolution resolution;
    resolution.keys.resize(schema.tables.size());
    resolution.referenced.assign(schema.tables.size(), false);
    for (size_t t = 0; t < schema.tables.size(); ++t) {
        const TableDef& table = schema.tables[t];
        for (const ForeignKey& fk : table.foreignKeys) {
            ResolvedKey resolved;
            const std::string refSchema = fk.refSchema.empty() ? table.schema : fk.refSchema;
            resolved.target = index.Find(refSchema, fk.refTable);
            const std::string what = QualifiedName(table) + " (" + Joined(fk.columns) + ")";
            if (resolved.target == kNoTable) {
                report.Add(FillIn(
                    Tr("vorlan::Import",
                       "%1 references %2, which is not imported: kept as plain columns"),
                    {what, fk.refSchema.empty() ? fk.refTable : fk.refSchema + "." + fk.refTable}));
                // Unresolved keys are stored too, since keys[t][i] has to stay in step with
                // foreignKeys[i].
                resolution.keys[t].push_back(resolved);
                continue;
            }
            const TableDef& target = schema.tables[resolved.target];
            // A self-reference does not count, or an employee table pointing at its own manager
            // column would be forced to be a dimension.
            if (resolved.target != t) {
                resolution.referenced[resolved.target] = true;
            }
            // An empty column list stands for the target's primary key, as in SQL's REFERENCES
            // without columns. A target with a composite or missing key fails here.
            const bool toPrimaryKey = target.primaryKey.size() == 1 &&
                                      (fk.refColumns.empty() || fk.refColumns == target.primaryKey);
            const bool ownColumn = fk.columns.size() == 1 && table.FindColumn(fk.columns[0]);
            // The first matching branch picks the message, so a composite key to its own table is
            // reported as a self-reference.
            if (resolved.target == t) {
                report.Add(FillIn(
                    Tr("vorlan::Import", "%1 references its own table: kept as plain columns"),
                    {what}));
            } else if (fk.columns.size() != 1 || fk.refColumns.size() > 1) {
                report.Add(FillIn(Tr("vorlan::Import",
                                     "%1 is a composite foreign key to %2: kept as plain columns"),
                                  {what, QualifiedName(target)}));
            } else if (!toPrimaryKey) {
                report.Add(FillIn(Tr("vorlan::Import",
                                     "%1 references %2 by something other than its "
                                     "primary key: kept as plain columns"),
                                  {what, QualifiedName(target)}));
            } else if (!ownColumn) {
                report.Add(FillIn(
                    Tr("vorlan::Import", "%1 names a column the table does not have: ignored"),
                    {what}));
            } else {
                resolved.keyLink = true;
            }
            resolution.keys[t].push_back(resolved);
        }
    }
    return resolution;
}

bool IsBridgeShape(const TableDef& table, const std::vector<ResolvedKey>& keys) {
    // These counts are checked first because the code below reads elements 0 and 1 directly.
    if (table.columns.size() != 2 || table.primaryKey.size() != 2 ||
        table.foreignKeys.size() != 2 || keys.size() != 2) {
        return false;
    }
    const std::string& a = table.columns[0].name;
    const std::string& b = table.columns[1].name;
    const auto& pk = table.primaryKey;
    // The key may name the columns in either order: columns (order_id, tag_id) match a primary key
    // (tag_id, order_id).
    if (a == b || !((pk[0] == a && pk[1] == b) || (pk[0] == b && pk[1] == a))) {
        return false;
    }
    const auto& fks = table.foreignKeys;
    // keyLink guarantees that the key has exactly one column, which makes columns[0] readable.
    return keys[0].keyLink && keys[1].keyLink && keys[0].target != keys[1].target &&
           fks[0].columns[0] != fks[1].columns[0];
}

std::vector<TableKind> ClassifyTables(const Schema& schema, const Resolution& resolution) {
    std::vector<TableKind> kinds(schema.tables.size(), TableKind::Dimension);
    for (size_t t = 0; t < schema.tables.size(); ++t) {
        // Being referenced outweighs outgoing keys: a table with three foreign keys stays a
        // dimension once another table points at it.
        if (resolution.referenced[t]) {
            continue;
        }
        // Keys without keyLink count as well, for instance a composite one, although they are not
        // drawn.
        size_t toDimensions = 0;
        for (const ResolvedKey& key : resolution.keys[t]) {
            // Every referenced table is a dimension, so any resolved key to another table counts.
            if (key.target != kNoTable && key.target != t) {
                ++toDimensions;
            }
        }
        // Asked before the count, because a bridge also has two keys to other tables and would
        // otherwise become a fact.
        if (IsBridgeShape(schema.tables[t], resolution.keys[t])) {
            kinds[t] = TableKind::Bridge;
        } else if (toDimensions >= 2) {
            kinds[t] = TableKind::Fact;
        }
    }
    return kinds;
}

}  // namespace vorlan::import
