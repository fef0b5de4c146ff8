/*
 * Feeds SQL text to ReadDdlScript and checks both results: the tables gathered in the Schema and
 * the notes gathered in the Report. Statements build on each other in script order, so a later
 * ALTER TABLE or COMMENT changes a table created earlier. What cannot be used becomes a note with
 * its line, or is counted by kind of statement. The last test goes through ReadDdlScriptFile and
 * the file system instead of a string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "import/ddl/ddl_script.h"

namespace vorlan::import {
namespace {

// A line break after each note keeps a searched phrase from matching across two of them.
std::string AllNotes(const Report& report) {
    std::string text;
    for (const std::string& note : report.notes) {
        text += note + "\n";
    }
    return text;
}

TEST(DdlScriptTest, ReadsTablesColumnsKeysAndComments) {
    // The keys are given in every form the checks below need: on the column, in the table body,
    // and added by ALTER TABLE. The table "store" is referenced but never created.
    const char* script = R"(
        CREATE TABLE dw.date_dim (date_key integer PRIMARY KEY, day date NOT NULL,
                                  label varchar(20), at timestamp(3) with time zone);
        CREATE TABLE "Product" ("Id" int8 NOT NULL, name text NULL, price numeric(18, 4),
                                tags character varying[], category_id int REFERENCES category);
        CREATE TABLE category (id serial, CONSTRAINT pk PRIMARY KEY (id));
        CREATE TABLE sales (
            date_key int REFERENCES dw.date_dim (date_key),
            product_id bigint, qty smallint DEFAULT 1 CHECK (qty > 0), ratio double precision,
            flag bool, FOREIGN KEY (product_id) REFERENCES "Product" ("Id"),
            UNIQUE (qty));
        ALTER TABLE ONLY "Product" ADD CONSTRAINT product_pk PRIMARY KEY ("Id");
        ALTER TABLE sales ADD COLUMN store_id int, ALTER COLUMN ratio SET NOT NULL;
        ALTER TABLE sales ADD CONSTRAINT fk_store FOREIGN KEY (store_id, date_key)
            REFERENCES store (id, day);
        COMMENT ON TABLE sales IS 'one row per sale';
        COMMENT ON COLUMN dw.date_dim.day IS 'the calendar day';
    )";
    Report report;
    const Schema schema = ReadDdlScript(script, report);
    // DEFAULT, CHECK and UNIQUE are passed over without a note, and so is the reference to a table
    // that does not exist.
    EXPECT_TRUE(report.notes.empty()) << AllNotes(report);
    ASSERT_EQ(schema.tables.size(), 4u);

    const TableDef& date = schema.tables[0];
    EXPECT_EQ(date.schema, "dw");
    EXPECT_EQ(date.name, "date_dim");
    EXPECT_EQ(date.primaryKey, std::vector<std::string>{"date_key"});
    ASSERT_EQ(date.columns.size(), 4u);
    EXPECT_TRUE(date.columns[0].notNull);  // a key column is not null
    EXPECT_TRUE(date.columns[1].notNull);
    EXPECT_FALSE(date.columns[2].notNull);
    EXPECT_EQ(date.columns[1].comment, "the calendar day");

    // Types as the engine's own catalog spells them.
    const struct {
        // Positions in schema.tables and in that table's columns. Short forms come out as full
        // names: int8 as bigint, bool as boolean, int as integer. The entry {3, 5} is store_id,
        // which ALTER TABLE added behind the five columns of the CREATE.
        size_t table;
        size_t column;
        const char* type;
    } types[] = {
        {0, 0, "integer"},
        {0, 1, "date"},
        {0, 2, "character varying(20)"},
        {0, 3, "timestamp(3) with time zone"},
        {1, 0, "bigint"},
        {1, 1, "text"},
        {1, 2, "numeric(18,4)"},
        {1, 3, "character varying[]"},
        {2, 0, "serial"},
        {3, 2, "smallint"},
        {3, 3, "double precision"},
        {3, 4, "boolean"},
        {3, 5, "integer"},
    };
    for (const auto& t : types) {
        EXPECT_EQ(schema.tables[t.table].columns[t.column].type, t.type)
            << schema.tables[t.table].columns[t.column].name;
    }

    const TableDef& product = schema.tables[1];
    EXPECT_EQ(product.name, "Product");  // quoted names keep their case
    // This key comes from the ALTER TABLE statement, not from the CREATE.
    EXPECT_EQ(product.primaryKey, std::vector<std::string>{"Id"});
    ASSERT_EQ(product.foreignKeys.size(), 1u);
    EXPECT_EQ(product.foreignKeys[0].refTable, "category");
    // REFERENCES without a column list stays empty here; the reader does not fill in the key of
    // category, which is created only later in the script.
    EXPECT_TRUE(product.foreignKeys[0].refColumns.empty());
    EXPECT_EQ(schema.tables[2].primaryKey, std::vector<std::string>{"id"});

    const TableDef& sales = schema.tables[3];
    EXPECT_EQ(sales.comment, "one row per sale");
    // Set by the ALTER COLUMN clause, the second action of a single ALTER TABLE statement.
    EXPECT_TRUE(sales.FindColumn("ratio")->notNull);
    // In script order: the one on the column, the one in the table body, then the one added by
    // ALTER TABLE.
    ASSERT_EQ(sales.foreignKeys.size(), 3u);
    EXPECT_EQ(sales.foreignKeys[0].refSchema, "dw");
    EXPECT_EQ(sales.foreignKeys[0].refColumns, std::vector<std::string>{"date_key"});
    EXPECT_EQ(sales.foreignKeys[1].columns, std::vector<std::string>{"product_id"});
    EXPECT_EQ(sales.foreignKeys[1].refColumns, std::vector<std::string>{"Id"});
    // Both lists keep the written order because they pair up by position: store_id with id, and
    // date_key with day.
    EXPECT_EQ(sales.foreignKeys[2].columns, (std::vector<std::string>{"store_id", "date_key"}));
    EXPECT_EQ(sales.foreignKeys[2].refColumns, (std::vector<std::string>{"id", "day"}));
}

TEST(DdlScriptTest, SkipsWhatItDoesNotReadAndListsItWithLines) {
    // Each statement takes exactly one line, so the line in a note tells which statement it is
    // about. Inserting a line here shifts all expected numbers after it.
    const std::string script =
        "SET client_encoding = 'UTF8';\n"                    // line 1
        "CREATE TABLE a (id int PRIMARY KEY);\n"             // 2
        "CREATE INDEX i1 ON a (id);\n"                       // 3
        "this is not sql;\n"                                 // 4
        "-- a comment\n"                                     // 5
        "CREATE INDEX i2 ON a (id);\n"                       // 6
        "CREATE TABLE a (other int);\n"                      // 7
        "ALTER TABLE missing ADD COLUMN x int;\n"            // 8
        "COMMENT ON COLUMN a.nothing IS 'x';\n"              // 9
        "CREATE TABLE b (id int, a_id int REFERENCES a);\n"  // 10
        "INSERT INTO a VALUES (1);\n";                       // 11
    Report report;
    const Schema schema = ReadDdlScript(script, report);
    ASSERT_EQ(schema.tables.size(), 2u);
    EXPECT_EQ(schema.tables[0].columns.size(), 1u);  // the second CREATE of a is not merged
    // The key to "a" is kept even though a second CREATE of "a" was turned down in between.
    EXPECT_EQ(schema.tables[1].foreignKeys.size(), 1u);
    const std::string notes = AllNotes(report);
    for (const char* expected : {
             "line 4: skipped, not understood: syntax error at or near \"this\"",
             "line 7: table a is created again",
             "line 8: ALTER TABLE of a table the script has not created",
             "line 9: comment on something the script has not created",
             "skipped 2 CREATE INDEX statements (first on line 3)",
             "skipped 1 INSERT statement (first on line 11)",
             "skipped 1 SET statement (first on line 1)",
         }) {
        EXPECT_NE(notes.find(expected), std::string::npos) << expected << "\n" << notes;
    }
}

TEST(DdlScriptTest, BrokenScriptsAreReadUpToTheDamage) {
    struct Case {
        // A std::string rather than a C string, because one case carries a NUL byte in the middle.
        std::string script;
        size_t tables;
        // Null when no note is expected, as for the empty script; then just the number of tables
        // is checked.
        const char* note;
    };
    const Case cases[] = {
        {"CREATE TABLE a (id int);\nCREATE TABLE b (id int);\nINSERT INTO a VALUES ('open);\n"
         "CREATE TABLE c (id int);\n",
         2, "line 3: unterminated quoted string"},
        {"CREATE TABLE a (id int);\n/* never closed\nCREATE TABLE b (id int);\n", 1,
         "unterminated /* comment"},
        {std::string("CREATE TABLE a (id int);\nCREATE TABLE b (id int);\0CREATE TABLE c (x int);",
                     74),
         2, "NUL byte on line 2"},
        {"", 0, nullptr},
        {"CREATE TABLE", 0, "line 1: skipped, not understood"},
    };
    for (const Case& c : cases) {
        Report report;
        const Schema schema = ReadDdlScript(c.script, report);
        EXPECT_EQ(schema.tables.size(), c.tables) << c.script;
        if (c.note != nullptr) {
            EXPECT_NE(AllNotes(report).find(c.note), std::string::npos) << c.note << "\n"
                                                                        << AllNotes(report);
        }
    }
}

TEST(DdlScriptTest, HostileSizesStayBounded) {
    // Thousands of columns in one table.
    std::string wide = "CREATE TABLE wide (";
    for (int i = 0; i < 5000; ++i) {
        // Builds "c0 int, c1 int" and so on; the first column alone goes without the leading
        // comma.
        wide += (i == 0 ? "c" : ", c") + std::to_string(i) + " int";
    }
    wide += ");";
    // A statement too deep for the parser and a name far beyond the engine's limit.
    std::string deep = "CREATE TABLE deep (x int DEFAULT " + std::string(100000, '(') + "1" +
                       std::string(100000, ')') + ");";
    const std::string longName = "CREATE TABLE " + std::string(5000, 'n') + " (id int);";
    // Thousands of statements it does not read are counted, not listed one by one.
    std::string noise;
    // Gives 4000 statements: 2000 the parser refuses and 2000 INSERTs that are well formed but not
    // read.
    for (int i = 0; i < 2000; ++i) {
        noise += "garbage " + std::to_string(i) + ";\nINSERT INTO wide VALUES (1);\n";
    }
    Report report;
    const Schema schema =
        ReadDdlScript(wide + "\n" + deep + "\n" + longName + "\n" + noise, report);
    // The wide table and the one with the long name have to be there. Whether the deeply nested
    // one yields a table is left open.
    ASSERT_GE(schema.tables.size(), 2u);
    EXPECT_EQ(schema.tables[0].columns.size(), 5000u);
    // The engine cuts names at 63 bytes, and so does its parser.
    EXPECT_EQ(schema.tables.back().name, std::string(63, 'n'));
    // Far below the 2000 refused statements, so those must be summed up after a limited number of
    // single notes.
    EXPECT_LT(report.notes.size(), 60u);
    EXPECT_NE(AllNotes(report).find("skipped 2000 INSERT statements"), std::string::npos);
    EXPECT_NE(AllNotes(report).find("more statements the parser refused"), std::string::npos);
}

// Names come as the system's bytes (UTF-8 here): a folder and file with letters outside
// ASCII open, and a file that is not there is named in the message.
TEST(DdlScriptTest, ScriptFilesAreFoundByTheirNames) {
    namespace fs = std::filesystem;
    // The letters are written as byte escapes, so the name does not depend on the encoding of the
    // source file.
    const fs::path dir = fs::temp_directory_path() /
                         ("vorlan_ddl_\xc3\xa9t\xc3\xa9_" +
                          std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    const std::string path = (dir / "sch\xc3\xa9ma \xe6\x97\xa5\xe6\x9c\xac.sql").string();
    // The stream is a temporary that ends with this statement. That flushes and closes the file
    // before it is read below.
    std::ofstream(path, std::ios::binary) << "CREATE TABLE t (id int PRIMARY KEY);\n";
    Schema schema;
    Report report;
    std::string error;
    EXPECT_TRUE(ReadDdlScriptFile(path, schema, report, error)) << error;
    ASSERT_EQ(schema.tables.size(), 1u);
    EXPECT_EQ(schema.tables[0].name, "t");
    const std::string missing = (dir / "nicht da \xc3\xbc.sql").string();
    EXPECT_FALSE(ReadDdlScriptFile(missing, schema, report, error));
    // Compared in full, so the path in the message must be byte for byte the one passed in.
    EXPECT_EQ(error, missing + ": cannot be opened");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vorlan::import
