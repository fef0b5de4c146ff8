/*
 * Turns PostgreSQL DDL text into a Schema with the help of libpg_query. The text is loaded and cut
 * at a NUL byte, scanned for statement boundaries, and then parsed one statement at a time, so
 * that a refused statement does not cost its neighbours. ScriptReader hands the parse trees to its
 * readers for CREATE TABLE, ALTER TABLE and COMMENT, which add to one growing schema in script
 * order; a later statement can therefore change only tables created before it. Content that is not
 * understood becomes a sentence in the report, while trouble with the file itself makes
 * ReadDdlScriptFile return false.
 */
#include "import/ddl/ddl_script.h"

#include <pg_query.h>
#include <pg_query/pg_query.pb-c.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "model/texts.h"

namespace vorlan::import {

namespace {

// A schema script larger than this is not worth holding in memory twice over.
constexpr std::uintmax_t kMaxScriptBytes = 256u << 20;
// Parse errors listed one by one before the rest are only counted.
constexpr size_t kListedErrors = 50;

using Node = PgQuery__Node;

// Null and empty come out the same, so callers test for a missing schema name with empty().
std::string Text(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// The strings of a list of String nodes (column lists, qualified names).
std::vector<std::string> Names(size_t count, Node** nodes) {
    // Nodes of other kinds are left out, so the result can be shorter than count.
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        if (nodes[i]->node_case == PG_QUERY__NODE__NODE_STRING) {
            names.push_back(Text(nodes[i]->string->sval));
        }
    }
    return names;
}

// The type as the PostgreSQL catalog would spell it, so that scripts and live databases give
// the same text.
std::string TypeText(const PgQuery__TypeName* type) {
    if (type == nullptr) {
        return std::string();
    }
    std::vector<std::string> names = Names(type->n_names, type->names);
    std::string text;
    // An unqualified built-in name means the catalog's type too, as the engine's search path
    // puts the catalog first.
    if (names.size() == 1) {
        // This lets "int4" and "pg_catalog.int4" take the same path below. A user's own type such
        // as mood gets the prefix as well, misses the map and comes out as plain "mood".
        names.insert(names.begin(), "pg_catalog");
    }
    if (names.size() == 2 && names[0] == "pg_catalog") {
        static const std::map<std::string, std::string> kCatalogNames = {
            {"int2", "smallint"},
            {"int4", "integer"},
            {"int8", "bigint"},
            {"float4", "real"},
            {"float8", "double precision"},
            {"bool", "boolean"},
            {"bpchar", "character"},
            {"varchar", "character varying"},
            {"timestamp", "timestamp without time zone"},
            {"timestamptz", "timestamp with time zone"},
            {"time", "time without time zone"},
            {"timetz", "time with time zone"},
            {"varbit", "bit varying"},
        };
        const auto known = kCatalogNames.find(names[1]);
        // Names that the map lacks, such as text or numeric, are already in their final spelling.
        text = known != kCatalogNames.end() ? known->second : names[1];
    } else {
        // A type qualified by some other schema keeps its path, as in "sales.mood".
        for (const std::string& name : names) {
            text += text.empty() ? name : "." + name;
        }
    }
    // Collects the modifiers without spaces: numeric(10, 2) gives "10,2" and so "numeric(10,2)". A
    // modifier that is neither an integer nor a string constant shows as "?".
    std::string mods;
    for (size_t i = 0; i < type->n_typmods; ++i) {
        const Node* mod = type->typmods[i];
        std::string value = "?";
        if (mod->node_case == PG_QUERY__NODE__NODE_A_CONST &&
            mod->a_const->val_case == PG_QUERY__A__CONST__VAL_IVAL) {
            value = std::to_string(mod->a_const->ival->ival);
        } else if (mod->node_case == PG_QUERY__NODE__NODE_A_CONST &&
                   mod->a_const->val_case == PG_QUERY__A__CONST__VAL_SVAL) {
            value = Text(mod->a_const->sval->sval);
        }
        mods += mods.empty() ? value : "," + value;
    }
    if (!mods.empty()) {
        // The catalog puts the precision of the time types before their zone words.
        const size_t zone = text.find(" with");
        // The search for " with" also finds " without", so both zone forms are handled:
        // timestamptz(3) becomes "timestamp(3) with time zone" and time(0) becomes "time(0)
        // without time zone".
        if (zone != std::string::npos && text.compare(0, 4, "time") == 0) {
            text.insert(zone, "(" + mods + ")");
        } else {
            text += "(" + mods + ")";
        }
    }
    // Brackets go last, after the modifiers: varchar(20)[] reads "character varying(20)[]". The
    // bounds themselves are dropped, so integer[3] reads "integer[]".
    for (size_t i = 0; i < type->n_array_bounds; ++i) {
        text += "[]";
    }
    return text;
}

// The leading keywords of a statement for the report, e.g. "CREATE INDEX" or "INSERT".
std::string StatementKind(const std::string& statement) {
    // Collects at most two upper-cased words and steps over blanks and comments in front of them.
    // "create unique index" gives "CREATE UNIQUE", and "insert into" gives "INSERT".
    std::vector<std::string> words;
    size_t i = 0;
    while (i < statement.size() && words.size() < 2) {
        const char c = statement[i];
        if (statement.compare(i, 2, "--") == 0) {
            // The newline is left for the blank branch to consume; if there is none, i becomes
            // npos and the loop ends.
            i = statement.find('\n', i);
        } else if (statement.compare(i, 2, "/*") == 0) {
            const size_t end = statement.find("*/", i);
            i = end == std::string::npos ? end : end + 2;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::string word;
            // The cast matters because isalpha and toupper are undefined for negative values,
            // which a plain char can hold for bytes above 127.
            while (i < statement.size() && std::isalpha(static_cast<unsigned char>(statement[i]))) {
                word += static_cast<char>(std::toupper(static_cast<unsigned char>(statement[i++])));
            }
            words.push_back(word);
            // Just these four verbs need a second word to say what the statement is about.
            if (word != "CREATE" && word != "ALTER" && word != "DROP" && word != "COMMENT") {
                break;
            }
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            break;
        }
    }
    std::string kind;
    for (const std::string& word : words) {
        kind += kind.empty() ? word : " " + word;
    }
    // No word was found when the statement opens with some other character, such as a parenthesis.
    return kind.empty() ? "other" : kind;
}

// Reads one script once. ReadStatement sets line_ and kind_ for the statement at hand, and the
// methods below it use them for notes and for the skip counts. The script is held by reference, so
// the caller's string has to outlive the reader.
class ScriptReader {
  public:
    ScriptReader(const std::string& script, Report& report) : script_(script), report_(report) {}

