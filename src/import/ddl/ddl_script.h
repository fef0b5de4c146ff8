#pragma once

#include <string>
#include <string_view>

#include "import/schema.h"

namespace vorlan::import {

// Reads the tables of a PostgreSQL DDL script: CREATE TABLE with column and table
// constraints, ALTER TABLE ADD CONSTRAINT / ADD COLUMN / SET NOT NULL, COMMENT ON TABLE and
// COLUMN. Every other statement, and every statement the parser refuses, is skipped and
// listed in the report with its line; nothing in a script is fatal.
Schema ReadDdlScript(std::string_view script, Report& report);

// Reads the file and then the script as above; false with a sentence naming the file when it
// cannot be read or is too large to be a schema script.
bool ReadDdlScriptFile(const std::string& path, Schema& schema, Report& report, std::string& error);

}  // namespace vorlan::import
