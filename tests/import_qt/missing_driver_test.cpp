// A Qt SQL driver plug-in that is not installed: the catalog reader names the driver and the
// Debian package that brings it, before it tries any connection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "import/qt/catalog_reader.h"

namespace vorlan::import {
namespace {

// Drivers are found in the plug-in folders once per process: the reader runs in a fresh one
// (a death-test child started anew) whose only plug-in folder is empty, as on a system
// without the packages.
TEST(MissingDriverTest, EachDriverIsNamedWithItsPackage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        SourceKind kind;
        const char* message;
    } cases[] = {
        {SourceKind::PostgreSql,
         "the PostgreSQL driver of Qt SQL is not installed (Debian package libqt6sql6-psql)"},
        {SourceKind::MariaDb,
         "the MariaDB driver of Qt SQL is not installed (Debian package libqt6sql6-mysql)"},
        {SourceKind::SqliteFile,
         "the SQLite driver of Qt SQL is not installed (Debian package libqt6sql6-sqlite)"},
    };
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EXIT(
        {
            QCoreApplication::setLibraryPaths({empty.path()});
            int wrong = 0;
            for (const auto& c : cases) {
                CatalogRequest request;
                request.address.kind = c.kind;
                request.address.host = "127.0.0.1";  // never reached
                request.address.database = "warehouse";
                request.address.path = "/nonexistent/warehouse.db";
                Schema schema;
                std::string error;
                const bool read = ReadCatalog(request, schema, error);
                std::fprintf(stderr, "%s\n", error.c_str());
                wrong += read || error != c.message ? 1 : 0;
            }
            std::exit(wrong);
        },
        ::testing::ExitedWithCode(0), "PostgreSQL driver of Qt SQL is not installed");
}

}  // namespace
}  // namespace vorlan::import