    Schema Read() {
        // The summaries have to follow the reading, because skipped_ and errors_ are complete only
        // then. Statements skipped by kind give one sentence per kind, in the map's alphabetical
        // order.
        ReadRange(script_.size());
        for (const auto& [kind, seen] : skipped_) {
            report_.Add(
                FillIn(seen.count == 1
                           ? Tr("vorlan::Import", "skipped %1 %2 statement (first on line %3)")
                           : Tr("vorlan::Import", "skipped %1 %2 statements (first on line %3)"),
                       {std::to_string(seen.count), kind, std::to_string(seen.firstLine)}));
        }
        // With 53 refused statements, 50 have been listed where they occurred and this line counts
        // the other 3.
        if (errors_ > kListedErrors) {
            report_.Add(
                FillIn(Tr("vorlan::Import", "skipped %1 more statements the parser refused"),
                       {std::to_string(errors_ - kListedErrors)}));
        }
        // Moving leaves schema_ without defined content, so a second Read would not start from a
        // known state.
        return std::move(schema_);
    }

  private:
    struct Skipped {
        size_t count = 0;
        size_t firstLine = 0;
    };

    // Splits the first `length` bytes into statements at the semicolons the scanner finds
    // outside parentheses, and reads each. A scanner error (an unclosed quote or comment)
    // swallows the rest of the script, so the statements before it are read and the rest is
    // reported.
    void ReadRange(size_t length) {
        // The scanner takes a NUL-terminated string, so the prefix needs a copy of its own. Being
        // a prefix, it gives offsets that hold for script_ too.
        const std::string text = script_.substr(0, length);
        PgQueryScanResult scanned = pg_query_scan(text.c_str());
        if (scanned.error != nullptr) {
            // cursorpos counts from 1, with 0 for an unknown place; both 0 and 1 become offset 0,
            // and the result is kept within the text.
            const size_t at = std::min<size_t>(
                text.size(),
                scanned.error->cursorpos > 0 ? size_t(scanned.error->cursorpos - 1) : 0);
            report_.Add(FillIn(Tr("vorlan::Import", "line %1: %2; the script is read up to there"),
                               {std::to_string(LineAt(at)), Text(scanned.error->message)}));
            pg_query_free_scan_result(scanned);
            // Goes back to the last semicolon before the error and scans again up to and including
            // it. That semicolon may itself lie inside a quoted string; the shorter text then
            // fails at that quote, and the next round cuts back further. The range shrinks with
            // each round, so the recursion ends. With no earlier semicolon nothing is read.
            const size_t end = at == 0 ? std::string::npos : text.rfind(';', at - 1);
            if (end != std::string::npos && end + 1 < length) {
                ReadRange(end + 1);
            }
            return;
        }
        PgQuery__ScanResult* tokens = pg_query__scan_result__unpack(
            nullptr, scanned.pbuf.len, reinterpret_cast<const uint8_t*>(scanned.pbuf.data));
        // Unpacking copies the data into a tree of its own, so the packed result can go before the
        // tree is used.
        pg_query_free_scan_result(scanned);
        if (tokens == nullptr) {
            report_.Add(Tr("vorlan::Import", "the script could not be split into statements"));
            return;
        }
        // first holds the start of the open statement and last the end of its latest token. While
        // first is kNone no statement is open, so ";;" reads nothing in between.
        size_t first = kNone;
        size_t last = 0;
        int depth = 0;
        for (size_t i = 0; i < tokens->n_tokens; ++i) {
            const PgQuery__ScanToken& token = *tokens->tokens[i];
            // A semicolon inside parentheses, as in CREATE RULE ... DO (a; b), belongs to the
            // statement. A surplus closing parenthesis makes depth negative, and the test still
            // ends the statement there.
            if (token.token == PG_QUERY__TOKEN__ASCII_59 && depth <= 0) {
                if (first != kNone) {
                    ReadStatement(first, last - first);
                }
                first = kNone;
                // Starts the next statement level, so that a surplus parenthesis does not carry
                // over into it.
                depth = 0;
                continue;
            }
            depth += token.token == PG_QUERY__TOKEN__ASCII_40   ? 1
                     : token.token == PG_QUERY__TOKEN__ASCII_41 ? -1
                                                                : 0;
            if (first == kNone) {
                first = size_t(token.start);
            }
            last = size_t(token.end);
        }
        // The last statement may come without a semicolon.
        if (first != kNone) {
            ReadStatement(first, last - first);
        }
        pg_query__scan_result__free_unpacked(tokens, nullptr);
    }

