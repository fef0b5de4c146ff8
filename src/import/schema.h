#pragma once

#include <string>
#include <vector>

namespace vorlan::import {

// What every source (a catalog, a script) is read into before it becomes a diagram. Names and
// texts are bytes exactly as the source gave them.
struct Column {
    std::string name;
    std::string type;  // as the source spells it, e.g. "character varying(40)"; may be empty
    bool notNull = false;
    std::string comment;
};

struct ForeignKey {
    std::vector<std::string> columns;
    std::string refSchema;  // empty: the referencing table's schema
    std::string refTable;
    // Empty: the referenced table's primary key (REFERENCES t without a column list).
    std::vector<std::string> refColumns;
};

struct TableDef {
    std::string schema;
    std::string name;
    std::string comment;
    std::vector<Column> columns;
    std::vector<std::string> primaryKey;
    std::vector<ForeignKey> foreignKeys;

    const Column* FindColumn(const std::string& columnName) const;
    Column* FindColumn(const std::string& columnName);
};

struct Schema {
    std::vector<TableDef> tables;

    // The table with this schema and name; an empty schema matches any table of that name.
    const TableDef* FindTable(const std::string& schemaName, const std::string& tableName) const;
    TableDef* FindTable(const std::string& schemaName, const std::string& tableName);
};

// What the import could not take over as it stood: one sentence each, for the user.
struct Report {
    std::vector<std::string> notes;
    void Add(std::string note) { notes.push_back(std::move(note)); }
};

// "schema.table", or the bare name when there is no schema.
std::string QualifiedName(const TableDef& table);

// Keeps the tables of the named schema (empty: every schema) whose names are listed (empty:
// every table); names match exactly. A schema without tables, or a listed name that matches
// no table of the kept schema, gets a note in the report. Foreign keys to tables left out are
// reported when the import resolves them.
Schema FilterSchema(const Schema& schema, const std::string& schemaName,
                    const std::vector<std::string>& tableNames, Report& report);

}  // namespace vorlan::import
