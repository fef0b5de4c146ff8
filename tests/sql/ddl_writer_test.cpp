// The DDL text: quoting that keeps every name one identifier, one column a line, keys of a
// cycle added afterwards, the same bytes every time. Whether engines accept it and build what
// the diagram says is proven by the sql_on_* tests against the engines themselves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "persist/document_file.h"
#include "sql/ddl_writer.h"
#include "sql/model_check.h"
#include "sql/sql_text.h"
#include "sql_test_support.h"

namespace vorlan {
namespace {

using namespace sqltest;

TEST(SqlText, QuotingKeepsEveryNameOneIdentifier) {
    // Each text is quoted both as a name and as a string. In names just the quote character is
    // doubled, while backslashes and line breaks stay as they are. In strings PostgreSQL's E''
    // form and MariaDB also double the backslash, since there it would otherwise escape the
    // closing quote; SQLite and DuckDB double the single quote alone.
    const struct {
        const char* text;
        SqlDialect dialect;
        const char* identifier;
        const char* literal;
    } cases[] = {
        {"a\"b", SqlDialect::PostgreSql, "\"a\"\"b\"", "E'a\"b'"},
        {"it's\\", SqlDialect::PostgreSql, "\"it's\\\"", "E'it''s\\\\'"},
        {"x`y'", SqlDialect::MariaDb, "`x``y'`", "'x`y'''"},
        {"a\\'; --", SqlDialect::MariaDb, "`a\\'; --`", "'a\\\\''; --'"},
        {"l1\r\nl2", SqlDialect::MariaDb, "`l1\r\nl2`", "'l1\\r\\nl2'"},
        {"\"q\"'\\", SqlDialect::Sqlite, "\"\"\"q\"\"'\\\"", "'\"q\"''\\'"},
        {"it's\n", SqlDialect::DuckDb, "\"it's\n\"", "'it''s\n'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteIdentifier(c.text, c.dialect), c.identifier) << c.text;
        EXPECT_EQ(QuoteString(c.text, c.dialect), c.literal) << c.text;
    }
}

// Checks the model and writes it for the same dialect. Errors fail the calling test, while
// warnings such as default types pass. Without a plan the result is an empty string, so later
// searches in it simply find nothing.
std::string Ddl(VorlanDoc& doc, SqlDialect d) {
    const CheckResult r = CheckModel(doc, d);
    EXPECT_FALSE(HasErrors(r.findings));
    return r.plan ? WriteDdl(*r.plan, d) : std::string();
}

TEST(DdlWriter, OneColumnALineAndTheSameBytesEveryTime) {
    VorlanDoc doc;
    auto* d = Dim(doc, "customer", {"customer_id", "name"});
    d->attributes[1]->description = "two\nlines";
    auto* f = Fact(doc, "sales", {"amount"});
    Link(doc, *d, *f);
    for (SqlDialect dialect : kAllDialects) {
        SCOPED_TRACE(DialectName(dialect));
        const std::string ddl = Ddl(doc, dialect);
        // Check and writing both run a second time on the same document, so neither may leave
        // anything behind that changes the output.
        EXPECT_EQ(Ddl(doc, dialect), ddl);
        std::istringstream lines(ddl);
        std::string line;
        int columns = 0;
        while (std::getline(lines, line)) {
            // Searching backwards from position 0 can match only at the start of the line, which
            // makes this a test for the four-space indent.
            columns += line.rfind("    ", 0) == 0 ? 1 : 0;
        }
        // customer: 2 columns and its key; sales: 2 columns and one foreign key.
        EXPECT_EQ(columns, 6);
    }
}

TEST(DdlWriter, TableDescriptionsAsEachDialectKeepsThem) {
    VorlanDoc doc;
    // Only customer gets a description, with a quote in it, so the expected text also shows the
    // doubling.
    auto* d = Dim(doc, "customer", {"customer_id"});
    d->description = "who's buying";
    auto* f = Fact(doc, "sales", {"amount"});
    Link(doc, *d, *f);
    const struct {
        SqlDialect dialect;
        const char* comment;  // none where the engine keeps no comments
    } cases[] = {
        {SqlDialect::PostgreSql, "COMMENT ON TABLE \"customer\" IS E'who''s buying';\n"},
        {SqlDialect::DuckDb, "COMMENT ON TABLE \"customer\" IS 'who''s buying';\n"},
        {SqlDialect::MariaDb,
         "\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='who''s buying';\n"},
        {SqlDialect::Sqlite, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DialectName(c.dialect));
        const std::string ddl = Ddl(doc, c.dialect);
        if (c.comment == nullptr) {
            // Searches for a word of the description rather than for COMMENT, so the text may not
            // turn up in any other form either.
            EXPECT_EQ(ddl.find("buying"), std::string::npos) << ddl;
            continue;
        }
        // The MariaDB text begins at the closing bracket because there the comment is part of
        // CREATE TABLE; for PostgreSQL and DuckDB it is a statement of its own.
        const size_t at = ddl.find(c.comment);
        ASSERT_NE(at, std::string::npos) << ddl;
        // Only the table that has one, right after its own CREATE TABLE.
        EXPECT_EQ(ddl.find("buying", at + std::string(c.comment).size()), std::string::npos);
        const size_t create = ddl.find("CREATE TABLE " + QuoteIdentifier("customer", c.dialect));
        ASSERT_NE(create, std::string::npos);
        EXPECT_LT(create, at);
        // The next CREATE TABLE is that of sales, which refers to customer and so comes after it.
        EXPECT_LT(at, ddl.find("CREATE TABLE", create + 1));
    }
}

// Loading reverses the relationship lists; the columns and bridges must not follow.
TEST(DdlWriter, SavingAndLoadingKeepTheBytes) {
    VorlanDoc doc;
    auto* a = Dim(doc, "a", {"id"});
    auto* b = Dim(doc, "b", {"id"});
    auto* c = Dim(doc, "c", {"id"});
    auto* f = Fact(doc, "f", {"x"});
    // Three links into the fact give its inherited columns an order that a reversed list would
    // change.
    Link(doc, *a, *f);
    Link(doc, *b, *f);
    Link(doc, *c, *f);
    // Two ManyToMany links between the same pair need two bridges, and these must keep their order
    // and names as well.
    Link(doc, *a, *b, RelationshipKind::ManyToMany);
    Link(doc, *a, *b, RelationshipKind::ManyToMany);
    const std::string ddl = Ddl(doc, SqlDialect::PostgreSql);
    // One round trip reverses the lists and a second one turns them back, so both orders are
    // compared with the original text. Two round trips alone could hide a dependence on the order.
    VorlanDoc once;
    VorlanDoc twice;
    ASSERT_EQ(LoadDocumentFromBytes(SaveDocumentToBytes(doc), once).status, LoadStatus::Ok);
    ASSERT_EQ(LoadDocumentFromBytes(SaveDocumentToBytes(once), twice).status, LoadStatus::Ok);
    EXPECT_EQ(Ddl(once, SqlDialect::PostgreSql), ddl);
    EXPECT_EQ(Ddl(twice, SqlDialect::PostgreSql), ddl);
    EXPECT_LT(ddl.find("\"a_id\" INTEGER"), ddl.find("\"b_id\" INTEGER"));
}

TEST(DdlWriter, KeysOfACycleAreAddedAfterwardsExceptInSqlite) {
    VorlanDoc doc;
    auto* a = Dim(doc, "a", {"a_id"});
    auto* b = Dim(doc, "b", {"b_id"});
    auto* f = Fact(doc, "f", {"x"});
    // The two links make a cycle: b gets a_id and a gets b_id, so whichever table is created first
    // refers to one that does not exist yet.
    Link(doc, *a, *b);
    Link(doc, *b, *a);
    Link(doc, *a, *f);
    const std::string pg = Ddl(doc, SqlDialect::PostgreSql);
    const size_t alter = pg.find("ALTER TABLE \"a\" ADD FOREIGN KEY (\"b_id\") REFERENCES \"b\"");
    ASSERT_NE(alter, std::string::npos) << pg;
    // The key can be added once b exists, so the ALTER has to follow its CREATE TABLE.
    EXPECT_GT(alter, pg.find("CREATE TABLE \"b\""));
    // SQLite cannot add a foreign key with ALTER TABLE, but it accepts a reference to a table
    // created later, so the key stays inside CREATE TABLE.
    const std::string lite = Ddl(doc, SqlDialect::Sqlite);
    EXPECT_EQ(lite.find("ALTER"), std::string::npos);
    EXPECT_NE(lite.find("FOREIGN KEY (\"b_id\") REFERENCES \"b\""), std::string::npos);
}

}  // namespace
}  // namespace vorlan
