/*
 * Exercises the path from an imported Schema to tables and relationships in a VorlanDoc. Most
 * tests run ImportIntoDocument in one go, then compare a table's own attributes with its inherited
 * keys: a foreign key drawn as a relationship leaves the first list and shows up in the second.
 * One test calls ResolveForeignKeys, ClassifyTables and BuildDiagram in that order instead,
 * because it changes the table kinds between the steps. Layout is judged from the positions and
 * heights the import leaves behind, and GridPositions is also tested alone on plain heights.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "import/to_diagram.h"
#include "import_test_support.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"

namespace vorlan::import {
namespace {

using test::Def;
using test::Fk;

// Gives the first table whose whole name matches, or null when there is none. The document keeps
// ownership, so the pointer is good only while the document lives.
Table* Named(const VorlanDoc& doc, const std::string& name) {
    for (DiagramItem* item : doc.GetTables()) {
        auto* table = static_cast<Table*>(item);
        if (table->name == name) {
            return table;
        }
    }
    return nullptr;
}

// Keeps the table's own order, so comparing the result with a list also checks the order of the
// columns.
std::vector<std::string> AttributeNames(const Table& table) {
    std::vector<std::string> names;
    for (const auto& attribute : table.GetAttributes()) {
        names.push_back(attribute->name);
    }
    return names;
}

// The names are those of the referenced table's key, not of the local column, and repeats are
// kept. Two relationships to one table therefore give the same name twice.
std::vector<std::string> InheritedNames(const Table& table) {
    std::vector<std::string> names;
    for (const Attribute* key : InheritedKeys(table)) {
        names.push_back(key->name);
    }
    return names;
}

// The comparisons are strict, so tables that merely touch do not overlap: with a.x = 0 and b.x =
// TableWidth the second test is false. The width is one constant for all tables, while the height
// is each table's own and has to be set beforehand; two tables of height 0 would never count as
// overlapping.
bool Overlap(const Table& a, const Table& b) {
    return a.x < b.x + TableWidth && b.x < a.x + TableWidth && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Overlap gives the same answer either way round, so j starts after i and each pair is tested
// once.
void ExpectNoOverlaps(const VorlanDoc& doc) {
    const ItemList tables = doc.GetTables();
    for (size_t i = 0; i < tables.size(); ++i) {
        for (size_t j = i + 1; j < tables.size(); ++j) {
            // A failed ASSERT leaves only this helper, at the first overlapping pair; the calling
            // test goes on.
            ASSERT_FALSE(Overlap(*static_cast<Table*>(tables[i]), *static_cast<Table*>(tables[j])))
                << static_cast<Table*>(tables[i])->name << " / "
                << static_cast<Table*>(tables[j])->name;
        }
    }
}

TEST(ToDiagramTest, RetailSchemaBecomesAStar) {
    // Declared before the document and so destroyed after it, since locals go in reverse order.
    CountersKept counters;
    VorlanDoc doc;
    Report report;
    const BuildSummary summary = ImportIntoDocument(test::RetailSchema(), doc, report);
    EXPECT_EQ(summary.facts, 1u);
    EXPECT_EQ(summary.dimensions, 4u);
    EXPECT_EQ(summary.bridges, 1u);
    EXPECT_EQ(summary.relationships, 6u);  // 4 to the fact, 1 snowflake, 1 bridge
    // Six source tables give five drawn ones: one fact and four dimensions. The bridge
    // product_store turns into a relationship and has no table of its own.
    ASSERT_EQ(doc.GetTables().size(), 5u);
    EXPECT_EQ(Named(doc, "product_store"), nullptr);

    Table* sales = Named(doc, "sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->TypeCode(), kFactCode);
    // The key columns are drawn as relationships, the measure stays.
    EXPECT_EQ(AttributeNames(*sales), std::vector<std::string>{"quantity"});
    // One name for each of the four relationships to the fact. The date dimension is referenced
    // twice, so its key appears twice; product contributes "id" and store "store_id".
    EXPECT_EQ(InheritedNames(*sales),
              (std::vector<std::string>{"date_id", "date_id", "id", "store_id"}));

    auto* product = static_cast<DimensionTable*>(Named(doc, "product"));
    EXPECT_EQ(AttributeNames(*product), (std::vector<std::string>{"id", "name"}));
    ASSERT_NE(product->primaryKey, nullptr);
    EXPECT_EQ(product->primaryKey->name, "id");
    EXPECT_EQ(InheritedNames(*product), std::vector<std::string>{"id"});  // from category

    // Counted so that the checks inside the loop are known to have run, and for exactly one
    // relationship.
    int manyToMany = 0;
    for (DiagramItem* item : doc.GetRelationships()) {
        auto* rel = static_cast<Relationship*>(item);
        if (rel->Kind() == RelationshipKind::ManyToMany) {
            ++manyToMany;
            EXPECT_EQ(rel->fromTable, product);
            EXPECT_EQ(rel->toTable, Named(doc, "store"));
        }
    }
    EXPECT_EQ(manyToMany, 1);
    ExpectNoOverlaps(doc);
    // Laid out as a star: the fact has dimensions on both sides.
    bool left = false;
    // The flags can only turn true, so it does not matter which dimension lands on which side. A
    // table at the same x as the fact counts for neither. The category table is left out because
    // it hangs off product, not off the fact.
    bool right = false;
    for (const char* name : {"date", "product", "store"}) {
        left = left || Named(doc, name)->x < sales->x;
        right = right || Named(doc, name)->x > sales->x;
    }
    EXPECT_TRUE(left && right);
    // The heights are set before any painting, so relationship ends are on the borders.
    EXPECT_GT(sales->height, product->height);
    EXPECT_NE(std::find_if(report.notes.begin(), report.notes.end(),
                           [](const std::string& n) {
                               // Comparing with 0 demands that the note starts with this text, not
                               // just that it contains it.
                               return n.find("sales: the primary key of a fact") == 0;
                           }),
              report.notes.end());
}

// Catalogs list a table's keys in their own orders; the bridge's first column leads.
TEST(ToDiagramTest, BridgeRunsFromItsFirstColumnsDimension) {
    CountersKept counters;
    Schema schema = test::RetailSchema();
    // Table 5 is the bridge. Only its list of foreign keys is swapped; its columns stay as they
    // were, so the direction must still come out as product to store.
    std::swap(schema.tables[5].foreignKeys[0], schema.tables[5].foreignKeys[1]);
    VorlanDoc doc;
    Report report;
    ImportIntoDocument(schema, doc, report);
    for (DiagramItem* item : doc.GetRelationships()) {
        auto* rel = static_cast<Relationship*>(item);
        if (rel->Kind() == RelationshipKind::ManyToMany) {
            EXPECT_EQ(rel->fromTable, Named(doc, "product"));
            EXPECT_EQ(rel->toTable, Named(doc, "store"));
        }
    }
}

TEST(ToDiagramTest, KindsChangedByTheUserAreCorrectedWhereTheyCannotHold) {
    CountersKept counters;
    const Schema schema = test::RetailSchema();
    Report report;
    const Resolution resolution = ResolveForeignKeys(schema, report);
    // One kind for each schema table, at the same index. Overwriting entries stands for the
    // choices a user makes between classification and building.
    std::vector<TableKind> kinds = ClassifyTables(schema, resolution);
    kinds[0] = TableKind::Fact;    // "date" is referenced by the fact
    kinds[3] = TableKind::Bridge;  // "store" is no pairing
    kinds[4] = TableKind::Dimension;
    kinds[5] = TableKind::Dimension;
    VorlanDoc doc;
    // Drops what resolving the keys may have noted, so that the first notes checked below come
    // from BuildDiagram.
    report.notes.clear();
    const BuildSummary summary = BuildDiagram(schema, resolution, kinds, doc, report);
    // Fact for "date" and Bridge for "store" both fall back to Dimension, while the Dimension
    // choices for tables 4 and 5 are taken as given. That makes all six tables dimensions and
    // leaves no fact or bridge.
    EXPECT_EQ(summary.facts, 0u);
    EXPECT_EQ(summary.bridges, 0u);
    EXPECT_EQ(summary.dimensions, 6u);
    EXPECT_EQ(Named(doc, "date")->TypeCode(), kDimensionCode);
    // The former bridge is a table of its own with both keys drawn as relationships.
    EXPECT_EQ(InheritedNames(*Named(doc, "product_store")),
              (std::vector<std::string>{"id", "store_id"}));
    EXPECT_TRUE(AttributeNames(*Named(doc, "product_store")).empty());
    // Must hold before the two notes are indexed. They follow the table order, so "date" at index
    // 0 comes before "store" at index 3.
    ASSERT_GE(report.notes.size(), 2u);
    EXPECT_NE(report.notes[0].find("date is referenced"), std::string::npos);
    EXPECT_NE(report.notes[1].find("store is referenced"), std::string::npos);
}

// Table "t" has four foreign keys, and only a_id can be drawn: it is a single column pointing at
// the primary key of "a". The others point at a non-key column, at a two-column key and at a table
// that does not exist.
TEST(ToDiagramTest, KeysThatCannotBeRelationshipsStayColumns) {
    CountersKept counters;
    Schema schema;
    schema.tables = {
        Def("a", {"id", "code"}, {"id"}),
        Def("pair", {"x", "y", "v"}, {"x", "y"}),
        // A dimension whose key is also a key to another dimension keeps the column.
        Def("a_extra", {"id", "note"}, {"id"}, {Fk({"id"}, "a")}),
        Def("t", {"a_id", "a_code", "px", "py", "gone"}, {},
            {Fk({"a_id"}, "a"), Fk({"a_code"}, "a", {"code"}), Fk({"px", "py"}, "pair"),
             Fk({"gone"}, "missing")}),
    };
    VorlanDoc doc;
    Report report;
    ImportIntoDocument(schema, doc, report);
    Table* t = Named(doc, "t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TypeCode(), kFactCode);
    // Of the five columns only a_id is gone. It comes back as the inherited "id" of table "a".
    EXPECT_EQ(AttributeNames(*t), (std::vector<std::string>{"a_code", "px", "py", "gone"}));
    EXPECT_EQ(InheritedNames(*t), std::vector<std::string>{"id"});
    auto* extra = static_cast<DimensionTable*>(Named(doc, "a_extra"));
    EXPECT_EQ(AttributeNames(*extra), (std::vector<std::string>{"id", "note"}));
    // The primary key is a pointer to the table's own attribute, not a second copy, so both must
    // be the same object.
    EXPECT_EQ(extra->primaryKey, extra->FindAttribute("id"));
    EXPECT_TRUE(InheritedNames(*extra).empty());
    // The composite primary key cannot be a dimension's one key.
    EXPECT_EQ(static_cast<DimensionTable*>(Named(doc, "pair"))->primaryKey, nullptr);
    // All notes are joined into one text, so the checks below depend neither on the order of the
    // notes nor on their number.
    const std::string all = [&] {
        std::string text;
        for (const std::string& note : report.notes) {
            text += note + "\n";
        }
        return text;
    }();
    for (const char* expected :
         {"t (a_code) references a by something other", "t (px, py) is a composite",
          "t (gone) references missing", "a_extra (id) is both its primary key",
          "pair: composite primary key (x, y)"}) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
}

// What a hostile or odd catalog may hold still gives a diagram one can work with.
TEST(ToDiagramTest, HostileSchemasGiveUsableDiagrams) {
    CountersKept counters;
    Schema schema;
    // A cycle of keys: both ends referenced, so both dimensions, joined both ways.
    schema.tables.push_back(Def("left", {"id", "right_id"}, {"id"}, {Fk({"right_id"}, "right")}));
    schema.tables.push_back(Def("right", {"id", "left_id"}, {"id"}, {Fk({"left_id"}, "left")}));
    // Thousands of columns and a name of a hundred thousand bytes, with bytes that are no text.
    std::vector<std::string> columns;
    for (int i = 0; i < 3000; ++i) {
        columns.push_back("c" + std::to_string(i));
    }
    std::string huge(100000, 'n');
    // The name now holds a NUL byte. std::string compares by length, so the lookup further down
    // still matches all 100000 bytes instead of stopping at the sixth.
    huge[5] = '\0';
    huge[6] = '\xff';
    schema.tables.push_back(Def(huge, columns, {"c0"}));
    // Two tables of one name in different schemas.
    schema.tables.push_back(Def("dup", {"x"}));
    // The schema name is set on the table just added, so each push_back has to be followed
    // directly by its own assignment.
    schema.tables.back().schema = "s1";
    schema.tables.push_back(Def("dup", {"x"}));
    schema.tables.back().schema = "s2";

    VorlanDoc doc;
    Report report;
    const BuildSummary summary = ImportIntoDocument(schema, doc, report);
    // The two ends of the cycle, the wide table and the two tables named "dup". None of them
    // becomes a fact.
    EXPECT_EQ(summary.dimensions, 5u);
    EXPECT_EQ(summary.relationships, 2u);
    // Each end of the cycle inherits the key of the other, so its own right_id or left_id is not
    // needed as a column.
    EXPECT_EQ(InheritedNames(*Named(doc, "left")), std::vector<std::string>{"id"});
    EXPECT_EQ(InheritedNames(*Named(doc, "right")), std::vector<std::string>{"id"});
    Table* wide = Named(doc, huge);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetAttributes().size(), 3000u);
    // Tables that share a name are told apart by putting the schema in front, which gives "s1.dup"
    // and "s2.dup".
    EXPECT_NE(Named(doc, "s1.dup"), nullptr);
    EXPECT_NE(Named(doc, "s2.dup"), nullptr);
    ExpectNoOverlaps(doc);
}

TEST(ToDiagramTest, CommentsAndColumnDetailsCarryOverAndUnknownTypesAreReportedOnce) {
    CountersKept counters;
    Schema schema;
    schema.tables = {Def("place", {"id", "name", "shape", "outline"}, {"id"})};
    // A reference into the first table, valid as long as no table is added to or removed from the
    // schema.
    std::vector<Column>& columns = schema.tables[0].columns;
    // The fields are the name, the raw type, whether the column is not null, and the comment. Each
    // is checked on the finished attribute.
    columns[1] = Column{"name", "character varying(80)", true, "shown on maps"};
    columns[2].type = "geometry";
    columns[3].type = "geometry";
    schema.tables[0].comment = "places on the map";
    VorlanDoc doc;
    Report report;
    ImportIntoDocument(schema, doc, report);
    const Table* place = Named(doc, "place");
    ASSERT_NE(place, nullptr);
    const Attribute* name = place->FindAttribute("name");
    EXPECT_EQ(TypeName(name->type), "varchar(80)");
    EXPECT_TRUE(name->notNull);
    EXPECT_EQ(name->description, "shown on maps");
    EXPECT_EQ(place->description, "places on the map");
    EXPECT_EQ(TypeName(place->FindAttribute("id")->type), "integer");
    // A column whose type has no portable counterpart is still imported; just its type stays
    // unset.
    EXPECT_FALSE(place->FindAttribute("shape")->type.IsSet());
    ASSERT_EQ(report.notes.size(), 2u);
    // Both geometry columns share one note, which gives their count and names the first in column
    // order.
    EXPECT_EQ(report.notes[0],
              "type \"geometry\" is not in the portable type set: 2 columns (first "
              "place.shape) left without a type");
}

TEST(ToDiagramTest, IntoADiagramWithTablesOnlyTheImportedOnesMove) {
    CountersKept counters;
    VorlanDoc doc;
    // The document takes ownership through Add; the returned pointer is kept to compare the table
    // before and after the import.
    auto* mine = doc.Add(std::make_unique<DimensionTable>());
    mine->name = "mine";
    mine->x = 300;
    mine->y = 200;
    // Set by hand because the overlap check at the end reads it.
    mine->height = 60;
    mine->selected = true;
    Report report;
    ImportIntoDocument(test::RetailSchema(), doc, report);
    EXPECT_EQ(mine->x, 300);
    EXPECT_EQ(mine->y, 200);
    // The import moves the selection from what was there to what it has added.
    EXPECT_FALSE(mine->selected);
    EXPECT_TRUE(Named(doc, "sales")->selected);
    // The table already there plus the five drawn from the retail schema.
    EXPECT_EQ(doc.GetTables().size(), 6u);
    ExpectNoOverlaps(doc);
}

// Corners come back in the order of the heights: indices 0 to 2 form the first row, 3 and 4 the
// second.
TEST(ToDiagramTest, GridRowsClearTheirTallestTable) {
    const std::vector<int32_t> heights = {50, 400, 30, 30, 30};
    const std::vector<Point> corners = GridPositions(heights);
    ASSERT_EQ(corners.size(), 5u);
    // Three a row for five tables; the second row starts below the 400-high table.
    EXPECT_EQ(corners[0].y, corners[2].y);
    EXPECT_EQ(corners[3].x, corners[0].x);
    // Strictly greater, so some space is left below the 400-high table at index 1, although the
    // table right above index 3 is only 50 high.
    EXPECT_GT(corners[3].y, corners[1].y + 400);
    EXPECT_GT(corners[1].x, corners[0].x + TableWidth);
    EXPECT_TRUE(GridPositions({}).empty());
}

}  // namespace
}  // namespace vorlan::import
