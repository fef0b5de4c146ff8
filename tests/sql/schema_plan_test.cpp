// The schema a diagram becomes: columns, renamed foreign keys, bridges, order, defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sql/schema_plan.h"
#include "sql_test_support.h"

namespace vorlan {
namespace {

using namespace sqltest;

// Returns a reference to the element inside plan.tables rather than a copy, so it is valid only
// while the plan lives and its table vector is unchanged. Position depends on this.
const PlanTable& Named(const SchemaPlan& plan, const std::string& name) {
    auto it = std::find_if(plan.tables.begin(), plan.tables.end(),
                           [&](const PlanTable& t) { return t.name == name; });
    EXPECT_NE(it, plan.tables.end()) << name;
    return *it;
}

std::vector<std::string> ColumnNames(const PlanTable& t) {
    std::vector<std::string> out;
    for (const PlanColumn& c : t.columns) {
        out.push_back(c.name);
    }
    return out;
}

// Subtracting the start of the vector's storage from the element's address gives its index. That
// is the same numbering fk.target uses, so the two can be compared directly.
size_t Position(const SchemaPlan& plan, const std::string& name) {
    return size_t(&Named(plan, name) - plan.tables.data());
}

TEST(SchemaPlan, RolePlayingKeysAreNamedAfterTheirDimensions) {
    VorlanDoc doc;
    auto* customer = Dim(doc, "customer", {"id", "name"});
    auto* date = Dim(doc, "date", {"id"});
    // Set before planning and different from the integer that DefaultType gives a key, so the
    // check on column 3 can tell a type taken from the referenced key from a default.
    date->attributes[0]->type = ColumnType{TypeKind::BigInt};
    auto* product = Dim(doc, "product", {"sku"});
    auto* sales = Fact(doc, "sales", {"ID", "customer_id"});
    Link(doc, *customer, *sales);
    Link(doc, *date, *sales);
    Link(doc, *date, *sales);
    Link(doc, *product, *sales);
    Findings findings;
    const SchemaPlan plan = PlanSchema(doc, findings);
    const PlanTable& t = Named(plan, "sales");
    // "id" clashes with the own "ID" and with each other; "customer_id" is taken by the own
    // attribute; "sku" is alone and keeps its name.
    EXPECT_EQ(ColumnNames(t), (std::vector<std::string>{"ID", "customer_id", "customer_id_2",
                                                        "date_id", "date_id_2", "sku"}));
    // Keys follow the order of the links: customer, date, date, product. Index 1 is therefore the
    // first date link, whose column is date_id at position 3, after the two own attributes and
    // customer_id_2.
    ASSERT_EQ(t.foreignKeys.size(), 4u);
    EXPECT_EQ(plan.tables[t.foreignKeys[1].target].name, "date");
    EXPECT_EQ(t.columns[3].type.kind, TypeKind::BigInt);  // the key's own type
    EXPECT_TRUE(t.columns[3].notNull);
    const bool reported = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.code == "renamed-foreign-key" &&
               f.message.find("\"id\" from \"date\" as \"date_id_2\"") != std::string::npos;
    });
    EXPECT_TRUE(reported);
}

TEST(SchemaPlan, ManyToManyIntoADimensionBecomesABridge) {
    VorlanDoc doc;
    auto* customer = Dim(doc, "customer", {"id"});
    auto* account = Dim(doc, "account", {"id"});
    // Occupies the name made by joining customer and account, which pushes the bridges on to the
    // suffixes _2 and _3.
    Dim(doc, "customer_account", {"x"});
    auto* fact = Fact(doc, "balance", {"amount"});
    Link(doc, *customer, *account, RelationshipKind::ManyToMany);
    Link(doc, *customer, *account, RelationshipKind::ManyToMany);
    Link(doc, *customer, *fact, RelationshipKind::ManyToMany);  // into a fact: a key column
    Findings findings;
    const SchemaPlan plan = PlanSchema(doc, findings);
    // Four drawn tables plus one bridge for each of the two customer-account links. The
    // many-to-many link into the fact adds no table.
    ASSERT_EQ(plan.tables.size(), 6u);
    // The name the first bridge would take belongs to a table; the second bridge goes on.
    for (const char* name : {"customer_account_2", "customer_account_3"}) {
        const PlanTable& b = Named(plan, name);
        EXPECT_EQ(b.role, TableRole::Bridge);
        EXPECT_EQ(ColumnNames(b), (std::vector<std::string>{"customer_id", "account_id"}));
        // The primary key holds column positions, so {0, 1} means customer_id and account_id
        // together.
        EXPECT_EQ(b.primaryKey, (std::vector<size_t>{0, 1}));
        ASSERT_EQ(b.foreignKeys.size(), 2u);
        EXPECT_GT(Position(plan, name), Position(plan, "account"));
    }
    // The fact has no other "id", so the key column keeps its plain name.
    EXPECT_EQ(ColumnNames(Named(plan, "balance")), (std::vector<std::string>{"amount", "id"}));
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                            [](const Finding& f) { return f.code == "renamed-bridge"; }),
              2);
}

