/*
 * Checks the catalog reader on SQLite files, which needs no server. Each test gets a fresh
 * warehouse.db in a temporary folder, made by the fixture through a Qt SQL connection that is gone
 * before the reader opens the file. Some tests call ReadCatalog directly and look at the schema,
 * the diagram and the error texts. The others run the built program and judge it by its exit code,
 * its standard error and the file it writes; they are skipped when the program is not there.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "catalog_test_support.h"
#include "import/to_diagram.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan::import {
namespace {

using test::Find;

// Hashes the whole content, so two equal digests mean that the file's bytes did not change in
// between.
QByteArray Digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The tables cover the odd cases: a key whose column order differs from the table's, a reference
// without columns, a key of two columns, quoted names, an unknown type and a view.
class SqliteCatalogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("warehouse.db");
        {
            // The inner block ends the life of db and query before removeDatabase is called; Qt
            // warns about a connection still in use when handles to it remain. The name "make"
            // keeps it apart from the default connection.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
            db.setDatabaseName(path_);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const char* statement : {
                     "CREATE TABLE date_dim (date_key INTEGER PRIMARY KEY, day DATE NOT NULL)",
                     "CREATE TABLE product (id INTEGER NOT NULL, name VARCHAR(40), "
                     "PRIMARY KEY (id))",
                     "CREATE TABLE pair (x INT, y INT, PRIMARY KEY (y, x))",
                     "CREATE TABLE sales (date_key INTEGER REFERENCES date_dim, "
                     "product_id INTEGER REFERENCES product (id), px INT, py INT, qty REAL, "
                     "FOREIGN KEY (px, py) REFERENCES pair (x, y))",
                     "CREATE TABLE \"odd \"\"name\"\"\" (\"a;b\" BLOB, shape GEOMETRY)",
                     "CREATE VIEW v AS SELECT * FROM sales",
                 }) {
                ASSERT_TRUE(query.exec(statement))
                    << statement << ": " << query.lastError().text().toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("make");
    }

    QTemporaryDir dir_;
    QString path_;
};

// The digest is taken before the first read and compared right after it, while nothing else
// touches the file.
TEST_F(SqliteCatalogTest, ReadsTablesKeysAndTypesWithoutChangingTheFile) {
    const QByteArray before = Digest(path_);
    CatalogRequest request;
    request.address.kind = SourceKind::SqliteFile;
    request.address.path = path_.toStdString();
    Schema schema;
    std::string error;
    ASSERT_TRUE(ReadCatalog(request, schema, error)) << error;
    EXPECT_EQ(Digest(path_), before);

    // The five are date_dim, product, pair, sales and odd "name".
    ASSERT_EQ(schema.tables.size(), 5u);  // the view is no table
    const TableDef* pair = Find(schema, "pair");
    EXPECT_EQ(pair->primaryKey,
              (std::vector<std::string>{"y", "x"}));  // key order, not column order
    const TableDef* product = Find(schema, "product");
    EXPECT_EQ(product->columns[1].type, "VARCHAR(40)");
    EXPECT_TRUE(product->columns[0].notNull);
    const TableDef* sales = Find(schema, "sales");
    ASSERT_EQ(sales->foreignKeys.size(), 3u);
    // SQLite lists keys newest first; the reader keeps them by their id.
    bool sawComposite = false;
    // Tells the keys apart by the table they point at, so the loop does not depend on their order.
    // The flag makes sure that the check of the two-column key really ran.
    for (const ForeignKey& fk : sales->foreignKeys) {
        if (fk.refTable == "pair") {
            sawComposite = true;
            EXPECT_EQ(fk.columns, (std::vector<std::string>{"px", "py"}));
            EXPECT_EQ(fk.refColumns, (std::vector<std::string>{"x", "y"}));
        } else if (fk.refTable == "date_dim") {
            EXPECT_TRUE(fk.refColumns.empty());  // REFERENCES without columns: the primary key
        } else {
            EXPECT_EQ(fk.refColumns, std::vector<std::string>{"id"});
        }
    }
    EXPECT_TRUE(sawComposite);
    const TableDef* odd = Find(schema, "odd \"name\"");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->columns[0].name, "a;b");

    CountersKept counters;
    VorlanDoc doc;
    Report report;
    const BuildSummary summary = ImportIntoDocument(schema, doc, report);
    EXPECT_EQ(summary.facts, 1u);
    // Of the three keys of sales, those to date_dim and product become relationships. The one to
    // pair has two columns and only leaves a note.
    EXPECT_EQ(summary.relationships, 2u);
    const std::string notes = test::Notes(report);
    EXPECT_NE(notes.find("sales (px, py) is a composite foreign key"), std::string::npos) << notes;
    EXPECT_NE(notes.find("type \"GEOMETRY\" is not in the portable type set"), std::string::npos)
        << notes;
}

// Each path fails for its own reason: nothing there, a file with other content, and a folder in
// place of a file.
TEST_F(SqliteCatalogTest, FilesThatAreNoDatabaseAreToldApart) {
    QFile text(dir_.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("CREATE TABLE looks_like_sql (x int);\n");
    text.close();
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {dir_.filePath("missing.db"), "no such file"},
        {dir_.filePath("notes.txt"), "not a SQLite database"},
        {dir_.path(), "cannot be read"},
    };
    for (const auto& c : cases) {
        CatalogRequest request;
        request.address.path = c.path.toStdString();
        Schema schema;
        std::string error;
        EXPECT_FALSE(ReadCatalog(request, schema, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // SQLite by default creates a missing file when it opens one, which would turn a mistyped
        // path into an empty database.
        EXPECT_FALSE(QFile::exists(dir_.filePath("missing.db")));  // never created
    }
}

// The whole way from the command line: a diagram file the editor opens.
TEST_F(SqliteCatalogTest, CommandLineWritesADiagram) {
    // pair is left out of the named tables on purpose of the check below: the key to it is
    // reported, yet the run still ends with 0. The diagram then holds sales as the fact, with
    // product and date_dim as its two dimensions.
    const QString program = QString(VORLAN_BINARY_DIR) + "/vorlan";
    if (!QFile::exists(program)) {
        GTEST_SKIP() << "the editor is not built";
    }
    const QString out = dir_.filePath("out.pmo");
    QProcess process;
    process.start(program, {"--import", path_, out, "--table", "sales", "--table", "product",
                            "--table", "date_dim"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("references pair, which is not imported")) << errors.toStdString();
    CountersKept counters;
    VorlanDoc doc;
    ASSERT_EQ(LoadDocumentFile(out.toStdString(), doc).status, LoadStatus::Ok);
    EXPECT_EQ(doc.GetFacts().size(), 1u);
    EXPECT_EQ(doc.GetDimensions().size(), 2u);
    EXPECT_EQ(doc.GetRelationships().size(), 2u);

    // A QProcess can be started again once it has finished. The file from the first run still
    // exists, so only the exit code and the message are checked here.
    process.start(program, {"--import", dir_.filePath("missing.db"), out});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("no such file"));
}

// A named table that is not there is told, not silently dropped; when no name matches at all
// the failure names them.
TEST_F(SqliteCatalogTest, CommandLineNamesTablesThatWereNotFound) {
    const QString program = QString(VORLAN_BINARY_DIR) + "/vorlan";
    if (!QFile::exists(program)) {
        GTEST_SKIP() << "the editor is not built";
    }
    const QString out = dir_.filePath("out.pmo");
    // One match is enough for success, with the missing name still told. "Product" does not match
    // product, because names are compared with their case, so the second run finds nothing and
    // must name both.
    const struct {
        QStringList tables;
        int exitCode;
        QStringList told;
    } cases[] = {
        {{"product", "nosuch"}, 0, {"no table \"nosuch\" was found"}},
        {{"nosuch", "Product"},
         1,
         {"nothing to import from " + path_, "no table \"nosuch\" was found",
          "no table \"Product\" was found"}},
    };
    for (const auto& c : cases) {
        // Without this, the file written by the first run would still be there when the second is
        // checked for having written none.
        QFile::remove(out);
        QStringList arguments = {"--import", path_, out};
        for (const QString& table : c.tables) {
            // Each name is passed with a --table of its own.
            arguments << "--table" << table;
        }
        QProcess process;
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        const std::string errors = QString::fromUtf8(process.readAllStandardError()).toStdString();
        EXPECT_EQ(process.exitCode(), c.exitCode) << errors;
        EXPECT_EQ(QFile::exists(out), c.exitCode == 0);
        for (const QString& told : c.told) {
            EXPECT_NE(errors.find(told.toStdString()), std::string::npos) << errors;
        }
    }
}

}  // namespace
}  // namespace vorlan::import