    // Zero cannot serve as the mark, since a statement may begin at offset 0.
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Statements come in order, so counting goes on from the last offset asked for; a big
    // script would otherwise be counted from its start once per statement.
    size_t LineAt(size_t offset) {
        offset = std::min(offset, script_.size());
        // An offset before the last one starts the count afresh. This happens after a scanner
        // error: its line is asked for first, and then come the statements that stand before it.
        if (offset < countedTo_) {
            countedTo_ = 0;
            countedLines_ = 1;
        }
        countedLines_ +=
            size_t(std::count(script_.begin() + countedTo_, script_.begin() + offset, '\n'));
        countedTo_ = offset;
        return countedLines_;
    }

    void ReadStatement(size_t location, size_t length) {
        location = std::min(location, script_.size());
        length = std::min(length, script_.size() - location);
        const std::string statement = script_.substr(location, length);
        const size_t first = statement.find_first_not_of(" \t\r\n\f\v");
        if (first == std::string::npos) {
            return;
        }
        // Both are set before parsing, since the messages and skip counts made from here on depend
        // on them. The line is that of the first character that is not blank.
        line_ = LineAt(location + first);
        kind_ = StatementKind(statement);
        PgQueryProtobufParseResult parsed = pg_query_parse_protobuf(statement.c_str());
        if (parsed.error != nullptr) {
            // The count goes on past the limit, as Read needs the full number for its closing
            // sentence.
            if (++errors_ <= kListedErrors) {
                report_.Add(FillIn(Tr("vorlan::Import", "line %1: skipped, not understood: %2"),
                                   {std::to_string(line_), Text(parsed.error->message)}));
            }
            pg_query_free_protobuf_parse_result(parsed);
            return;
        }
        PgQuery__ParseResult* tree = pg_query__parse_result__unpack(
            nullptr, parsed.parse_tree.len,
            reinterpret_cast<const uint8_t*>(parsed.parse_tree.data));
        // The unpacked tree has its own memory, so the packed result is released here for the
        // success and the failure of unpacking alike.
        pg_query_free_protobuf_parse_result(parsed);
        if (tree == nullptr) {
            report_.Add(
                FillIn(Tr("vorlan::Import", "line %1: skipped, the parse tree was unreadable"),
                       {std::to_string(line_)}));
            return;
        }
        // Text that holds nothing but a comment parses to zero statements and passes through
        // without a note.
        for (size_t i = 0; i < tree->n_stmts; ++i) {
            if (tree->stmts[i]->stmt != nullptr) {
                ReadNode(*tree->stmts[i]->stmt);
            }
        }
        pg_query__parse_result__free_unpacked(tree, nullptr);
    }

