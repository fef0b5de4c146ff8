/*
 * Looks up tables and columns by exact name and narrows a Schema to the tables a user asked for.
 * The lookups scan in stored order and return pointers into the vectors, so a pointer is valid
 * only until its vector grows or is moved from. FilterSchema copies the matching tables, leaves
 * its input untouched and reports what was asked for but not found.
 */
#include "import/schema.h"

#include <algorithm>
#include <set>
#include <utility>

#include "model/texts.h"

namespace vorlan::import {

const Column* TableDef::FindColumn(const std::string& columnName) const {
    for (const Column& column : columns) {
        if (column.name == columnName) {
            return &column;
        }
    }
    return nullptr;
}

Column* TableDef::FindColumn(const std::string& columnName) {
    // Casting const away is allowed here because this object itself is not const; the search is
    // thus written once.
    return const_cast<Column*>(std::as_const(*this).FindColumn(columnName));
}

const TableDef* Schema::FindTable(const std::string& schemaName,
                                  const std::string& tableName) const {
    for (const TableDef& table : tables) {
        // With an empty schemaName the first table of that name wins, whichever schema it is in.
        if (table.name == tableName && (schemaName.empty() || table.schema == schemaName)) {
            return &table;
        }
    }
    return nullptr;
}

TableDef* Schema::FindTable(const std::string& schemaName, const std::string& tableName) {
    return const_cast<TableDef*>(std::as_const(*this).FindTable(schemaName, tableName));
}

std::string QualifiedName(const TableDef& table) {
    return table.schema.empty() ? table.name : table.schema + "." + table.name;
}

Schema FilterSchema(const Schema& schema, const std::string& schemaName,
                    const std::vector<std::string>& tableNames, Report& report) {
    Schema kept;
    bool schemaFound = false;
    std::set<std::string> matched;
    for (const TableDef& table : schema.tables) {
        if (!schemaName.empty() && table.schema != schemaName) {
            continue;
        }
        // Set before the name test, so a schema whose tables were all filtered out still counts as
        // found.
        schemaFound = true;
        if (tableNames.empty() ||
            std::find(tableNames.begin(), tableNames.end(), table.name) != tableNames.end()) {
            kept.tables.push_back(table);
            matched.insert(table.name);
        }
    }
    if (!schemaFound && !schemaName.empty()) {
        // Every listed table is missing too: the schema alone is named.
        report.Add(
            FillIn(Tr("vorlan::Import", "no table was found in schema \"%1\""), {schemaName}));
        return kept;
    }
    std::set<std::string> told;
    for (const std::string& name : tableNames) {
        // A name listed twice is reported once: the second insert fails.
        if (matched.count(name) != 0 || !told.insert(name).second) {
            continue;  // found, or noted already
        }
        report.Add(schemaName.empty()
                       ? FillIn(Tr("vorlan::Import", "no table \"%1\" was found"), {name})
                       : FillIn(Tr("vorlan::Import", "no table \"%1\" was found in schema \"%2\""),
                                {name, schemaName}));
    }
    return kept;
}

}  // namespace vorlan::import
