#pragma once

#include <atomic>
#include <string>

#include "import/schema.h"
#include "import/source_address.h"

namespace vorlan::import {

struct CatalogRequest {
    SourceAddress address;
    // Typed by the user for this one connection; never stored. Empty: the server's own means
    // (for PostgreSQL the libpq password file or service file).
    std::string password;
    // Only this schema (PostgreSQL) or database (MariaDB); empty: every schema of the
    // database, or MariaDB's connected database. Always passed as a bound value.
    std::string schema;
    int connectTimeoutSeconds = 10;
    int queryTimeoutSeconds = 120;
    // Set from another thread to stop between catalog rows.
    const std::atomic<bool>* cancel = nullptr;
};

// Reads tables, columns, primary and foreign keys and comments from a SQLite file (opened
// read-only), a PostgreSQL or a MariaDB server through the Qt SQL drivers. False with a
// sentence naming the cause (missing driver, refused connection, timeout, not a database,
// cancelled) in error; the password never appears in it. Needs a QCoreApplication.
bool ReadCatalog(const CatalogRequest& request, Schema& schema, std::string& error);

}  // namespace vorlan::import