    void Skip() {
        Skipped& seen = skipped_[kind_];
        // The subscript creates a zero count for a new kind, so the first line is recorded once
        // and later statements of that kind leave it alone.
        if (seen.count++ == 0) {
            seen.firstLine = line_;
        }
    }

    void ReadNode(const Node& node) {
        // The node is a union: node_case tells which member is set, and a member may be read only
        // under its own case.
        switch (node.node_case) {
            case PG_QUERY__NODE__NODE_CREATE_STMT:
                ReadCreate(*node.create_stmt);
                break;
            case PG_QUERY__NODE__NODE_ALTER_TABLE_STMT:
                ReadAlter(*node.alter_table_stmt);
                break;
            case PG_QUERY__NODE__NODE_COMMENT_STMT:
                ReadComment(*node.comment_stmt);
                break;
            default:
                Skip();
        }
    }

    // The line is where the statement starts, so a note about a column deep inside a long CREATE
    // TABLE still names the statement's first line.
    void Note(const std::string& text) {
        report_.Add(FillIn(Tr("vorlan::Import", "line %1: %2"), {std::to_string(line_), text}));
    }

    TableDef* Find(const PgQuery__RangeVar* relation) {
        if (relation == nullptr) {
            return nullptr;
        }
        return schema_.FindTable(Text(relation->schemaname), Text(relation->relname));
    }

