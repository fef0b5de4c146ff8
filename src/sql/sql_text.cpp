#include "sql/sql_text.h"

#include <algorithm>
#include <array>

namespace vorlan {

namespace {

std::string Doubled(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (char c : text) {
        out += c;
        if (c == quote) {
            out += quote;
        }
    }
    out += quote;
    return out;
}

// Words reserved in at least one of the dialects, lower case, sorted.
constexpr std::array<std::string_view, 64> kReserved = {
    "add",          "all",     "alter",  "and",          "any",          "as",
    "asc",          "between", "by",     "case",         "check",        "column",
    "constraint",   "create",  "cross",  "current_date", "current_time", "current_timestamp",
    "current_user", "default", "delete", "desc",         "distinct",     "drop",
    "else",         "end",     "exists", "foreign",      "from",         "full",
    "grant",        "group",   "having", "in",           "index",        "inner",
    "insert",       "into",    "is",     "join",         "key",          "left",
    "like",         "limit",   "not",    "null",         "offset",       "on",
    "or",           "order",   "outer",  "primary",      "references",   "right",
    "select",       "set",     "table",  "then",         "to",           "union",
    "unique",       "update",  "user",   "where",
};

}  // namespace

std::string QuoteIdentifier(std::string_view name, SqlDialect dialect) {
    return Doubled(name, dialect == SqlDialect::MariaDb ? '`' : '"');
}

std::string QuoteString(std::string_view text, SqlDialect dialect) {
    switch (dialect) {
        case SqlDialect::PostgreSql:
        case SqlDialect::MariaDb: {
            // Backslashes are escapes in these literals (always in PostgreSQL's E'' form, by
            // default in MariaDB). Quotes are doubled rather than escaped, so that the literal
            // ends in the same place even where a server takes backslashes literally; line
            // ends are escaped, since clients that read scripts line by line may drop a CR.
            std::string out = dialect == SqlDialect::PostgreSql ? "E'" : "'";
            for (char c : text) {
                switch (c) {
                    case '\\':
                        out += "\\\\";
                        break;
                    case '\'':
                        out += "''";
                        break;
                    case '\n':
                        out += "\\n";
                        break;
                    case '\r':
                        out += "\\r";
                        break;
                    default:
                        out += c;
                }
            }
            out += '\'';
            return out;
        }
        case SqlDialect::Sqlite:
        case SqlDialect::DuckDb:
            break;
    }
    return Doubled(text, '\'');
}

std::string FoldName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return out;
}

bool NeedsQuoting(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return true;
    }
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) {
            return true;  // upper case too: unquoted, some engines fold it
        }
    }
    return std::binary_search(kReserved.begin(), kReserved.end(), name);
}

size_t IdentifierLimit(SqlDialect dialect) {
    switch (dialect) {
        case SqlDialect::PostgreSql:
            return 63;
        case SqlDialect::MariaDb:
            return 64;
        case SqlDialect::Sqlite:
        case SqlDialect::DuckDb:
            break;
    }
    return 0;
}

size_t IdentifierLength(std::string_view name, SqlDialect dialect) {
    if (dialect != SqlDialect::MariaDb) {
        return name.size();
    }
    // Characters: every byte that does not continue a UTF-8 sequence starts one.
    return size_t(std::count_if(name.begin(), name.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace vorlan
