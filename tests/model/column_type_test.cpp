// The closed type set: what the parser takes, what it refuses, and how dialects spell it.
#include <gtest/gtest.h>

#include <string>

#include "model/column_type.h"

namespace vorlan {
namespace {

// Each row goes through the parser twice: the typed text must give the written form, and that form
// must give an equal type. "numeric(5)", for instance, gains scale 0, is written "numeric(5,0)",
// and must read back with the same scale.
TEST(ColumnType, ParsesEveryFormIntoItsWrittenForm) {
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"integer", "integer"},
        {"  INT ", "integer"},
        {"BigInt", "bigint"},
        {"decimal(18,4)", "decimal(18,4)"},
        {"Decimal ( 10 , 2 )", "decimal(10,2)"},
        {"numeric(5)", "numeric(5,0)"},
        {"numeric(38,38)", "numeric(38,38)"},
        {"double precision", "double"},
        {"bool", "boolean"},
        {"char(1)", "char(1)"},
        {"character varying(40)", "varchar(40)"},
        {"VARCHAR(16383)", "varchar(16383)"},
        {"timestamp   with\ttime zone", "timestamp with time zone"},
        {"timestamptz", "timestamp with time zone"},
        {"timestamp", "timestamp"},
        {"uuid", "uuid"},
        {"binary", "binary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypeParse parsed = ParseColumnType(c.typed);
        // A fatal check, because the next line dereferences the optional; a failure ends the whole
        // test, so later rows don't run.
        ASSERT_TRUE(parsed.type.has_value()) << parsed.error;
        EXPECT_EQ(TypeName(*parsed.type), c.written);
        // The written form reads back as the same type.
        const TypeParse again = ParseColumnType(c.written);
        ASSERT_TRUE(again.type.has_value());
        EXPECT_EQ(*again.type, *parsed.type);
    }
}

// Blank input counts as a successful parse: the optional holds a type whose IsSet() is false.
// Refused text leaves the optional empty instead, so callers have to tell the two apart.
TEST(ColumnType, BlankTextIsNoType) {
    for (const char* text : {"", "   ", "\t\n"}) {
        const TypeParse parsed = ParseColumnType(text);
        ASSERT_TRUE(parsed.type.has_value());
        EXPECT_FALSE(parsed.type->IsSet());
    }
}

TEST(ColumnType, RefusesWhatIsNotInTheSetWithAReason) {
    const struct {
        const char* typed;
        const char* reason;  // a part of the message
    } cases[] = {
        {"money", "is not a column type"},
        {"varchar(10); DROP TABLE x", "is not a column type"},
        {"int; --", "is not a column type"},
        {"varchar", "needs a length"},
        {"varchar(0)", "from 1 to 16383"},
        {"varchar(16384)", "from 1 to 16383"},
        {"char(256)", "from 1 to 255"},
        {"varchar(-1)", "from 1 to"},
        {"varchar(99999999999999)", "from 1 to"},
        {"varchar(10,2)", "from 1 to"},
        {"decimal", "needs a precision"},
        {"decimal(39,2)", "precision from 1 to 38"},
        {"decimal(10,11)", "scale from 0 to its precision"},
        {"decimal(10,)", "scale"},
        {"integer(4)", "takes no parameters"},
        {"varchar(10", "parameters must be numbers"},
        {"varchar(1e3)", "from 1 to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypeParse parsed = ParseColumnType(c.typed);
        EXPECT_FALSE(parsed.type.has_value());
        // find() gives npos when the fragment is absent, so the wording around it may change
        // freely.
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
}

TEST(ColumnType, EverySuggestionParses) {
    const auto suggestions = TypeSuggestions();
    EXPECT_EQ(suggestions.size(), 17u);  // one per kind of the set
    for (const std::string& s : suggestions) {
        const TypeParse parsed = ParseColumnType(s);
        // IsSet() matters here because a blank suggestion would parse without error and pass the
        // first half alone.
        ASSERT_TRUE(parsed.type && parsed.type->IsSet()) << s;
        // Suggestions must already be in written form: "int" would parse but fail here, since it
        // comes back as "integer".
        EXPECT_EQ(TypeName(*parsed.type), s);
        for (SqlDialect d : kAllDialects) {
            // Requires only that each dialect has some spelling for the type; the spelling itself
            // is not compared.
            EXPECT_FALSE(TypeSql(*parsed.type, d).empty()) << s << " " << DialectName(d);
        }
    }
}

TEST(ColumnType, DialectNames) {
    for (SqlDialect d : kAllDialects) {
        EXPECT_EQ(ParseDialect(DialectName(d)), d);
    }
    // An unknown name gives an empty optional, not a default dialect.
    EXPECT_FALSE(ParseDialect("mysql").has_value());
    // Column types accept mixed case, as "BigInt" shows, but this spelling names no dialect.
    EXPECT_FALSE(ParseDialect("PostgreSQL").has_value());
}

}  // namespace
}  // namespace vorlan
