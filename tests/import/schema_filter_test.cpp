#include <gtest/gtest.h>

#include "import/schema.h"
#include "import_test_support.h"

namespace vorlan::import {
namespace {

using test::Def;

// Two schemas, one table name in both.
Schema TwoSchemas() {
    Schema schema;
    for (const auto& [schemaName, tableName] : std::vector<std::pair<std::string, std::string>>{
             {"dw", "sales"}, {"dw", "store"}, {"other", "audit"}, {"other", "store"}}) {
        TableDef table = Def(tableName, {"id"}, {"id"});
        table.schema = schemaName;
        schema.tables.push_back(std::move(table));
    }
    return schema;
}

std::vector<std::string> Kept(const Schema& schema) {
    std::vector<std::string> names;
    for (const TableDef& table : schema.tables) {
        names.push_back(QualifiedName(table));
    }
    return names;
}

// Each name that takes nothing is told, once, and what was found is kept as before.
TEST(FilterSchemaTest, NamesThatMatchNothingAreNoted) {
    struct Case {
        const char* what;
        std::string schema;
        std::vector<std::string> tables;
        std::vector<std::string> kept;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"all", "", {}, {"dw.sales", "dw.store", "other.audit", "other.store"}, {}},
        {"one missing among found",
         "",
         {"sales", "nosuch", "store", "nosuch"},
         {"dw.sales", "dw.store", "other.store"},
         {"no table \"nosuch\" was found"}},
        {"exact, not folded or partial",
         "",
         {"Sales", "sale", " sales"},
         {},
         {"no table \"Sales\" was found", "no table \"sale\" was found",
          "no table \" sales\" was found"}},
        {"a table of another schema is missing from this one",
         "dw",
         {"sales", "audit"},
         {"dw.sales"},
         {"no table \"audit\" was found in schema \"dw\""}},
        {"a schema alone", "other", {}, {"other.audit", "other.store"}, {}},
        {"a missing schema names only itself",
         "nosuch",
         {"sales", "x"},
         {},
         {"no table was found in schema \"nosuch\""}},
    };
    for (const Case& c : cases) {
        Report report;
        report.Add("earlier note");
        const Schema kept = FilterSchema(TwoSchemas(), c.schema, c.tables, report);
        EXPECT_EQ(Kept(kept), c.kept) << c.what;
        std::vector<std::string> notes = c.notes;
        notes.insert(notes.begin(), "earlier note");
        EXPECT_EQ(report.notes, notes) << c.what;
    }
}

}  // namespace
}  // namespace vorlan::import
