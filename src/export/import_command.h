#pragma once

#include <string>
#include <vector>

#include "import/qt/catalog_reader.h"
#include "import/schema.h"

namespace vorlan {

// Reads a script (request.address.kind SqlScript) or a catalog, and keeps the request's schema
// (empty: all) and the named tables (empty: all); a named table or schema that matches nothing
// gets a note in the report. False with a sentence in error, which names what was not found
// when the names match no table at all. Reading a catalog needs a QCoreApplication.
bool ReadImportSchema(const import::CatalogRequest& request, const std::vector<std::string>& tables,
                      import::Schema& schema, import::Report& report, std::string& error);

// `--import SOURCE OUT.pmo`: reads a SQLite file, a PostgreSQL DDL script or a database
// server's catalog, keeps the named schema (empty: all) and tables (empty: all), and writes
// the diagram. The report goes to standard error; with askPassword the password is read from
// standard input (without echo on a terminal). Returns the exit code of export/command_line.h.
int RunImport(int argc, char** argv, const std::string& source, const std::string& output,
              const std::string& schemaName, const std::vector<std::string>& tables,
              bool askPassword);

}  // namespace vorlan