    void ReadCreate(const PgQuery__CreateStmt& create) {
        if (create.relation == nullptr) {
            return;
        }
        const std::string schemaName = Text(create.relation->schemaname);
        const std::string name = Text(create.relation->relname);
        const TableDef* existing = schema_.FindTable(schemaName, name);
        // The schema is compared as well, so that a table found under another schema is no
        // duplicate: sales.orders and crm.orders are both kept.
        if (existing != nullptr && existing->schema == schemaName) {
            Note(FillIn(Tr("vorlan::Import", "table %1 is created again: the second is skipped"),
                        {QualifiedName(*existing)}));
            return;
        }
        // Built apart and appended at the end, so lookups in schema_ do not meet a half-read
        // table.
        TableDef table;
        table.schema = schemaName;
        table.name = name;
        for (size_t i = 0; i < create.n_table_elts; ++i) {
            const Node& element = *create.table_elts[i];
            if (element.node_case == PG_QUERY__NODE__NODE_COLUMN_DEF) {
                AddColumn(table, *element.column_def);
            } else if (element.node_case == PG_QUERY__NODE__NODE_CONSTRAINT) {
                AddConstraint(table, *element.constraint);
            } else {
                Note(FillIn(Tr("vorlan::Import", "a part of table %1 is not read (%2)"),
                            {QualifiedName(table), FieldName(element)}));
            }
        }
        schema_.tables.push_back(std::move(table));
    }

    // In protobuf-c the case value of a oneof is the field number, so it can be looked up in the
    // descriptor. A LIKE clause, for example, shows as "table_like_clause".
    static std::string FieldName(const Node& node) {
        const ProtobufCFieldDescriptor* field =
            protobuf_c_message_descriptor_get_field(&pg_query__node__descriptor, node.node_case);
        return field != nullptr ? field->name : "unknown";
    }

    void AddColumn(TableDef& table, const PgQuery__ColumnDef& def) {
        // The first definition wins, and the constraints of the second are dropped with it. ALTER
        // TABLE ... ADD COLUMN comes through here too.
        if (table.FindColumn(Text(def.colname)) != nullptr) {
            Note(FillIn(
                Tr("vorlan::Import", "column %1 of %2 is defined twice: the second is skipped"),
                {Text(def.colname), QualifiedName(table)}));
            return;
        }
        Column column;
        column.name = Text(def.colname);
        column.type = TypeText(def.type_name);
        column.notNull = def.is_not_null;
        // The column has to be in the table before its constraints are read, because SetPrimaryKey
        // looks it up there.
        table.columns.push_back(column);
        for (size_t i = 0; i < def.n_constraints; ++i) {
            if (def.constraints[i]->node_case != PG_QUERY__NODE__NODE_CONSTRAINT) {
                continue;
            }
            const PgQuery__Constraint& constraint = *def.constraints[i]->constraint;
            // Refers to the stored column; a change to the local copy would be lost.
            Column& added = table.columns.back();
            switch (constraint.contype) {
                case PG_QUERY__CONSTR_TYPE__CONSTR_NOTNULL:
                // An identity column is not null in PostgreSQL even when the script does not say
                // so.
                case PG_QUERY__CONSTR_TYPE__CONSTR_IDENTITY:
                    added.notNull = true;
                    break;
                case PG_QUERY__CONSTR_TYPE__CONSTR_NULL:
                    added.notNull = false;
                    break;
                case PG_QUERY__CONSTR_TYPE__CONSTR_PRIMARY:
                    SetPrimaryKey(table, {column.name});
                    break;
                case PG_QUERY__CONSTR_TYPE__CONSTR_FOREIGN:
                    // A foreign key written on a column carries no list of its own columns, so the
                    // column's name is passed along.
                    AddForeignKey(table, {column.name}, constraint);
                    break;
                default:
                    // Defaults, checks and unique keys have no place in the diagram.
                    break;
            }
        }
    }

    void SetPrimaryKey(TableDef& table, std::vector<std::string> columns) {
        // The first key stays, whether the second comes from the same CREATE TABLE or from a later
        // ALTER TABLE.
        if (!table.primaryKey.empty()) {
            Note(FillIn(Tr("vorlan::Import", "%1 has a second primary key: it is skipped"),
                        {QualifiedName(table)}));
            return;
        }
        for (const std::string& name : columns) {
            if (Column* column = table.FindColumn(name)) {
                column->notNull = true;  // as the engine makes key columns
            } else {
                Note(FillIn(Tr("vorlan::Import",
                               "the primary key of %1 names a missing column %2: it is skipped"),
                            {QualifiedName(table), name}));
                return;
            }
        }
        // Reached after every name was found, so a stored primary key names existing columns.
        table.primaryKey = std::move(columns);
    }

