#pragma once

// How names and texts are written into SQL for each dialect. Every name goes out quoted and
// escaped, whatever it holds, so that it is always exactly one identifier; texts go out as
// one string literal. Nothing from the diagram is pasted into SQL any other way.

#include <cstddef>
#include <string>
#include <string_view>

#include "model/column_type.h"

namespace vorlan {

std::string QuoteIdentifier(std::string_view name, SqlDialect dialect);
std::string QuoteString(std::string_view text, SqlDialect dialect);

// The name as engines that ignore case compare it (ASCII letters folded): two names with the
// same fold are one name to some dialect, so they count as one everywhere.
std::string FoldName(std::string_view name);

// Whether the name would need quotes: not a plain lower/upper-case word of letters, digits
// and underscores starting with a letter or underscore, or a reserved word.
bool NeedsQuoting(std::string_view name);

// The longest identifier the dialect keeps whole, in bytes (PostgreSQL) or characters
// (MariaDB); 0 for no limit.
size_t IdentifierLimit(SqlDialect dialect);
// The name's length as the dialect counts it for that limit.
size_t IdentifierLength(std::string_view name, SqlDialect dialect);

}  // namespace vorlan
