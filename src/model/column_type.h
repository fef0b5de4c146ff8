#pragma once

// The closed set of column types an attribute may carry, their one written form, the parser
// that turns typed text into a type (or refuses it), and their spelling in each SQL dialect.
// Free text never becomes a type: whatever the SQL shows comes from this set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

enum class TypeKind : uint8_t {
    None,  // no type given: the SQL writer picks a default
    Integer,
    BigInt,
    SmallInt,
    Decimal,  // precision, scale
    Numeric,  // precision, scale
    Real,
    Double,
    Boolean,
    Char,     // length
    Varchar,  // length
    Text,
    Date,
    Time,
    Timestamp,
    TimestampTz,
    Uuid,
    Binary,
};

struct ColumnType {
    TypeKind kind = TypeKind::None;
    int32_t length = 0;  // precision of decimal/numeric, length of char/varchar, else 0
    int32_t scale = 0;   // scale of decimal/numeric, else 0

    bool IsSet() const { return kind != TypeKind::None; }
    bool operator==(const ColumnType&) const = default;
};

// Bounds every engine accepts.
inline constexpr int32_t kMaxDecimalPrecision = 38;
inline constexpr int32_t kMaxCharLength = 255;
inline constexpr int32_t kMaxVarcharLength = 16383;

// The written form: lower case, no spaces inside parentheses ("decimal(18,4)",
// "timestamp with time zone"); empty for None.
std::string TypeName(const ColumnType& type);

struct TypeParse {
    std::optional<ColumnType> type;  // set when the text names a type of the set (or is empty)
    std::string error;               // why not, as a sentence for the user
};

// Case and spacing do not matter; a few common other spellings are taken ("int",
// "double precision", "bool", "timestamptz"). Empty or blank text is no type.
TypeParse ParseColumnType(std::string_view text);

// The entries an editable type list offers, in the set's order.
std::vector<std::string> TypeSuggestions();

enum class SqlDialect : uint8_t { PostgreSql, MariaDb, Sqlite, DuckDb };

inline constexpr SqlDialect kAllDialects[] = {SqlDialect::PostgreSql, SqlDialect::MariaDb,
                                              SqlDialect::Sqlite, SqlDialect::DuckDb};

// "postgresql", "mariadb", "sqlite", "duckdb".
const char* DialectName(SqlDialect dialect);
std::optional<SqlDialect> ParseDialect(std::string_view name);

// The type as the dialect's DDL spells it. A None type has no spelling: callers resolve the
// default first.
std::string TypeSql(const ColumnType& type, SqlDialect dialect);

}  // namespace vorlan
