#include <gtest/gtest.h>

#include "import/classify.h"
#include "import_test_support.h"

namespace vorlan::import {
namespace {

using test::Def;
using test::Fk;

std::vector<TableKind> Kinds(const Schema& schema) {
    Report report;
    return ClassifyTables(schema, ResolveForeignKeys(schema, report));
}

TEST(ClassifyTest, RetailSchemaGetsFactsDimensionsAndBridge) {
    const std::vector<TableKind> kinds = Kinds(test::RetailSchema());
    const std::vector<TableKind> expected = {TableKind::Dimension, TableKind::Dimension,
                                             TableKind::Dimension, TableKind::Dimension,
                                             TableKind::Fact,      TableKind::Bridge};
    EXPECT_EQ(kinds, expected);
}

// One small schema per rule; the table looked at is always the last one.
TEST(ClassifyTest, EachRuleOnItsOwn) {
    const TableDef a = Def("a", {"id"}, {"id"});
    const TableDef b = Def("b", {"id"}, {"id"});
    struct Case {
        const char* what;
        std::vector<TableDef> tables;
        TableKind expected;
    };
    const std::vector<Case> cases = {
        {"no keys at all", {Def("t", {"x"})}, TableKind::Dimension},
        {"one key to one dimension",
         {a, Def("t", {"a_id", "x"}, {}, {Fk({"a_id"}, "a")})},
         TableKind::Dimension},
        {"two keys to two dimensions",
         {a, b, Def("t", {"a_id", "b_id", "x"}, {}, {Fk({"a_id"}, "a"), Fk({"b_id"}, "b")})},
         TableKind::Fact},
        {"role-playing: two keys to one dimension",
         {a, Def("t", {"a1", "a2"}, {}, {Fk({"a1"}, "a"), Fk({"a2"}, "a")})},
         TableKind::Fact},
        {"pairing of two dimensions",
         {a, b,
          Def("t", {"a_id", "b_id"}, {"a_id", "b_id"}, {Fk({"a_id"}, "a"), Fk({"b_id"}, "b")})},
         TableKind::Bridge},
        {"pairing with a third column is a fact",
         {a, b,
          Def("t", {"a_id", "b_id", "weight"}, {"a_id", "b_id"},
              {Fk({"a_id"}, "a"), Fk({"b_id"}, "b")})},
         TableKind::Fact},
        {"pairing without a primary key is a fact",
         {a, b, Def("t", {"a_id", "b_id"}, {}, {Fk({"a_id"}, "a"), Fk({"b_id"}, "b")})},
         TableKind::Fact},
        {"pairing of one dimension with itself is a fact",
         {a, Def("t", {"x", "y"}, {"x", "y"}, {Fk({"x"}, "a"), Fk({"y"}, "a")})},
         TableKind::Fact},
        {"a fact shape that is referenced is a dimension",
         {a, b, Def("u", {"t_id"}, {}, {Fk({"t_id"}, "t")}),
          Def("t", {"id", "a_id", "b_id"}, {"id"}, {Fk({"a_id"}, "a"), Fk({"b_id"}, "b")})},
         TableKind::Dimension},
        {"keys to missing tables do not count",
         {a, Def("t", {"a_id", "z_id"}, {}, {Fk({"a_id"}, "a"), Fk({"z_id"}, "missing")})},
         TableKind::Dimension},
        {"a key to itself does not count",
         {a, Def("t", {"id", "parent", "a_id"}, {"id"}, {Fk({"parent"}, "t"), Fk({"a_id"}, "a")})},
         TableKind::Dimension},
    };
    for (const Case& c : cases) {
        Schema schema;
        schema.tables = c.tables;
        EXPECT_EQ(Kinds(schema).back(), c.expected) << c.what;
    }
}

TEST(ClassifyTest, KeyLinksOnlyForSingleColumnsToThePrimaryKey) {
    Schema schema;
    schema.tables = {
        Def("a", {"id", "code"}, {"id"}),
        Def("pair", {"x", "y"}, {"x", "y"}),
        Def("t", {"a1", "a2", "a3", "p1", "p2", "me", "z"}, {"me"},
            {Fk({"a1"}, "a"), Fk({"a2"}, "a", {"id"}), Fk({"a3"}, "a", {"code"}),
             Fk({"p1", "p2"}, "pair"), Fk({"me"}, "t"), Fk({"z"}, "nowhere")}),
    };
    Report report;
    const Resolution resolution = ResolveForeignKeys(schema, report);
    const auto& keys = resolution.keys[2];
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_TRUE(keys[0].keyLink);
    EXPECT_TRUE(keys[1].keyLink);
    EXPECT_FALSE(keys[2].keyLink);  // to a column other than the key
    EXPECT_FALSE(keys[3].keyLink);  // composite
    EXPECT_FALSE(keys[4].keyLink);  // its own table
    EXPECT_EQ(keys[5].target, kNoTable);
    EXPECT_EQ(keys[3].target, 1u);
    EXPECT_EQ(resolution.referenced, (std::vector<bool>{true, true, false}));
    // Every key that is not a link says why, naming the table and its columns.
    ASSERT_EQ(report.notes.size(), 4u);
    EXPECT_NE(report.notes[0].find("t (a3)"), std::string::npos);
    EXPECT_NE(report.notes[0].find("other than its primary key"), std::string::npos);
    EXPECT_NE(report.notes[1].find("composite"), std::string::npos);
    EXPECT_NE(report.notes[2].find("its own table"), std::string::npos);
    EXPECT_NE(report.notes[3].find("nowhere, which is not imported"), std::string::npos);
}

TEST(ClassifyTest, SchemasKeepSameNamedTablesApart) {
    Schema schema;
    TableDef salesDate = Def("date", {"id"}, {"id"});
    salesDate.schema = "sales";
    TableDef hrDate = Def("date", {"day"}, {"day"});
    hrDate.schema = "hr";
    TableDef fact = Def("f", {"d"}, {}, {Fk({"d"}, "date")});
    fact.schema = "hr";
    TableDef other = Def("g", {"d"}, {}, {Fk({"d"}, "date")});
    other.schema = "sales";
    other.foreignKeys[0].refSchema = "hr";
    schema.tables = {salesDate, hrDate, fact, other};
    Report report;
    const Resolution resolution = ResolveForeignKeys(schema, report);
    EXPECT_EQ(resolution.keys[2][0].target, 1u);  // its own schema first
    EXPECT_EQ(resolution.keys[3][0].target, 1u);  // the schema it names
    EXPECT_FALSE(resolution.referenced[0]);
}

}  // namespace
}  // namespace vorlan::import
