// The model check: each kind of problem found, on the item it names, and nothing on a sound
// diagram.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sql/model_check.h"
#include "sql_test_support.h"

namespace vorlan {
namespace {

using namespace sqltest;

// A dimension and a fact joined: nothing to report but default types and quoting.
void Sound(VorlanDoc& doc) {
    auto* d = Dim(doc, "customer", {"customer_id", "name"});
    auto* f = Fact(doc, "sales", {"amount"});
    Link(doc, *d, *f);
}

// Returns the first finding with this code whose message contains mention; the empty default
// matches any message. The pointer refers into findings, so it may be followed only while that
// list lives. A temporary list will do when the result is just compared with null.
const Finding* FindCode(const Findings& findings, const std::string& code,
                        const std::string& mention = "") {
    for (const Finding& f : findings) {
        if (f.code == code && f.message.find(mention) != std::string::npos) {
            return &f;
        }
    }
    return nullptr;
}

TEST(ModelCheck, SoundDiagramHasOnlyTheDefaultsNote) {
    VorlanDoc doc;
    Sound(doc);
    const CheckResult r = CheckModel(doc);
    // Warnings do not hold back the plan.
    ASSERT_TRUE(r.plan.has_value());
    // The exact count means that a new kind of finding on a sound model fails here, even if it is
    // a mere warning.
    ASSERT_EQ(r.findings.size(), 2u);
    for (const Finding& f : r.findings) {
        EXPECT_EQ(f.code, "default-type");
        EXPECT_EQ(f.severity, Severity::Warning);
    }
}

TEST(ModelCheck, FindsEachProblemOnItsItem) {
    struct Case {
        const char* code;
        Severity severity;
        // Runs on a document that Sound has already filled, so a case adds just its one problem
        // and can use customer and sales through GetDimensions()[0] and GetFacts()[0].
        std::function<int32_t(VorlanDoc&)> build;  // returns the item the finding names
    };
    const Case cases[] = {
        {"empty-table-name", Severity::Error, [](VorlanDoc& d) { return Fact(d, "", {"x"})->id; }},
        {"duplicate-table", Severity::Error,
         [](VorlanDoc& d) { return Dim(d, "Customer", {"id"})->id; }},
        {"duplicate-attribute", Severity::Error,
         [](VorlanDoc& d) {
             // The names differ in case alone and still count as duplicates, as "Customer" does
             // against the existing "customer" above.
             return Fact(d, "f2", {"Amount", "amount"})->id;
         }},
        {"empty-attribute", Severity::Error, [](VorlanDoc& d) { return Fact(d, "f2", {""})->id; }},
        {"unwritable-name", Severity::Error,
         [](VorlanDoc& d) { return Fact(d, "caf\xe9", {"x"})->id; }},
        {"unwritable-description", Severity::Error,
         [](VorlanDoc& d) {
             auto* f = Fact(d, "f2", {"x"});
             // The length is given because a string built from the bare literal would end at the
             // zero byte and become a plain "a".
             f->attributes[0]->description = std::string("a\0b", 3);
             return f->id;
         }},
        {"unwritable-description", Severity::Error,
         [](VorlanDoc& d) {
             auto* f = Fact(d, "f2", {"x"});
             // A lone byte E9 is not valid UTF-8. The finding names the table, whether the text
             // belongs to the table or to one of its attributes.
             f->description = "caf\xe9";
             return f->id;
         }},
        {"unknown-type", Severity::Error,
         [](VorlanDoc& d) {
             auto* f = Fact(d, "f2", {"x"});
             // A varchar of length 0 stands for a type that cannot be written out.
             f->attributes[0]->type = ColumnType{TypeKind::Varchar, 0};
             return f->id;
         }},
        {"dangling-relationship", Severity::Error,
         [](VorlanDoc& d) {
             // Added directly instead of through Link, so it joins no tables.
             auto* rel = d.Add(std::make_unique<Relationship>());
             return rel->id;
         }},
        {"referenced-without-key", Severity::Error,
         [](VorlanDoc& d) {
             // The last argument leaves the dimension without a primary key, so the link to the
             // fact has nothing to refer to.
             auto* dim = Dim(d, "nokey", {"a"}, false);
             Link(d, *dim, *static_cast<Table*>(d.GetFacts()[0]));
             return dim->id;
         }},
        {"from-fact", Severity::Warning,
         [](VorlanDoc& d) {
             auto* f = Fact(d, "f2", {"x"});
             // The finding is on the relationship here, not on either table.
             return Link(d, *f, *static_cast<Table*>(d.GetDimensions()[0]))->id;
         }},
        {"fact-without-dimensions", Severity::Warning,
         [](VorlanDoc& d) { return Fact(d, "lonely", {"x"})->id; }},
        {"unused-dimension", Severity::Warning,
         [](VorlanDoc& d) { return Dim(d, "unused", {"id"})->id; }},
        {"shared-key-name", Severity::Warning,
         [](VorlanDoc& d) {
             // Its key has the same name as that of customer, and both lead into sales. The
             // finding names the dimension that came second.
             auto* client = Dim(d, "client", {"customer_id"});
             Link(d, *client, *static_cast<Table*>(d.GetFacts()[0]));
             return client->id;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        VorlanDoc doc;
        Sound(doc);
        const int32_t item = c.build(doc);
        const CheckResult r = CheckModel(doc);
        const Finding* f = FindCode(r.findings, c.code);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->severity, c.severity);
        EXPECT_EQ(f->itemId, item);
        // An error withholds the plan and a warning does not. This holds as each case adds a
        // single problem to a sound diagram.
        EXPECT_EQ(r.plan.has_value(), c.severity == Severity::Warning);
    }
}

TEST(ModelCheck, SnowflakedDimensionIsUsedThroughItsChain) {
    VorlanDoc doc;
    Sound(doc);
    auto* region = Dim(doc, "region", {"region_id"});
    // region is linked to a dimension and not to a fact; it counts as used because that dimension
    // leads on to sales.
    Link(doc, *region, *static_cast<Table*>(doc.GetDimensions()[0]));
    EXPECT_EQ(FindCode(CheckModel(doc).findings, "unused-dimension"), nullptr);
}

// What a dialect refuses is an error when exporting to it, a warning naming it otherwise.
TEST(ModelCheck, DialectLimits) {
    struct Case {
        const char* code;
        SqlDialect dialect;
        std::function<void(VorlanDoc&)> change;
    };
    const Case cases[] = {
        {"name-too-long", SqlDialect::PostgreSql,
         [](VorlanDoc& d) { Fact(d, std::string(64, 'x'), {"a"}); }},
        {"name-too-long", SqlDialect::MariaDb,
         [](VorlanDoc& d) {  // 65 characters, 130 bytes
             std::string name;
             for (int i = 0; i < 65; ++i) {
                 // One character in two bytes of UTF-8. MariaDB allows 64 characters, so 65 are
                 // too many, while PostgreSQL counts bytes and allows 63, which 64 plain letters
                 // exceed.
                 name += "\xc3\xa9";
             }
             Fact(d, name, {"a"});
         }},
        {"name-ends-in-space", SqlDialect::MariaDb,
         [](VorlanDoc& d) { Fact(d, "f2", {"amount "}); }},
        {"row-too-large", SqlDialect::MariaDb,
         [](VorlanDoc& d) {
             auto* f = Fact(d, "wide", {"a", "b"});
             for (auto& a : f->attributes) {
                 // At up to 4 bytes a character in utf8mb4, one column takes 36000 bytes and fits
                 // in MariaDB's row limit of 65535, but two take 72000.
                 a->type = ColumnType{TypeKind::Varchar, 9000};
             }
         }},
        {"description-too-long", SqlDialect::MariaDb,
         [](VorlanDoc& d) { Fact(d, "f2", {"a"})->description = std::string(2049, 'd'); }},
        {"unkeyable-type", SqlDialect::MariaDb,
         [](VorlanDoc& d) {
             // MariaDB cannot index a TEXT column without a prefix length, so it cannot serve as a
             // key.
             static_cast<DimensionTable*>(d.GetDimensions()[0])->primaryKey->type =
                 ColumnType{TypeKind::Text};
         }},
        {"reference-cycle", SqlDialect::DuckDb,
         [](VorlanDoc& d) {
             auto* a = Dim(d, "a", {"a_id"});
             auto* b = Dim(d, "b", {"b_id"});
             Link(d, *a, *b);
             Link(d, *b, *a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + DialectName(c.dialect));
        VorlanDoc doc;
        Sound(doc);
        c.change(doc);
        const CheckResult chosen = CheckModel(doc, c.dialect);
        const Finding* error = FindCode(chosen.findings, c.code);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->severity, Severity::Error);
        // Without a dialect the model is checked against all of them, and a limit of one becomes a
        // warning.
        const CheckResult all = CheckModel(doc);
        // The dialect's name is part of the search because several dialects can report the same
        // code for one model.
        const Finding* warning =
            FindCode(all.findings, c.code, std::string(" in ") + DialectName(c.dialect));
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->severity, Severity::Warning);
        // The dialects without the limit take it.
        for (SqlDialect other : kAllDialects) {
            // Long names are left out because they can break more than one limit: the 130-byte
            // name for MariaDB is too long for PostgreSQL as well.
            if (other != c.dialect && std::string(c.code) != "name-too-long") {
                EXPECT_FALSE(HasErrors(CheckModel(doc, other).findings)) << DialectName(other);
            }
        }
    }
}

}  // namespace
}  // namespace vorlan
