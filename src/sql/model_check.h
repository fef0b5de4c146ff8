#pragma once

// The model check: what keeps a diagram from becoming a database (errors) and what the SQL
// will do that the user may not expect (warnings).

#include <optional>

#include "model/column_type.h"
#include "sql/findings.h"
#include "sql/schema_plan.h"

namespace vorlan {

class VorlanDoc;

struct CheckResult {
    Findings findings;  // in diagram order: the structure first, then the planned tables
    // The schema, when the structure allowed planning it.
    std::optional<SchemaPlan> plan;
};

// With a dialect, what that dialect would refuse or change is an error; without one, the
// limits of every dialect are checked and reported as warnings naming the dialect.
CheckResult CheckModel(const VorlanDoc& doc, std::optional<SqlDialect> dialect = std::nullopt);

}  // namespace vorlan
