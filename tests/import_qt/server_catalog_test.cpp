/*
 * Starts real PostgreSQL and MariaDB servers, fills them with a small warehouse and checks what
 * ReadCatalog gives back, both as a Schema and as the diagram ImportIntoDocument builds from it. A
 * suite starts its server once and runs its statements; the tests then share that server and its
 * tables, so they have to leave the tables unchanged. WarehouseStatements and ExpectWarehouse are
 * a pair used for both engines: a change to the tables in the one changes the counts in the other.
 * Further tests cover passwords, service names, socket paths, schema filters and the command line.
 * ServerFailureTest needs no engine, because it makes its own dead ends: an empty folder and a
 * listener that never answers.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "catalog_test_support.h"
#include "db_servers.h"
#include "import/to_diagram.h"
#include "model/relationship.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan::import {
namespace {

using test::Find;
using test::Notes;

// A missing engine skips the test on a developer's machine and fails it under CI.
#define REQUIRE_SERVER(server)                                         \
    do {                                                               \
        if (!(server) || !(server)->Running()) {                       \
            const std::string why = (server) ? (server)->Error() : ""; \
            if (test::RunningUnderCi()) {                              \
                FAIL() << why;                                         \
            }                                                          \
            GTEST_SKIP() << why;                                       \
        }                                                              \
    } while (false)

// The prefix carries its own dot, as in "dw.", and goes before both created and referenced names.
// The order matters because the statements run one by one: a table must exist before a key can
// point at it. That is why the cycle needs its ALTER: a is created with a plain b_id, b then
// refers to a, and only after that can a refer to b.
QStringList WarehouseStatements(const QString& schemaPrefix) {
    const QString s = schemaPrefix;
    QStringList statements = {
        "CREATE TABLE " + s +
            "date_dim (date_key integer PRIMARY KEY, full_date date NOT NULL, "
            "label varchar(20))",
        "CREATE TABLE " + s +
            "product (id bigint PRIMARY KEY, name text NOT NULL, "
            "price numeric(18,4))",
        "CREATE TABLE " + s + "store (id integer PRIMARY KEY, city varchar(40))",
        "CREATE TABLE " + s + "sales (date_key integer NOT NULL REFERENCES " + s +
            "date_dim (date_key), ship_date integer REFERENCES " + s +
            "date_dim (date_key), product_id bigint REFERENCES " + s +
            "product (id), store_id integer, qty smallint, amount decimal(12,2))",
        "ALTER TABLE " + s + "sales ADD FOREIGN KEY (store_id) REFERENCES " + s + "store (id)",
        "CREATE TABLE " + s + "product_store (product_id bigint REFERENCES " + s +
            "product (id), store_id integer REFERENCES " + s +
            "store (id), PRIMARY KEY (product_id, store_id))",
        // A cycle of keys.
        "CREATE TABLE " + s + "a (id integer PRIMARY KEY, b_id integer)",
        "CREATE TABLE " + s + "b (id integer PRIMARY KEY, a_id integer REFERENCES " + s + "a (id))",
        "ALTER TABLE " + s + "a ADD FOREIGN KEY (b_id) REFERENCES " + s + "b (id)",
    };
    return statements;
}

// What every engine must give back of the warehouse, and the diagram made of it. The engines
// spell the decimal column in their own way, and the schemas may hold other tables too.
void ExpectWarehouse(const Schema& schema, const std::string& decimalType,
                     const std::string& portableDecimal, size_t otherTables) {
    // A failed ASSERT returns from this helper only, so the calling test goes on after it.
    const TableDef* sales = Find(schema, "sales");
    ASSERT_NE(sales, nullptr);
    // The columns keep the order of CREATE TABLE: date_key, ship_date, product_id, store_id, qty,
    // amount. So index 0 is declared NOT NULL, index 1 may be null, and index 5 is the decimal.
    ASSERT_EQ(sales->columns.size(), 6u);
    EXPECT_TRUE(sales->columns[0].notNull);
    EXPECT_FALSE(sales->columns[1].notNull);
    EXPECT_EQ(sales->columns[5].type, decimalType);
    // Three keys are declared inline and the fourth, on store_id, comes from the ALTER TABLE, so
    // both ways of making a key have to be found.
    ASSERT_EQ(sales->foreignKeys.size(), 4u);
    const TableDef* bridge = Find(schema, "product_store");
    // The expected order is that of the PRIMARY KEY clause.
    EXPECT_EQ(bridge->primaryKey, (std::vector<std::string>{"product_id", "store_id"}));

    CountersKept counters;
    VorlanDoc doc;
    Report report;
    const BuildSummary summary = ImportIntoDocument(schema, doc, report);
    // Only sales becomes a fact and only product_store a bridge. The notes are printed on failure
    // because they may tell how the tables were sorted.
    EXPECT_EQ(summary.facts, 1u) << Notes(report);
    EXPECT_EQ(summary.bridges, 1u);
    // The five are date_dim, product, store, a and b. Each further table a caller's schema holds
    // counts as one more dimension, so otherTables must grow when such a table is added to the
    // engine's statements.
    EXPECT_EQ(summary.dimensions, 5u + otherTables);
    // Four keys of the fact, the bridge, and the cycle's two.
    EXPECT_EQ(summary.relationships, 7u);
    // The four key columns of sales reach the fact as inherited keys, through its relationships.
    // That leaves qty and amount as its own attributes, in column order: 6 columns - 4 keys = 2.
    for (DiagramItem* item : doc.GetFacts()) {
        const auto* fact = static_cast<Table*>(item);
        EXPECT_EQ(InheritedKeys(*fact).size(), 4u);
        ASSERT_EQ(fact->GetAttributes().size(), 2u);
        EXPECT_EQ(TypeName(fact->GetAttributes()[0]->type), "smallint");
        EXPECT_EQ(TypeName(fact->GetAttributes()[1]->type), portableDecimal);
    }
}

// One server for all tests of a suite, loaded with the suite's statements.
template <typename Server>
class ServerTest : public ::testing::Test {
  protected:
    // Called from a suite's SetUpTestSuite. It takes a function, so the statements are built only
    // once the server runs. A failure is kept here and reported later by SetUp: a server that did
    // not start through its own Error(), a failing statement through setupError_.
    static void Start(const std::function<QStringList()>& statements) {
        server_ = std::make_unique<Server>();
        std::string error;
        if (server_->Running() && !server_->Execute(statements(), error)) {
            setupError_ = error;
        }
    }
    // Destroying the object stops the server, before the next suite starts its own.
    static void TearDownTestSuite() { server_.reset(); }

    // The macro returns from SetUp when it fails or skips, and GoogleTest then leaves out the test
    // body. A test may therefore use server_ without checking it. setupError_ is looked at only
    // after that, since it says something only about a server that runs.
    void SetUp() override {
        REQUIRE_SERVER(server_);
        ASSERT_EQ(setupError_, "");
    }

    // GoogleTest makes a new fixture object for each test, so what outlives a test has to be
    // static. Being members of a template, these exist once per Server type: two suites on the
    // same type would share them.
    static inline std::unique_ptr<Server> server_;
    static inline std::string setupError_;
};

// Besides the warehouse, the dw schema gets a key into another schema, a column of type point and
// a quoted name. In SQL a doubled quote stands for one, so "we""ird; name" is read back as we"ird;
// name. These three tables and the wide one below are in dw; audit is in other.
QStringList PostgresStatements() {
    QStringList statements = {"CREATE SCHEMA dw", "CREATE SCHEMA other"};
    statements += WarehouseStatements("dw.");
    statements += {
        "COMMENT ON TABLE dw.date_dim IS 'calendar'",
        "COMMENT ON COLUMN dw.date_dim.label IS 'as printed'",
        "CREATE TABLE other.audit (id integer PRIMARY KEY)",
        "CREATE TABLE dw.note (id integer PRIMARY KEY, audit_id integer REFERENCES "
        "other.audit (id), at point)",
        "CREATE TABLE dw.\"we\"\"ird; name\" (\"col umn\" integer)",
    };
    // As wide and as long-named as the engine allows.
    QString wide = "CREATE TABLE dw." + QString(63, 'w') + " (";
    // Makes the columns c0 to c1599. PostgreSQL allows 1600 columns in a table and, as usually
    // built, 63 bytes in a name; one more column would make the statement fail, and one more
    // letter would be cut off.
    for (int i = 0; i < 1600; ++i) {
        wide += QString(i ? ", " : "") + "c" + QString::number(i) + " integer";
    }
    return statements << wide + ")";
}

// Runs the suite against PostgreSQL; the tests start from Request() and change only what they are
// about.
class PostgresCatalogTest : public ServerTest<test::PostgresServer> {
  protected:
    static void SetUpTestSuite() { Start(PostgresStatements); }

    // The schema stays empty, which reads all user schemas. The host is a folder, which makes
    // libpq use a local socket; the port is still needed, because it is part of the socket file's
    // name.
    static CatalogRequest Request() {
        CatalogRequest request;
        request.address.kind = SourceKind::PostgreSql;
        request.address.host = server_->SocketPath().toStdString();
        request.address.port = server_->Port();
        request.address.user = "vorlan";
        request.address.database = "postgres";
        request.password = test::PostgresServer::kPassword;
        return request;
    }
};

// Reads one schema out of two. The key from note to other.audit then has no table to point at, so
// it must end as a note in the report and not as a relationship.
TEST_F(PostgresCatalogTest, ReadsTheWarehouseSchema) {
    CatalogRequest request = Request();
    request.schema = "dw";
    Schema schema;
    std::string error;
    ASSERT_TRUE(ReadCatalog(request, schema, error)) << error;
    EXPECT_EQ(Find(schema, "audit"), nullptr);  // another schema
    // The three others are note, the table with the quoted name and the wide one. None of them
    // adds a relationship, so the count of 7 holds here too.
    ExpectWarehouse(schema, "numeric(12,2)", "numeric(12,2)", 3);

    const TableDef* date = Find(schema, "date_dim");
    EXPECT_EQ(date->schema, "dw");
    EXPECT_EQ(date->comment, "calendar");
    EXPECT_EQ(date->columns[2].comment, "as printed");
    // PostgreSQL gives the type its full name, although the statement said varchar(20).
    EXPECT_EQ(date->columns[2].type, "character varying(20)");
    ASSERT_NE(Find(schema, "we\"ird; name"), nullptr);
    EXPECT_EQ(Find(schema, "we\"ird; name")->columns[0].name, "col umn");
    const TableDef* wide = Find(schema, std::string(63, 'w'));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->columns.size(), 1600u);

    CountersKept counters;
    VorlanDoc doc;
    Report report;
    ImportIntoDocument(schema, doc, report);
    const std::string notes = Notes(report);
    EXPECT_NE(notes.find("note (audit_id) references other.audit, which is not imported"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("type \"point\" is not in the portable type set"), std::string::npos);
}

// Reads with no schema filter first, then with filters that match nothing, and last with a real
// one.
TEST_F(PostgresCatalogTest, AllSchemasAndBoundFilters) {
    CatalogRequest request = Request();
    Schema schema;
    std::string error;
    ASSERT_TRUE(ReadCatalog(request, schema, error)) << error;
    ASSERT_NE(schema.FindTable("other", "audit"), nullptr);
    // The key into the other schema now resolves, and names the schema it points into.
    const TableDef* note = schema.FindTable("dw", "note");
    ASSERT_EQ(note->foreignKeys.size(), 1u);
    EXPECT_EQ(note->foreignKeys[0].refSchema, "other");
    Report report;
    // keys is indexed by the table's position in schema.tables and then by the key's position in
    // that table. Subtracting data() turns a table pointer into that position. The pointers hold
    // only while the schema is unchanged, so this comes before the reads below, which fill the
    // same object again.
    EXPECT_EQ(
        ResolveForeignKeys(schema, report).keys[size_t(note - schema.tables.data())][0].target,
        size_t(schema.FindTable("other", "audit") - schema.tables.data()));

    // The filter is a value, never SQL: text that would widen a pasted condition finds nothing.
    for (const char* hostile : {"dw' OR '1'='1", "dw\"; DROP SCHEMA dw CASCADE; --", "%"}) {
        request.schema = hostile;
        ASSERT_TRUE(ReadCatalog(request, schema, error)) << error;
        EXPECT_TRUE(schema.tables.empty()) << hostile;
    }
    request.schema = "dw";
    // Reading sales once more shows that the DROP SCHEMA text above was not run.
    ASSERT_TRUE(ReadCatalog(request, schema, error));
    EXPECT_NE(Find(schema, "sales"), nullptr);
}

// Goes through three sources of the password in turn. The password file set up for the second
// stays in force for the third, because the service section holds no password.
TEST_F(PostgresCatalogTest, PasswordsComeFromTheUserThePasswordFileOrAServiceAndAreNeverShown) {
    CatalogRequest request = Request();
    request.password = "wrong-secret";
    Schema schema;
    std::string error;
    // The message has to pass on the server's own reason while leaving out the password that was
    // tried.
    EXPECT_FALSE(ReadCatalog(request, schema, error));
    EXPECT_NE(error.find("cannot connect to PostgreSQL database \"postgres\""), std::string::npos)
        << error;
    EXPECT_NE(error.find("password authentication failed"), std::string::npos) << error;
    EXPECT_EQ(error.find("wrong-secret"), std::string::npos);

    // No password typed: libpq's password file answers, with its own escapes.
    QTemporaryDir home;
    const QString passFile = home.filePath("pgpass");
    QFile file(passFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString password = test::PostgresServer::kPassword;
    // In a password file a backslash and a colon are each written with a backslash before them.
    // Backslashes go first, or those added for colons would be doubled. Here word\1 becomes
    // word\\1, and with no colon in it the second step changes nothing.
    password.replace("\\", "\\\\").replace(":", "\\:");
    file.write(("*:*:*:vorlan:" + password + "\n").toUtf8());
    file.close();
    // libpq ignores a password file that the group or others can read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end for the tests that follow.
    const QByteArray saved = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", passFile.toLocal8Bit());
    request.password.clear();
    bool ok = ReadCatalog(request, schema, error);
    EXPECT_TRUE(ok) << error;

    // A section of the service file names the server; the address holds nothing but it.
    QFile services(home.filePath("services"));
    ASSERT_TRUE(services.open(QIODevice::WriteOnly));
    services.write(("[dw-prod]\nhost=" + server_->SocketPath() + "\nport=" +
                    QString::number(server_->Port()) + "\nuser=vorlan\ndbname=postgres\n")
                       .toUtf8());
    services.close();
    const QByteArray savedServices = qgetenv("PGSERVICEFILE");
    qputenv("PGSERVICEFILE", services.fileName().toLocal8Bit());
    CatalogRequest byService;
    std::string parseError;
    // The address has neither host, user nor database, so a successful read proves that they came
    // from the section.
    ASSERT_TRUE(ParseSourceAddress("postgresql://?service=dw-prod", byService.address, parseError));
    byService.schema = "dw";
    ok = ReadCatalog(byService, schema, error);
    EXPECT_TRUE(ok) << error;
    EXPECT_NE(Find(schema, "sales"), nullptr);
    // A service name that would add options of its own to the connection is refused.
    byService.address.service = "dw-prod host=elsewhere";
    EXPECT_FALSE(ReadCatalog(byService, schema, error));
    EXPECT_NE(error.find("the service name may hold only"), std::string::npos) << error;
    // qgetenv gives an empty array for a variable that is not set, so an empty saved value is put
    // back by unsetting.
    savedServices.isEmpty() ? qunsetenv("PGSERVICEFILE") : qputenv("PGSERVICEFILE", savedServices);
    saved.isEmpty() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", saved);
}

// The whole way from the command line, with the password piped in as a script would.
TEST_F(PostgresCatalogTest, CommandLineTakesThePasswordFromStandardInput) {
    const QString program = QString(VORLAN_BINARY_DIR) + "/vorlan";
    if (!QFile::exists(program)) {
        GTEST_SKIP() << "the editor is not built";
    }
    QTemporaryDir dir;
    const QString out = dir.filePath("dw.pmo");
    // The socket folder goes into the query part, since its slashes would otherwise end the host
    // part of the address.
    const QString source = "postgresql://vorlan@/postgres?host=" + server_->SocketPath() +
                           "&port=" + QString::number(server_->Port());
    // The wrong password has to come first: it must leave no output file, and a file from the
    // right one would hide that.
    for (const QString& password : {QString("not-it"), QString(test::PostgresServer::kPassword)}) {
        QProcess process;
        process.start(program, {"--import", source, out, "--schema", "dw", "--password"});
        ASSERT_TRUE(process.waitForStarted());
        process.write((password + "\n").toUtf8());
        // Closing the channel gives the program an end of input after the one line, so it cannot
        // wait for more.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        // readAll takes standard output, the channel QProcess reads by default. The password may
        // show up in neither stream, whether it was right or wrong.
        const QString output =
            QString::fromUtf8(process.readAll() + process.readAllStandardError());
        EXPECT_FALSE(output.contains(password)) << output.toStdString();
        const bool right = password != "not-it";
        EXPECT_EQ(process.exitCode(), right ? 0 : 1) << output.toStdString();
        EXPECT_EQ(QFile::exists(out), right);
    }
    CountersKept counters;
    VorlanDoc doc;
    // The file left after the loop is from the run with the right password.
    ASSERT_EQ(LoadDocumentFile(out.toStdString(), doc).status, LoadStatus::Ok);
    EXPECT_EQ(doc.GetFacts().size(), 1u);
}

TEST(ServerFailureTest, RefusedAndSilentServersGiveClearMessagesInTime) {
    // Nothing listens on a socket in an empty folder.
    QTemporaryDir empty;
    CatalogRequest request;
    request.address.kind = SourceKind::PostgreSql;
    request.address.host = empty.path().toStdString();
    request.address.database = "dw";
    Schema schema;
    std::string error;
    EXPECT_FALSE(ReadCatalog(request, schema, error));
    EXPECT_NE(error.find("cannot connect to PostgreSQL database \"dw\" on " + request.address.host),
              std::string::npos)
        << error;

    // A server that takes the connection and never answers: the kernel accepts it into the
    // listen queue although nobody calls accept.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so the kernel picks a free one at bind; getsockname then tells which. It
    // comes in network byte order, hence the ntohs below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    for (const SourceKind kind : {SourceKind::PostgreSql, SourceKind::MariaDb}) {
        request.address.kind = kind;
        // A numeric address makes both clients use TCP; the MariaDB client would take "localhost"
        // to mean the local socket.
        request.address.host = "127.0.0.1";
        request.address.port = ntohs(address.sin_port);
        request.connectTimeoutSeconds = 1;
        request.queryTimeoutSeconds = 1;
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(ReadCatalog(request, schema, error));
        // Far above the limits of one second each, so a slow machine passes, yet a read that
        // ignores its limits and hangs is caught.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_NE(error.find("cannot connect to"), std::string::npos) << error;
        // The client libraries word a timeout differently, so one of the three phrases is enough.
        EXPECT_TRUE(error.find("timeout") != std::string::npos ||
                    error.find("timed out") != std::string::npos ||
                    error.find("Lost connection") != std::string::npos)
            << error;
    }
    ::close(listener);
}

// MODIFY replaces the whole definition of a column, so label's type is given again with its
// comment. The other database holds one table, to show which database a read covers.
QStringList MariaDbStatements() {
    QStringList statements = {"CREATE DATABASE dw CHARACTER SET utf8mb4", "USE dw"};
    statements += WarehouseStatements("dw.");
    return statements << "ALTER TABLE dw.date_dim COMMENT = 'calendar'"
                      << "ALTER TABLE dw.date_dim MODIFY label varchar(20) COMMENT 'as printed'"
                      << "CREATE DATABASE other"
                      << "CREATE TABLE other.audit (id integer PRIMARY KEY)";
}

class MariaDbCatalogTest : public ServerTest<test::MariaDbServer> {
  protected:
    static void SetUpTestSuite() { Start(MariaDbStatements); }
};

// With no schema given, the read covers the database connected to, unlike the PostgreSQL test
// where it covers all schemas. A schema that is given takes precedence over it: "other" finds
// audit although the connection names dw.
TEST_F(MariaDbCatalogTest, ReadsTheWarehouseDatabase) {
    CatalogRequest request;
    request.address.kind = SourceKind::MariaDb;
    request.address.host = server_->SocketPath().toStdString();
    request.address.user = "root";
    request.address.database = "dw";
    Schema schema;
    std::string error;
    ASSERT_TRUE(ReadCatalog(request, schema, error)) << error;
    EXPECT_EQ(Find(schema, "audit"), nullptr);  // another database
    // dw holds nothing but the warehouse here, so exactly five dimensions are expected.
    ExpectWarehouse(schema, "decimal(12,2)", "decimal(12,2)", 0);
    const TableDef* date = Find(schema, "date_dim");
    EXPECT_EQ(date->comment, "calendar");
    EXPECT_EQ(date->columns[2].comment, "as printed");

    request.schema = "other";
    ASSERT_TRUE(ReadCatalog(request, schema, error)) << error;
    ASSERT_EQ(schema.tables.size(), 1u);
    EXPECT_EQ(schema.tables[0].name, "audit");
    request.schema = "dw' OR '1'='1";
    ASSERT_TRUE(ReadCatalog(request, schema, error)) << error;
    EXPECT_TRUE(schema.tables.empty());
}

// The host field takes the socket file, or as for PostgreSQL the folder that holds it under the
// server's usual name, also from a connection address.
TEST_F(MariaDbCatalogTest, SocketFolderMeansItsMysqldSock) {
    // The folder cases below rest on this: they work only if the server's socket has the usual
    // file name.
    ASSERT_TRUE(server_->SocketPath().endsWith("/mysqld.sock"));
    QTemporaryDir empty;
    const std::string folder = server_->Folder().toStdString();
    struct Case {
        std::string host;
        bool reads;
    };
    for (const Case& c : {Case{folder, true}, Case{folder + "/", true},
                          Case{server_->SocketPath().toStdString(), true},
                          Case{empty.path().toStdString(), false}}) {
        CatalogRequest request;
        std::string error;
        // The host in the query part wins over "localhost". Parsing keeps it as written, even with
        // a slash at its end; the file name is added only when the catalog is read.
        ASSERT_TRUE(ParseSourceAddress("mariadb://root@localhost/dw?host=" + c.host,
                                       request.address, error))
            << error;
        EXPECT_EQ(request.address.host, c.host);
        Schema schema;
        EXPECT_EQ(ReadCatalog(request, schema, error), c.reads) << c.host << ": " << error;
        if (c.reads) {
            EXPECT_NE(Find(schema, "sales"), nullptr) << c.host;
        } else {
            // The message names the socket file that was tried.
            EXPECT_NE(error.find(c.host + "/mysqld.sock"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace vorlan::import
