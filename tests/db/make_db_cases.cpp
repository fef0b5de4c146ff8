// Writes the diagrams the database tests load into real engines, one .pmo each:
// role-playing dimensions, many-to-many bridges, snowflaked dimensions, a cycle of references,
// hostile names with every column type, and one the check refuses.
// Usage: vorlan_make_db_cases OUTDIR
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace {

using namespace vorlan;

// The diagrams below fill this by position in braces, so the order of the members matters. {"id"}
// alone gives a column without a type that may be null and has no description.
struct Column {
    std::string name{};
    std::string type{};  // "" for none
    bool notNull = false;
    std::string description{};
};

// Appends the columns in the order given. Each type string has to be one ParseColumnType yields a
// type for, the empty string included, because the result is dereferenced directly.
void AddColumns(Table& table, const std::vector<Column>& columns) {
    for (const Column& c : columns) {
        auto a = std::make_unique<Attribute>(c.name);
        a->type = *ParseColumnType(c.type).type;
        a->notNull = c.notNull;
        a->description = c.description;
        // The table takes over the attribute here, so its fields are set before the move;
        // afterwards the local pointer is empty.
        table.AddAttribute(std::move(a));
    }
}

// The first column becomes the primary key, so the list must hold at least one column and its
// order matters. The key is a plain pointer to an attribute the table owns, which is why the
// columns are added before it is set.
DimensionTable* Dim(VorlanDoc& doc, const std::string& name, const std::vector<Column>& columns) {
    auto* t = doc.Add(std::make_unique<DimensionTable>());
    t->name = name;
    AddColumns(*t, columns);
    t->primaryKey = t->attributes.front().get();
    return t;
}

// Unlike Dim, this sets no primary key, so a column called id in a fact is an ordinary attribute.
FactTable* Fact(VorlanDoc& doc, const std::string& name, const std::vector<Column>& columns) {
    auto* t = doc.Add(std::make_unique<FactTable>());
    t->name = name;
    AddColumns(*t, columns);
    return t;
}

// The table referred to comes first and the one that refers to it second: customer, then sales,
// makes sales refer to customer.
void Link(VorlanDoc& doc, Table& from, Table& to,
          RelationshipKind kind = RelationshipKind::OneToMany) {
    CreateRelationship(doc, from, to, kind);
}

// Keys all called id; the date dimension plays two roles.
void RolePlaying(VorlanDoc& doc) {
    auto* customer = Dim(doc, "customer", {{"id"}, {"name"}});
    auto* date = Dim(doc, "date", {{"id", "date", true}, {"year", "smallint"}});
    auto* product = Dim(doc, "product", {{"id", "bigint"}, {"label", "varchar(80)"}});
    // The fact already has columns called id and customer_id, so names for the references to keys
    // called id can collide with them.
    auto* sales = Fact(doc, "sales", {{"id"}, {"amount", "decimal(12,2)", true}, {"customer_id"}});
    Link(doc, *customer, *sales);
    Link(doc, *date, *sales);
    Link(doc, *date, *sales);
    Link(doc, *product, *sales);
}

// Bridges, one of whose names is taken by a table, and a many-to-many into a fact.
void Bridges(VorlanDoc& doc) {
    auto* customer = Dim(doc, "customer", {{"customer_key"}, {"name"}});
    auto* account = Dim(doc, "account", {{"account_key", "integer"}, {"iban", "char(34)"}});
    // No link uses this table. It is here to occupy the name that a bridge between customer and
    // account would take.
    Dim(doc, "customer_account", {{"code", "varchar(10)"}});
    // GROUP is a reserved word in SQL, so this table's name only works when quoted.
    auto* group = Dim(doc, "group", {{"id"}, {"label"}});
    auto* balance = Fact(doc, "balance", {{"balance_date"}, {"amount"}});
    Link(doc, *customer, *account, RelationshipKind::ManyToMany);
    // The same pair is joined a second time on purpose, so two bridges compete for one name,
    // besides the table that already has it.
    Link(doc, *customer, *account, RelationshipKind::ManyToMany);
    Link(doc, *group, *customer, RelationshipKind::ManyToMany);
    Link(doc, *account, *balance);
    Link(doc, *customer, *balance, RelationshipKind::ManyToMany);
}

// Dimensions that refer to dimensions, drawn before the tables they refer to.
void Snowflake(VorlanDoc& doc) {
    // sales refers to product, product to category and category to department; sales also refers
    // to store, and store to region. Creating the tables in document order would meet product
    // before category, so an order that works has to be derived, such as department, category,
    // product, region, store, sales.
    auto* product = Dim(doc, "product", {{"product_id"}, {"name"}});
    auto* store = Dim(doc, "store", {{"store_id"}, {"city"}});
    auto* category = Dim(doc, "category", {{"category_id"}, {"name"}});
    auto* department = Dim(doc, "department", {{"department_id"}, {"name"}});
    auto* region = Dim(doc, "region", {{"region_id"}, {"name"}});
    auto* sales = Fact(doc, "sales", {{"quantity", "integer"}, {"sale date"}});
    Link(doc, *category, *product);
    Link(doc, *department, *category);
    Link(doc, *region, *store);
    Link(doc, *product, *sales);
    Link(doc, *store, *sales);
}

// Two dimensions that refer to each other, and one that refers to itself.
void Cycle(VorlanDoc& doc) {
    // team refers to employee and employee to team, so neither can be created first with its
    // foreign key in place. hours refers to employee from outside the cycle.
    auto* a = Dim(doc, "employee", {{"employee_id"}, {"name"}});
    auto* b = Dim(doc, "team", {{"team_id"}, {"name"}});
    auto* fact = Fact(doc, "hours", {{"hours", "real"}});
    Link(doc, *a, *b);
    Link(doc, *b, *a);
    Link(doc, *a, *fact);
}

// Names and descriptions that would break pasted SQL, and one column per type of the set.
void Hostile(VorlanDoc& doc) {
    const std::string quotes = "it's \"quoted\" `ticked`";
    // The first column, a"b, is the key, so a name with a quote in it also reaches whatever refers
    // to this table.
    auto* d1 = Dim(doc, quotes,
                   {{"a\"b", "uuid", true, "key's \"text\" \\ `x`"},
                    {"semi;colon", "text", false, "'); DROP TABLE x; --"},
                    {"back\\slash", "varchar(40)", false, "line one\nline two\r\n"},
                    {"line\nbreak", "char(3)"},
                    {"select", "boolean", true},
                    {"order by", "date"},
                    {"Ünïcødé", "timestamp with time zone", false, "日本語の説明"},
                    {"日本語", "time"}});
    // The newline is a real one. An SQL comment opened by -- ends there, so a description pasted
    // in unescaped would have its second line read as SQL.
    d1->description = "the table's \"comment\"; -- \\ `x`\nover 2 lines, 日本語";
    auto* d2 = Dim(doc, "table; DROP TABLE \"x\" --",
                   {{"--key", "bigint", false, "\\'\\\\"}, {"/* c */", "binary"}});
    // The last column has the same name as the key of the first dimension, which this table refers
    // to below, so the two meet in one table.
    auto* every = Fact(doc, "Every Type",
                       {{"t_integer", "integer", true},
                        {"t_bigint", "bigint"},
                        {"t_smallint", "smallint"},
                        {"t_decimal", "decimal(18,4)", true},
                        {"t_numeric", "numeric(10)"},
                        {"t_real", "real"},
                        {"t_double", "double"},
                        {"t_boolean", "boolean"},
                        {"t_char", "char(10)"},
                        {"t_varchar", "varchar(4000)"},
                        {"t_text", "text"},
                        {"t_date", "date"},
                        {"t_time", "time"},
                        {"t_timestamp", "timestamp", true},
                        {"t_timestamptz", "timestamp with time zone"},
                        {"t_uuid", "uuid"},
                        {"t_binary", "binary"},
                        {"a\"b", "", false, "clashes with the key of the first dimension"}});
    every->description = "one row per type";
    Link(doc, *d1, *every);
    Link(doc, *d2, *every);
    // The first dimension refers to the second, which was added after it, so the document order is
    // not a usable creation order here either.
    Link(doc, *d2, *d1);
}

// The check refuses it: an attribute twice.
void Refused(VorlanDoc& doc) {
    // Name and name differ only in case, and that is enough to count as the same attribute twice.
    auto* d = Dim(doc, "customer", {{"id"}, {"Name"}, {"name"}});
    auto* f = Fact(doc, "sales", {{"amount"}});
    Link(doc, *d, *f);
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a diagram cannot be saved and 0 otherwise. The
// first failure ends the run, and files written before it stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // The name is also the file name: with OUTDIR set to out, the first entry becomes
    // out/roles.pmo.
    const struct {
        const char* name;
        void (*build)(VorlanDoc&);
    } cases[] = {{"roles", RolePlaying}, {"bridges", Bridges}, {"snowflake", Snowflake},
                 {"cycle", Cycle},       {"hostile", Hostile}, {"refused", Refused}};
    for (const auto& c : cases) {
        // A new document for each case keeps tables of one diagram out of the next. The refused
        // diagram has to save like the others, as a failed save ends the run.
        VorlanDoc doc;
        c.build(doc);
        const std::string path = dir + "/" + c.name + ".pmo";
        const SaveResult saved = SaveDocumentFile(doc, path);
        if (!saved.ok) {
            std::fprintf(stderr, "%s\n", saved.message.c_str());
            return 1;
        }
    }
    return 0;
}
