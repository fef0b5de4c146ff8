#pragma once

#include <string>

#include "model/column_type.h"

namespace vorlan::import {

// The portable type closest to a type as a catalog or script spells it (PostgreSQL's
// format_type, MariaDB's COLUMN_TYPE, SQLite's declared type). False, with no type, when the
// set has nothing that holds the same values (geometry, json, numeric without precision);
// an empty text is no type and no failure.
bool MapImportedType(const std::string& raw, ColumnType& type);

}  // namespace vorlan::import
