/*
 * Checks MapImportedType from both sides: spellings that must map, compared through TypeName, and
 * spellings that must be refused with the type left unset.
 */
#include <gtest/gtest.h>

#include "import/type_map.h"

namespace vorlan::import {
namespace {

// Spellings each engine's catalog or a script gives, and the portable type they become.
TEST(TypeMapTest, EngineSpellingsBecomePortableTypes) {
    // The number in brackets can decide the type: tinyint(1) becomes boolean but tinyint(4)
    // smallint. Elsewhere it is dropped, as in int(11), or kept as a length or precision, as in
    // varchar(255).
    const struct {
        const char* raw;
        const char* portable;  // TypeName of the result; "" for no type
    } cases[] = {
        // PostgreSQL's format_type and script spellings
        {"integer", "integer"},
        {"bigint", "bigint"},
        {"smallint", "smallint"},
        {"serial", "integer"},
        {"bigserial", "bigint"},
        {"numeric(18,4)", "numeric(18,4)"},
        {"real", "real"},
        {"double precision", "double"},
        {"boolean", "boolean"},
        {"character(10)", "char(10)"},
        {"character varying(40)", "varchar(40)"},
        {"character varying", "text"},
        {"text", "text"},
        {"date", "date"},
        {"time without time zone", "time"},
        {"time(3) without time zone", "time"},
        {"timestamp without time zone", "timestamp"},
        {"timestamp(6) with time zone", "timestamp with time zone"},
        {"uuid", "uuid"},
        {"bytea", "binary"},
        // MariaDB's COLUMN_TYPE
        {"int(11)", "integer"},
        {"int(10) unsigned", "integer"},
        {"bigint(20)", "bigint"},
        {"tinyint(1)", "boolean"},
        {"tinyint(4)", "smallint"},
        {"decimal(10,2)", "decimal(10,2)"},
        {"double", "double"},
        {"float", "real"},
        {"varchar(255)", "varchar(255)"},
        {"longtext", "text"},
        {"datetime", "timestamp"},
        {"datetime(3)", "timestamp"},
        {"varbinary(16)", "binary"},
        {"longblob", "binary"},
        // SQLite's declared types
        {"INTEGER", "integer"},
        {"VARCHAR(40)", "varchar(40)"},
        {"BLOB", "binary"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a result left over from the previous one cannot pass.
        ColumnType type;
        // A column declared without a type counts as success too: the call returns true and the
        // type stays unset.
        EXPECT_TRUE(MapImportedType(c.raw, type)) << c.raw;
        EXPECT_EQ(TypeName(type), c.portable) << c.raw;
    }
}

TEST(TypeMapTest, TypesOutsideTheSetAreRefused) {
    for (const char* raw : {"geometry", "json", "numeric", "integer[]", "money", "varchar(100000)",
                            "NVARCHAR(10)", "int(", "interval"}) {
        // Starts out as a valid type, so the check below proves that a refusal clears it and does
        // not just leave it alone.
        ColumnType type{TypeKind::Text, 0, 0};
        EXPECT_FALSE(MapImportedType(raw, type)) << raw;
        EXPECT_FALSE(type.IsSet()) << raw;
    }
}

}  // namespace
}  // namespace vorlan::import