    void AddForeignKey(TableDef& table, std::vector<std::string> columns,
                       const PgQuery__Constraint& constraint) {
        if (constraint.pktable == nullptr) {
            return;
        }
        // The referenced table is not looked up here, as it may be created further down in the
        // script; ResolveForeignKeys matches the names once the whole schema is known.
        ForeignKey fk;
        fk.columns = std::move(columns);
        fk.refSchema = Text(constraint.pktable->schemaname);
        fk.refTable = Text(constraint.pktable->relname);
        // Stays empty for REFERENCES without a column list, which ResolveForeignKeys takes as the
        // target's primary key.
        fk.refColumns = Names(constraint.n_pk_attrs, constraint.pk_attrs);
        table.foreignKeys.push_back(std::move(fk));
    }

    // Handles constraints written at table level or added by ALTER TABLE. The two kinds keep their
    // own columns in different lists, keys and fk_attrs. Other kinds, such as CHECK and UNIQUE,
    // pass without a note.
    void AddConstraint(TableDef& table, const PgQuery__Constraint& constraint) {
        if (constraint.contype == PG_QUERY__CONSTR_TYPE__CONSTR_PRIMARY) {
            SetPrimaryKey(table, Names(constraint.n_keys, constraint.keys));
        } else if (constraint.contype == PG_QUERY__CONSTR_TYPE__CONSTR_FOREIGN) {
            AddForeignKey(table, Names(constraint.n_fk_attrs, constraint.fk_attrs), constraint);
        }
    }

    void ReadAlter(const PgQuery__AlterTableStmt& alter) {
        TableDef* table = Find(alter.relation);
        if (table == nullptr) {
            Note(
                Tr("vorlan::Import", "ALTER TABLE of a table the script has not created: skipped"));
            return;
        }
        // One ALTER TABLE may hold several changes; they are handled one by one, so an unread
        // change gets its note and the next is still applied. pg_dump writes its keys this way,
        // after the CREATE TABLE statements.
        for (size_t i = 0; i < alter.n_cmds; ++i) {
            if (alter.cmds[i]->node_case != PG_QUERY__NODE__NODE_ALTER_TABLE_CMD) {
                continue;
            }
            const PgQuery__AlterTableCmd& cmd = *alter.cmds[i]->alter_table_cmd;
            const Node* def = cmd.def;
            if (cmd.subtype == PG_QUERY__ALTER_TABLE_TYPE__AT_AddConstraint && def != nullptr &&
                def->node_case == PG_QUERY__NODE__NODE_CONSTRAINT) {
                AddConstraint(*table, *def->constraint);
            } else if (cmd.subtype == PG_QUERY__ALTER_TABLE_TYPE__AT_AddColumn && def != nullptr &&
                       def->node_case == PG_QUERY__NODE__NODE_COLUMN_DEF) {
                AddColumn(*table, *def->column_def);
            } else if (cmd.subtype == PG_QUERY__ALTER_TABLE_TYPE__AT_SetNotNull) {
                if (Column* column = table->FindColumn(Text(cmd.name))) {
                    column->notNull = true;
                }
            } else {
                Note(FillIn(Tr("vorlan::Import", "a change of %1 is not read: skipped"),
                            {QualifiedName(*table)}));
            }
        }
    }

