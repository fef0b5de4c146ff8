/*
 * Converts column types between typed text, one canonical written form and the SQL of four
 * dialects, all driven by a single constant table. Parsing normalizes the text, looks up the part
 * before any parenthesis and then checks the parameters that the table row calls for; writing and
 * SQL output find the row by kind and append or insert the same parameters. The suggestions come
 * from the same rows, and the refusal message for an unknown name lists them. There is no mutable
 * state, so calls may come in any order.
 */
#include "model/column_type.h"

#include <array>
#include <charconv>

#include "model/texts.h"

namespace vorlan {

namespace {

// Decides which numbers of a ColumnType count: Length uses length alone, PrecisionScale uses
// length as the precision together with scale, and None ignores both.
enum class Params : uint8_t { None, Length, PrecisionScale };

struct TypeInfo {
    TypeKind kind;
    const char* name;
    // Governs the written form and what the parser demands. A dialect spelling without "%" drops
    // the parameters, even when this is not None.
    Params params;
    // Spellings per dialect, in the order of SqlDialect; "%" stands for the parameters.
    std::array<const char*, 4> sql;
};

// The one description of the set: names, parameters and dialect spellings.
constexpr TypeInfo kTypes[] = {
    {TypeKind::Integer, "integer", Params::None, {"INTEGER", "INT", "INTEGER", "INTEGER"}},
    {TypeKind::BigInt, "bigint", Params::None, {"BIGINT", "BIGINT", "BIGINT", "BIGINT"}},
    {TypeKind::SmallInt,
     "smallint",
     Params::None,
     {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT"}},
    {TypeKind::Decimal,
     "decimal",
     Params::PrecisionScale,
     {"NUMERIC%", "DECIMAL%", "DECIMAL%", "DECIMAL%"}},
    {TypeKind::Numeric,
     "numeric",
     Params::PrecisionScale,
     {"NUMERIC%", "DECIMAL%", "NUMERIC%", "DECIMAL%"}},
    {TypeKind::Real, "real", Params::None, {"REAL", "FLOAT", "REAL", "REAL"}},
    {TypeKind::Double, "double", Params::None, {"DOUBLE PRECISION", "DOUBLE", "DOUBLE", "DOUBLE"}},
    {TypeKind::Boolean, "boolean", Params::None, {"BOOLEAN", "BOOLEAN", "BOOLEAN", "BOOLEAN"}},
    {TypeKind::Char, "char", Params::Length, {"CHAR%", "CHAR%", "CHAR%", "VARCHAR"}},
    {TypeKind::Varchar, "varchar", Params::Length, {"VARCHAR%", "VARCHAR%", "VARCHAR%", "VARCHAR"}},
    {TypeKind::Text, "text", Params::None, {"TEXT", "LONGTEXT", "TEXT", "VARCHAR"}},
    {TypeKind::Date, "date", Params::None, {"DATE", "DATE", "DATE", "DATE"}},
    {TypeKind::Time, "time", Params::None, {"TIME", "TIME", "TIME", "TIME"}},
    {TypeKind::Timestamp,
     "timestamp",
     Params::None,
     {"TIMESTAMP", "DATETIME", "TIMESTAMP", "TIMESTAMP"}},
    {TypeKind::TimestampTz,
     "timestamp with time zone",
     Params::None,
     {"TIMESTAMP WITH TIME ZONE", "TIMESTAMP", "TIMESTAMPTZ", "TIMESTAMP WITH TIME ZONE"}},
    {TypeKind::Uuid, "uuid", Params::None, {"UUID", "UUID", "UUID", "UUID"}},
    {TypeKind::Binary, "binary", Params::None, {"BYTEA", "LONGBLOB", "BLOB", "BLOB"}},
};

// Other spellings people type, and what they mean.
struct Alias {
    const char* name;
    TypeKind kind;
};
constexpr Alias kAliases[] = {
    {"int", TypeKind::Integer},
    {"int4", TypeKind::Integer},
    {"int8", TypeKind::BigInt},
    {"int2", TypeKind::SmallInt},
    {"float4", TypeKind::Real},
    {"float8", TypeKind::Double},
    {"double precision", TypeKind::Double},
    {"bool", TypeKind::Boolean},
    {"character", TypeKind::Char},
    {"character varying", TypeKind::Varchar},
    {"timestamptz", TypeKind::TimestampTz},
    {"timestamp without time zone", TypeKind::Timestamp},
    {"time without time zone", TypeKind::Time},
};

// Null for TypeKind::None, which has no row; callers rely on that to give an unset type an empty
// text.
const TypeInfo* InfoOf(TypeKind kind) {
    for (const TypeInfo& info : kTypes) {
        if (info.kind == kind) {
            return &info;
        }
    }
    return nullptr;
}

// The match is exact, so the name must already be normalized. Table names are tried before
// aliases, and an alias leads to the row of its kind, so "int4" yields the row named "integer".
const TypeInfo* InfoNamed(std::string_view name) {
    for (const TypeInfo& info : kTypes) {
        if (name == info.name) {
            return &info;
        }
    }
    for (const Alias& alias : kAliases) {
        if (name == alias.name) {
            return InfoOf(alias.kind);
        }
    }
    return nullptr;
}

// Precision and scale are written together even when the scale is 0, so a type typed as
// "decimal(10)" is written "decimal(10,0)".
std::string Parameters(const ColumnType& type, Params params) {
    switch (params) {
        case Params::Length:
            return "(" + std::to_string(type.length) + ")";
        case Params::PrecisionScale:
            return "(" + std::to_string(type.length) + "," + std::to_string(type.scale) + ")";
        case Params::None:
            break;
    }
    return {};
}

// Lower case, single spaces between words, none next to parentheses and commas.
std::string Normalize(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A blank is only remembered here and written when a later character needs it. Leading
            // blanks are dropped because out is still empty, and trailing ones because nothing
            // follows: " Decimal ( 18 , 4 ) " becomes "decimal(18,4)".
            space = !out.empty();
            continue;
        }
        const bool punct = c == '(' || c == ')' || c == ',';
        // A pending space implies that out is not empty, which is what makes back() valid here.
        if (space && !punct && out.back() != '(' && out.back() != ',') {
            out += ' ';
        }
        space = false;
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

bool ParseNumber(std::string_view text, int32_t& value) {
    // Nine characters reach at most 999999999, which fits in 32 bits, so a longer number is
    // refused before conversion.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "10x" fails. A minus sign is accepted, which leaves it
    // to the callers to check the range.
    return ec == std::errc() && end == text.data() + text.size();
}

std::string KnownList() {
    std::string out;
    for (const std::string& s : TypeSuggestions()) {
        out += out.empty() ? "" : ", ";
        out += s;
    }
    return out;
}

TypeParse Refuse(std::string error) {
    return TypeParse{std::nullopt, std::move(error)};
}

}  // namespace

// For a type that ParseColumnType returned, parsing this text again gives an equal type.
std::string TypeName(const ColumnType& type) {
    const TypeInfo* info = InfoOf(type.kind);
    return info != nullptr ? info->name + Parameters(type, info->params) : std::string();
}

TypeParse ParseColumnType(std::string_view text) {
    const std::string norm = Normalize(text);
    if (norm.empty()) {
        return TypeParse{ColumnType{}, {}};
    }
    // Without a parenthesis this is npos, and the substr below then takes the whole text as the
    // name.
    const size_t open = norm.find('(');
    const std::string base = norm.substr(0, open);
    const TypeInfo* info = InfoNamed(base);
    // The message quotes the text as typed, not its normalized form, and cuts it at 80 bytes to
    // stay short.
    const std::string shown(text.substr(0, 80));
    if (info == nullptr) {
        //: The part before the semicolon is shown beside the type box, the whole text as its tip.
        return Refuse(
            FillIn(Tr("vorlan::ColumnType", "\"%1\" is not a column type; use one of: %2."),
                   {shown, KnownList()}));
    }
    ColumnType type{info->kind, 0, 0};
    if (open == std::string::npos) {
        if (info->params == Params::None) {
            return TypeParse{type, {}};
        }
        if (info->params == Params::Length) {
            return Refuse(FillIn(Tr("vorlan::ColumnType", "%1 needs a length, as in %1(%2)."),
                                 {info->name, info->kind == TypeKind::Char ? "10" : "255"}));
        }
        return Refuse(FillIn(Tr("vorlan::ColumnType", "%1 needs a precision, as in %1(18,4)."),
                             {info->name}));
    }
    // Checking the last character also refuses text after the parameters, as in "varchar(20) x". A
    // type without parameters gets its own message, so "integer(11)" is told that it takes none.
    if (norm.back() != ')' || info->params == Params::None) {
        return Refuse(
            info->params == Params::None
                ? FillIn(Tr("vorlan::ColumnType", "%1 takes no parameters."), {info->name})
                : FillIn(Tr("vorlan::ColumnType",
                            "\"%1\" is not a column type: the parameters must be "
                            "numbers in parentheses, as in %2%3."),
                         {shown, info->name, info->params == Params::Length ? "(255)" : "(18,4)"}));
    }
    // The last character is known to be the closing parenthesis, so the length cannot go below
    // zero. For "varchar(20)" open is 7 and the size 11, which leaves the 2 characters "20";
    // "varchar()" leaves an empty text that ParseNumber refuses.
    const std::string_view inner = std::string_view(norm).substr(open + 1, norm.size() - open - 2);
    if (info->params == Params::Length) {
        const int32_t limit = info->kind == TypeKind::Char ? kMaxCharLength : kMaxVarcharLength;
        if (!ParseNumber(inner, type.length) || type.length < 1 || type.length > limit) {
            return Refuse(FillIn(Tr("vorlan::ColumnType", "%1 needs a length from 1 to %2."),
                                 {info->name, std::to_string(limit)}));
        }
        return TypeParse{type, {}};
    }
    // With no comma the whole inner text is the precision and the scale keeps its initial 0.
    const size_t comma = inner.find(',');
    const bool precisionOk = ParseNumber(inner.substr(0, comma), type.length) && type.length >= 1 &&
                             type.length <= kMaxDecimalPrecision;
    if (!precisionOk) {
        return Refuse(FillIn(Tr("vorlan::ColumnType", "%1 needs a precision from 1 to %2."),
                             {info->name, std::to_string(kMaxDecimalPrecision)}));
    }
    // Only the first comma splits, so in "decimal(18,4,2)" the scale text is "4,2" and is refused.
    // The precision is checked first because it is the upper limit here: "decimal(4,5)" fails.
    if (comma != std::string_view::npos && (!ParseNumber(inner.substr(comma + 1), type.scale) ||
                                            type.scale < 0 || type.scale > type.length)) {
        return Refuse(
            FillIn(Tr("vorlan::ColumnType", "%1 needs a scale from 0 to its precision (%2)."),
                   {info->name, std::to_string(type.length)}));
    }
    return TypeParse{type, {}};
}

std::vector<std::string> TypeSuggestions() {
    std::vector<std::string> out;
    for (const TypeInfo& info : kTypes) {
        switch (info.params) {
            case Params::None:
                out.emplace_back(info.name);
                break;
            case Params::Length:
                // The example parameters must lie within the parser's limits, or a suggestion
                // picked from the list would be refused.
                out.push_back(std::string(info.name) +
                              (info.kind == TypeKind::Char ? "(10)" : "(255)"));
                break;
            case Params::PrecisionScale:
                out.push_back(std::string(info.name) + "(18,4)");
                break;
        }
    }
    return out;
}

const char* DialectName(SqlDialect dialect) {
    switch (dialect) {
        case SqlDialect::PostgreSql:
            return "postgresql";
        case SqlDialect::MariaDb:
            return "mariadb";
        case SqlDialect::Sqlite:
            return "sqlite";
        case SqlDialect::DuckDb:
            return "duckdb";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // about a dialect left out.
    return "";
}

// Compares with DialectName, so the names are spelled in one place. The match is case-sensitive:
// "SQLite" gives nothing.
std::optional<SqlDialect> ParseDialect(std::string_view name) {
    for (SqlDialect d : kAllDialects) {
        if (name == DialectName(d)) {
            return d;
        }
    }
    return std::nullopt;
}

std::string TypeSql(const ColumnType& type, SqlDialect dialect) {
    const TypeInfo* info = InfoOf(type.kind);
    if (info == nullptr) {
        return {};
    }
    // The enum value is used as the index without a check, so SqlDialect and the sql columns must
    // keep the same order.
    std::string out = info->sql[size_t(dialect)];
    const size_t mark = out.find('%');
    if (mark != std::string::npos) {
        // A varchar of length 20 turns "VARCHAR%" into "VARCHAR(20)"; DuckDB's plain "VARCHAR" has
        // no mark and loses the length.
        out.replace(mark, 1, Parameters(type, info->params));
    }
    return out;
}

}  // namespace vorlan
