#pragma once

#include <string>

#include "model/column_type.h"
#include "sql/schema_plan.h"

namespace vorlan {

// The DDL that creates the planned schema in the dialect: one statement a table in the plan's
// order, one column a line, the keys inline; keys of a cycle added afterwards where the
// dialect can (SQLite takes them inline, as it does not look at the target when creating).
// Same plan, same bytes.
std::string WriteDdl(const SchemaPlan& plan, SqlDialect dialect);

}  // namespace vorlan