    void ReadComment(const PgQuery__CommentStmt& comment) {
        std::vector<std::string> names;
        if (comment.object != nullptr && comment.object->node_case == PG_QUERY__NODE__NODE_LIST) {
            names = Names(comment.object->list->n_items, comment.object->list->items);
        }
        const bool onTable = comment.objtype == PG_QUERY__OBJECT_TYPE__OBJECT_TABLE;
        const bool onColumn = comment.objtype == PG_QUERY__OBJECT_TYPE__OBJECT_COLUMN;
        // Comments on other objects, such as indexes or functions, are counted with the skipped
        // statements under "COMMENT ON".
        if ((!onTable && !onColumn) || names.empty()) {
            Skip();
            return;
        }
        std::string column;
        if (onColumn) {
            // The column is the last name: sales.orders.total splits into total, then table orders
            // and schema sales. With orders.total the schema stays empty.
            column = names.back();
            names.pop_back();
        }
        const std::string tableName = names.empty() ? std::string() : names.back();
        const std::string schemaName = names.size() >= 2 ? names[names.size() - 2] : "";
        TableDef* table = schema_.FindTable(schemaName, tableName);
        // Stays null for a comment on a table, which is why the test below looks at it together
        // with onColumn.
        Column* target = table != nullptr && onColumn ? table->FindColumn(column) : nullptr;
        if (table == nullptr || (onColumn && target == nullptr)) {
            Note(Tr("vorlan::Import", "comment on something the script has not created: skipped"));
        } else if (onColumn) {
            // IS NULL arrives as an empty text, so it clears a comment set earlier in the script.
            target->comment = Text(comment.comment);
        } else {
            table->comment = Text(comment.comment);
        }
    }

    const std::string& script_;
    Report& report_;
    Schema schema_;
    std::map<std::string, Skipped> skipped_;
    size_t errors_ = 0;
    size_t line_ = 0;
    std::string kind_;
    // These two belong together: countedLines_ is one more than the number of newlines before
    // countedTo_. Change them in step.
    size_t countedTo_ = 0;
    size_t countedLines_ = 1;
};

}  // namespace

Schema ReadDdlScript(std::string_view script, Report& report) {
    std::string text(script);
    // The parser reads C strings: a NUL byte would silently end the script early.
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
        report.Add(FillIn(
            Tr("vorlan::Import", "the script holds a NUL byte on line %1: it is read up to there"),
            {std::to_string(1 + std::count(text.begin(), text.end(), '\n'))}));
    }
    return ScriptReader(text, report).Read();
}

namespace {

// The name as the system takes it: on Windows read as the UTF-8 it is and opened by its wide
// form, since a narrow one goes through the ANSI code page and loses what that lacks; the
// bytes themselves elsewhere.
std::filesystem::path SystemPath(const std::string& name) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name);
#endif
}

}  // namespace

// schema is replaced on success alone; on failure it keeps its content and error holds the
// sentence. An empty file succeeds and gives a schema without tables.
bool ReadDdlScriptFile(const std::string& path, Schema& schema, Report& report,
                       std::string& error) {
    // Binary mode keeps the byte count equal to the size measured below; Windows text mode would
    // turn CRLF into LF, and the read would come up short.
    std::ifstream file(SystemPath(path), std::ios::binary);
    if (!file) {
        error = FillIn(Tr("vorlan::Import", "%1: cannot be opened"), {path});
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure. This has to be caught before the unsigned conversion below, which
    // would make it a huge size and report the wrong reason.
    if (size < 0) {
        error = FillIn(Tr("vorlan::Import", "%1: cannot be read"), {path});
        return false;
    }
    // Checked before the buffer is allocated. A script of exactly 256 MiB still passes.
    if (std::uintmax_t(size) > kMaxScriptBytes) {
        error = FillIn(Tr("vorlan::Import", "%1: too large for a schema script (over 256 MiB)"),
                       {path});
        return false;
    }
    std::string bytes(size_t(size), '\0');
    file.seekg(0);
    // A read that ends early, for instance because the file has shrunk since it was measured,
    // counts as a failure, so no truncated script is parsed.
    if (!file.read(bytes.data(), size)) {
        error = FillIn(Tr("vorlan::Import", "%1: cannot be read"), {path});
        return false;
    }
    schema = ReadDdlScript(bytes, report);
    return true;
}

}  // namespace vorlan::import