TEST(SchemaPlan, TablesFollowTheTablesTheyReferTo) {
    VorlanDoc doc;
    // The fact is added first and each dimension before the one it refers to, so a plan that kept
    // the document's order would fail here.
    auto* sales = Fact(doc, "sales", {"qty"});
    auto* product = Dim(doc, "product", {"product_id"});
    auto* category = Dim(doc, "category", {"category_id"});
    auto* department = Dim(doc, "department", {"department_id"});
    Link(doc, *product, *sales);
    Link(doc, *category, *product);
    Link(doc, *department, *category);
    Findings findings;
    const SchemaPlan plan = PlanSchema(doc, findings);
    EXPECT_FALSE(plan.hasDeferred);
    EXPECT_LT(Position(plan, "department"), Position(plan, "category"));
    EXPECT_LT(Position(plan, "category"), Position(plan, "product"));
    EXPECT_LT(Position(plan, "product"), Position(plan, "sales"));
    for (const PlanTable& t : plan.tables) {
        for (const PlanForeignKey& fk : t.foreignKeys) {
            // A target is an index into plan.tables. Strictly less means the referenced table is
            // already created when this one is.
            EXPECT_LT(fk.target, size_t(&t - plan.tables.data()));
        }
    }
}

TEST(SchemaPlan, ACycleDefersOnlyTheKeysThatPointAhead) {
    VorlanDoc doc;
    auto* a = Dim(doc, "a", {"a_id"});
    auto* b = Dim(doc, "b", {"b_id"});
    Link(doc, *a, *b);
    Link(doc, *b, *a);
    Link(doc, *a, *a);  // to itself: made inline
    Findings findings;
    const SchemaPlan plan = PlanSchema(doc, findings);
    ASSERT_TRUE(plan.hasDeferred);
    size_t deferred = 0;
    for (const PlanTable& t : plan.tables) {
        for (const PlanForeignKey& fk : t.foreignKeys) {
            deferred += fk.deferred ? 1 : 0;
            // A key to the table itself has target equal to its own index, so it is not deferred.
            // If a is at 0 and b at 1, only a's key to b points ahead (1 > 0); b's key to a gives
            // 0 > 1, which is false.
            EXPECT_EQ(fk.deferred, fk.target > size_t(&t - plan.tables.data()));
        }
    }
    EXPECT_EQ(deferred, 1u);
}

TEST(SchemaPlan, DefaultTypes) {
    // The near misses matter most: "paid", "Monkey" and "Update" merely end in the letters of id,
    // key and date, without a word break or capital before them, so they fall back to the default.
    // That default is numeric in a fact and varchar elsewhere, while a recognised ending such as
    // "OrderDate" wins even in a fact.
    const struct {
        const char* name;
        bool key;
        bool fact;
        const char* type;
    } cases[] = {
        {"anything", true, false, "integer"},     {"CustomerKey", false, false, "integer"},
        {"customer_id", false, true, "integer"},  {"Store Id", false, false, "integer"},
        {"ID", false, true, "integer"},           {"paid", false, true, "numeric(18,4)"},
        {"Monkey", false, false, "varchar(255)"}, {"OrderDate", false, true, "date"},
        {"ship_date", false, false, "date"},      {"Update", false, false, "varchar(255)"},
        {"Amount", false, true, "numeric(18,4)"}, {"City", false, false, "varchar(255)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeName(DefaultType(c.name, c.key, c.fact)), c.type) << c.name;
    }
}

}  // namespace
}  // namespace vorlan
