#include "import/schema.h"

#include <algorithm>
#include <utility>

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
    return const_cast<Column*>(std::as_const(*this).FindColumn(columnName));
}

const TableDef* Schema::FindTable(const std::string& schemaName,
                                  const std::string& tableName) const {
    for (const TableDef& table : tables) {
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
                    const std::vector<std::string>& tableNames) {
    Schema kept;
    for (const TableDef& table : schema.tables) {
        const bool schemaOk = schemaName.empty() || table.schema == schemaName;
        const bool nameOk = tableNames.empty() || std::find(tableNames.begin(), tableNames.end(),
                                                            table.name) != tableNames.end();
        if (schemaOk && nameOk) {
            kept.tables.push_back(table);
        }
    }
    return kept;
}

}  // namespace vorlan::import
