/*
 * Reads a live database's catalog into a Schema through Qt SQL. ReadCatalog picks the driver,
 * opens a connection under a one-off name and hands it to the reader for that kind of source; each
 * reader fetches tables first and then attaches columns and keys to them. Catalog queries all go
 * through Catalog, which writes into the caller's error string: a cancel or failure leaves a
 * sentence there, the row loop ends, and Done tells that ending from a complete read. Key columns
 * arrive as KeyRow lists that AddKeyRows folds into keys. After a failure the caller gets an empty
 * schema, not a partial one.
 */
#include "import/qt/catalog_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <map>
#include <optional>

#include "model/texts.h"

namespace vorlan::import {

namespace {

// The length goes along with the pointer, so text holding a zero byte is not cut short at it.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The database's own message is preferred, and the driver's text is the fallback when that is
// blank. Both may be blank, and then the result is empty.
std::string ErrorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) {
        text = error.driverText().trimmed();
    }
    return Utf8(text);
}

// A null flag means that this import cannot be cancelled.
bool Cancelled(const CatalogRequest& request) {
    return request.cancel != nullptr && request.cancel->load();
}

// Runs a catalog query whose outside values are all bound, never pasted into its text.
class Catalog {
  public:
    // Keeps references only, so the connection, the request and the error string must outlive it.
    // The error must be empty at the start, because Done takes any text in it as a failure.
    Catalog(QSqlDatabase& db, const CatalogRequest& request, std::string& error)
        : db_(db), request_(request), error_(error) {}

    // Values are bound in order to the '?' marks, so the list must match them in number and
    // sequence. The cancel flag is looked at before the query starts; once exec is running, the
    // flag does not interrupt it. When nothing is returned, error_ already holds the message and
    // callers just return false.
    std::optional<QSqlQuery> Run(const QString& sql, const QVariantList& values) {
        if (Cancelled(request_)) {
            error_ = Tr("vorlan::Import", "the import was cancelled");
            return std::nullopt;
        }
        QSqlQuery query(db_);
        // The readers walk each result once from start to end, so the driver need not keep earlier
        // rows for going back.
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            error_ = CannotRead(query.lastError());
            return std::nullopt;
        }
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        if (!query.exec()) {
            error_ = CannotRead(query.lastError());
            return std::nullopt;
        }
        return query;
    }

    // False can mean no more rows, a driver failure or a cancel. A loop over Next must therefore
    // be followed by Done, or a half-read list would pass for a whole one.
    bool Next(QSqlQuery& query) {
        if (Cancelled(request_)) {
            error_ = Tr("vorlan::Import", "the import was cancelled");
            return false;
        }
        return query.next();
    }

    std::string CannotRead(const QSqlError& error) const {
        return FillIn(Tr("vorlan::Import", "the catalog of %1 cannot be read: %2"),
                      {DescribeSource(request_.address), ErrorText(error)});
    }

    // Whether the rows ended because they were all read, not by a failure or Cancel.
    bool Done(const QSqlQuery& query) {
        // Next sets this on a cancel; the message is kept rather than replaced by a driver error.
        if (!error_.empty()) {
            return false;
        }
        if (query.lastError().isValid()) {
            error_ = CannotRead(query.lastError());
            return false;
        }
        return true;
    }

  private:
    QSqlDatabase& db_;
    const CatalogRequest& request_;
    std::string& error_;
};

// Groups key rows (one row per key column) into keys.
struct KeyRow {
    std::string table;
    // Only has to tell the keys of one table apart: the constraint's name for MariaDB, its oid for
    // PostgreSQL, the id number of the foreign key for SQLite.
    std::string constraint;
    // Stays false for SQLite, whose primary key is taken from the column list instead.
    bool primary = false;
    std::string column;
    std::string refSchema;
    std::string refTable;
    std::string refColumn;  // may be empty: the referenced table's primary key
};

// Rows of one key must be adjacent and in key column order, which the ORDER BY of each key query
// provides; a key split by other rows would become two. For rows (orders, k1, a), (orders, k1, b),
// (orders, k2, c) the first pass stops at end = 2 and the second at end = 3. Tables are looked up
// by name alone, so names in schema must be unique; ReadPostgres therefore passes one table at a
// time.
void AddKeyRows(const std::vector<KeyRow>& rows, Schema& schema, const std::string& schemaName) {
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < schema.tables.size(); ++i) {
        byName[schema.tables[i].name] = i;
    }
    for (size_t i = 0; i < rows.size();) {
        size_t end = i;
        while (end < rows.size() && rows[end].table == rows[i].table &&
               rows[end].constraint == rows[i].constraint) {
            ++end;
        }
        // Keys of a table that was not collected are dropped without a message.
        const auto found = byName.find(rows[i].table);
        if (found != byName.end()) {
            TableDef& table = schema.tables[found->second];
            if (rows[i].primary) {
                for (size_t r = i; r < end; ++r) {
                    table.primaryKey.push_back(rows[r].column);
                }
            } else {
                ForeignKey fk;
                // An empty refSchema stands for the referencing table's own schema. With
                // schemaName "sales", a reference to sales.customers is stored with it empty,
                // while one to hr.staff keeps "hr".
                fk.refSchema = rows[i].refSchema == schemaName ? "" : rows[i].refSchema;
                fk.refTable = rows[i].refTable;
                bool named = true;
                for (size_t r = i; r < end; ++r) {
                    fk.columns.push_back(rows[r].column);
                    fk.refColumns.push_back(rows[r].refColumn);
                    named = named && !rows[r].refColumn.empty();
                }
                // One missing name voids the whole list: an empty refColumns means the referenced
                // primary key, while a list with gaps could not be paired with columns.
                if (!named) {
                    fk.refColumns.clear();
                }
                table.foreignKeys.push_back(std::move(fk));
            }
        }
        i = end;
    }
}

bool ReadSqlite(QSqlDatabase& db, const CatalogRequest& request, Schema& schema,
                std::string& error) {
    Catalog catalog(db, request, error);
    // The underscore is escaped because LIKE takes a bare one as any character: sqlite_sequence is
    // left out, but a user table named sqlitedata stays.
    auto tables = catalog.Run(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid",
        {});
    if (!tables) {
        return false;
    }
    while (catalog.Next(*tables)) {
        TableDef table;
        table.name = Utf8(tables->value(0).toString());
        schema.tables.push_back(std::move(table));
    }
    if (!catalog.Done(*tables)) {
        return false;
    }
    for (TableDef& table : schema.tables) {
        auto columns =
            catalog.Run("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid",
                        {Q(table.name)});
        if (!columns) {
            return false;
        }
        // pk is a column's place in the primary key, counted from 1, and 0 outside it. The map
        // sorts by that place and not by column order: columns a, b with PRIMARY KEY (b, a) give a
        // = 2 and b = 1, so primaryKey becomes b, a.
        std::map<int, std::string> keyOrder;
        while (catalog.Next(*columns)) {
            Column column;
            column.name = Utf8(columns->value(0).toString());
            column.type = Utf8(columns->value(1).toString());
            column.notNull = columns->value(2).toInt() != 0;
            if (const int position = columns->value(3).toInt(); position > 0) {
                keyOrder[position] = column.name;
            }
            table.columns.push_back(std::move(column));
        }
        if (!catalog.Done(*columns)) {
            return false;
        }
        for (const auto& [position, name] : keyOrder) {
            table.primaryKey.push_back(name);
        }
        // id numbers the table's foreign keys and seq the columns within one, so this order keeps
        // the rows of a multi-column key together and in sequence, as AddKeyRows needs.
        auto keys = catalog.Run(
            "SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) "
            "ORDER BY id, seq",
            {Q(table.name)});
        if (!keys) {
            return false;
        }
        std::vector<KeyRow> rows;
        while (catalog.Next(*keys)) {
            KeyRow row;
            row.table = table.name;
            row.constraint = std::to_string(keys->value(0).toInt());
            row.refTable = Utf8(keys->value(1).toString());
            row.column = Utf8(keys->value(2).toString());
            // "to" is NULL when the key was declared without referenced columns; the empty name
            // then makes AddKeyRows clear the list.
            row.refColumn = keys->value(3).isNull() ? "" : Utf8(keys->value(3).toString());
            rows.push_back(std::move(row));
        }
        if (!catalog.Done(*keys)) {
            return false;
        }
        // AddKeyRows works on a Schema, so the table is moved into a one-table schema and back.
        // The rows hold their own copies of its name; table itself must not be read between the
        // two moves.
        Schema one;
        one.tables.push_back(std::move(table));
        AddKeyRows(rows, one, "");
        table = std::move(one.tables.front());
    }
    return true;
}

// The tables of the chosen schema, or of every user schema; shared by the three queries.
const char* const kPgTables =
    "WITH t AS (SELECT c.oid, n.nspname, c.relname FROM pg_class c "
    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') "
    "AND NOT c.relispartition "
    "AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' "
    "AND (CAST(? AS text) = '' OR n.nspname = CAST(? AS text))) ";

// Three queries run over the same table list and are joined here by oid, not by name, since two
// schemas may hold tables of the same name. Partitions are left out of that list, while the
// partitioned parent table stays in.
bool ReadPostgres(QSqlDatabase& db, const CatalogRequest& request, Schema& schema,
                  std::string& error) {
    Catalog catalog(db, request, error);
    // kPgTables has two '?' marks: the first lets every user schema through when the filter is
    // empty, the second compares the name. Both get the same value, and a query built on kPgTables
    // must bind this list.
    const QVariantList filter = {Q(request.schema), Q(request.schema)};
    auto tables = catalog.Run(
        QString(kPgTables) +
            "SELECT t.oid, t.nspname, t.relname, obj_description(t.oid, 'pg_class') FROM t "
            "ORDER BY t.nspname, t.relname",
        filter);
    if (!tables) {
        return false;
    }
    std::map<qint64, size_t> byOid;
    while (catalog.Next(*tables)) {
        TableDef table;
        table.schema = Utf8(tables->value(1).toString());
        table.name = Utf8(tables->value(2).toString());
        table.comment = Utf8(tables->value(3).toString());
        // Taken before push_back, so the size is the index the table is about to get.
        byOid[tables->value(0).toLongLong()] = schema.tables.size();
        schema.tables.push_back(std::move(table));
    }
    if (!catalog.Done(*tables)) {
        return false;
    }
    // System columns have numbers below 1 and a dropped column keeps its pg_attribute row, so both
    // are filtered out. format_type spells the type with its modifier, such as character
    // varying(40).
    auto columns = catalog.Run(
        QString(kPgTables) +
            "SELECT a.attrelid, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            "col_description(a.attrelid, a.attnum) FROM pg_attribute a JOIN t ON t.oid = "
            "a.attrelid WHERE a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attrelid, a.attnum",
        filter);
    if (!columns) {
        return false;
    }
    while (catalog.Next(*columns)) {
        const auto table = byOid.find(columns->value(0).toLongLong());
        // The table was not in the first result, for example because it was created between the
        // two queries.
        if (table == byOid.end()) {
            continue;
        }
        Column column;
        column.name = Utf8(columns->value(1).toString());
        column.type = Utf8(columns->value(2).toString());
        column.notNull = columns->value(3).toBool();
        column.comment = Utf8(columns->value(4).toString());
        schema.tables[table->second].columns.push_back(std::move(column));
    }
    if (!catalog.Done(*columns)) {
        return false;
    }
    // unnest WITH ORDINALITY gives one row per key column with its position, and confkey[k.pos]
    // picks the referenced column at that position: conkey {2,3} with confkey {1,4} pairs column 2
    // with 1 and 3 with 4. The joins to the referenced side are LEFT, because a primary key has
    // none and its rows would otherwise vanish.
    auto keys = catalog.Run(
        QString(kPgTables) +
            "SELECT con.conrelid, con.oid, con.contype, a.attname, rn.nspname, rc.relname, "
            "fa.attname FROM pg_constraint con JOIN t ON t.oid = con.conrelid "
            "CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(attnum, pos) "
            "JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.attnum "
            "LEFT JOIN pg_class rc ON rc.oid = con.confrelid "
            "LEFT JOIN pg_namespace rn ON rn.oid = rc.relnamespace "
            "LEFT JOIN pg_attribute fa ON fa.attrelid = con.confrelid "
            "AND fa.attnum = con.confkey[k.pos] "
            "WHERE con.contype IN ('p', 'f') ORDER BY con.conrelid, con.contype DESC, "
            "con.conname, k.pos",
        filter);
    if (!keys) {
        return false;
    }
    // One list per table, at the table's index, so that rows of same-named tables in different
    // schemas stay apart.
    std::vector<std::vector<KeyRow>> rows(schema.tables.size());
    while (catalog.Next(*keys)) {
        const auto table = byOid.find(keys->value(0).toLongLong());
        if (table == byOid.end()) {
            continue;
        }
        KeyRow row;
        row.table = schema.tables[table->second].name;
        row.constraint = Utf8(keys->value(1).toString());
        row.primary = keys->value(2).toString() == "p";
        row.column = Utf8(keys->value(3).toString());
        row.refSchema = Utf8(keys->value(4).toString());
        row.refTable = Utf8(keys->value(5).toString());
        row.refColumn = Utf8(keys->value(6).toString());
        rows[table->second].push_back(std::move(row));
    }
    if (!catalog.Done(*keys)) {
        return false;
    }
    for (size_t i = 0; i < schema.tables.size(); ++i) {
        Schema one;
        one.tables.push_back(std::move(schema.tables[i]));
        // The last argument refers into the table being filled, so AddKeyRows must leave that
        // table's schema name alone while it runs. Passing it makes references within the same
        // schema come out with an empty refSchema.
        AddKeyRows(rows[i], one, one.tables.front().schema);
        schema.tables[i] = std::move(one.tables.front());
    }
    return true;
}

// Only one database is read, so table names are unique and serve as the lookup key for columns and
// keys alike.
bool ReadMariaDb(QSqlDatabase& db, const CatalogRequest& request, Schema& schema,
                 std::string& error) {
    Catalog catalog(db, request, error);
    QString database = Q(request.schema);
    if (database.isEmpty()) {
        auto current = catalog.Run("SELECT DATABASE()", {});
        if (!current || !catalog.Next(*current)) {
            // A failed Run or a cancelled Next has left its own message; the general sentence is
            // for a query that gave no row and no message.
            if (error.empty()) {
                error = FillIn(Tr("vorlan::Import", "the catalog of %1 cannot be read"),
                               {DescribeSource(request.address)});
            }
            return false;
        }
        database = current->value(0).toString();
    }
    auto tables = catalog.Run(
        "SELECT TABLE_NAME, TABLE_COMMENT FROM information_schema.TABLES "
        "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME",
        {database});
    if (!tables) {
        return false;
    }
    std::map<std::string, size_t> byName;
    while (catalog.Next(*tables)) {
        TableDef table;
        table.schema = Utf8(database);
        table.name = Utf8(tables->value(0).toString());
        table.comment = Utf8(tables->value(1).toString());
        byName[table.name] = schema.tables.size();
        schema.tables.push_back(std::move(table));
    }
    if (!catalog.Done(*tables)) {
        return false;
    }
    auto columns = catalog.Run(
        "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_COMMENT "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
        "ORDER BY TABLE_NAME, ORDINAL_POSITION",
        {database});
    if (!columns) {
        return false;
    }
    while (catalog.Next(*columns)) {
        const auto table = byName.find(Utf8(columns->value(0).toString()));
        if (table == byName.end()) {
            continue;  // a view's columns
        }
        Column column;
        column.name = Utf8(columns->value(1).toString());
        column.type = Utf8(columns->value(2).toString());
        // IS_NULLABLE is the text YES or NO, not a boolean.
        column.notNull = columns->value(3).toString() == "NO";
        column.comment = Utf8(columns->value(4).toString());
        schema.tables[table->second].columns.push_back(std::move(column));
    }
    if (!catalog.Done(*columns)) {
        return false;
    }
    // KEY_COLUMN_USAGE lists unique keys too and does not name the kind, hence the join for
    // CONSTRAINT_TYPE. The table name belongs in that join because MariaDB calls each table's
    // primary key PRIMARY: without it, one such row would match the primary keys of all tables in
    // the database.
    auto keys = catalog.Run(
        "SELECT k.TABLE_NAME, k.CONSTRAINT_NAME, c.CONSTRAINT_TYPE, k.COLUMN_NAME, "
        "k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME "
        "FROM information_schema.KEY_COLUMN_USAGE k JOIN information_schema.TABLE_CONSTRAINTS c "
        "ON c.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND c.TABLE_NAME = k.TABLE_NAME "
        "AND c.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
        "WHERE k.TABLE_SCHEMA = ? AND c.CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY') "
        "ORDER BY k.TABLE_NAME, k.CONSTRAINT_NAME, k.ORDINAL_POSITION",
        {database});
    if (!keys) {
        return false;
    }
    std::vector<KeyRow> rows;
    while (catalog.Next(*keys)) {
        KeyRow row;
        row.table = Utf8(keys->value(0).toString());
        row.constraint = Utf8(keys->value(1).toString());
        row.primary = keys->value(2).toString() == "PRIMARY KEY";
        row.column = Utf8(keys->value(3).toString());
        // A primary key has no referenced side: these three are NULL, become empty strings and are
        // not looked at by AddKeyRows.
        row.refSchema = Utf8(keys->value(4).toString());
        row.refTable = Utf8(keys->value(5).toString());
        row.refColumn = Utf8(keys->value(6).toString());
        rows.push_back(std::move(row));
    }
    if (!catalog.Done(*keys)) {
        return false;
    }
    AddKeyRows(rows, schema, Utf8(database));
    return true;
}

// name is the Qt plugin to load; title and package only fill the message shown when that plugin is
// missing.
struct Driver {
    const char* name;
    const char* title;
    const char* package;
};

Driver DriverFor(SourceKind kind) {
    switch (kind) {
        case SourceKind::PostgreSql:
            return {"QPSQL", "PostgreSQL", "libqt6sql6-psql"};
        case SourceKind::MariaDb:
            return {"QMYSQL", "MariaDB", "libqt6sql6-mysql"};
        default:
            return {"QSQLITE", "SQLite", "libqt6sql6-sqlite"};
    }
}

// Values that go into the driver's option string, which has no quoting of its own: only
// plain names pass.
bool PlainOptionValue(const std::string& value) {
    for (const char c : value) {
        // Qt splits the option string at ';', so a value like "a;b=c" would become a second
        // option; ';' and '=' are not in this list and fail. An empty value passes.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Sets the connection up without opening it, which is left to ReadCatalog. Each false return has
// put its message in error.
bool Configure(QSqlDatabase& db, const CatalogRequest& request, std::string& error) {
    const SourceAddress& address = request.address;
    // At least 1, because libpq takes a connect timeout of 0 as waiting without limit.
    const QString timeout = QString::number(std::max(1, request.connectTimeoutSeconds));
    const QString queryTimeout = QString::number(std::max(1, request.queryTimeoutSeconds));
    if (address.kind == SourceKind::SqliteFile) {
        QFileInfo info(Q(address.path));
        if (!info.exists()) {
            error = FillIn(Tr("vorlan::Import", "%1: no such file"), {address.path});
            return false;
        }
        QFile file(info.filePath());
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            error = FillIn(Tr("vorlan::Import", "%1: cannot be read"), {address.path});
            return false;
        }
        // SQLite opens a file without checking its content, so a wrong file would only show at the
        // first query. The length 16 counts the zero byte after the 15 visible characters; an
        // empty or shorter file fails the comparison as well.
        if (file.read(16) != QByteArray("SQLite format 3\0", 16)) {
            error = FillIn(Tr("vorlan::Import", "%1: not a SQLite database"), {address.path});
            return false;
        }
        db.setDatabaseName(info.filePath());
        // SQLite's busy timeout is in milliseconds, so three zeros are appended to the seconds: 10
        // becomes 10000.
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=" + timeout + "000");
        return true;
    }
    db.setDatabaseName(Q(address.database));
    db.setUserName(Q(address.user));
    if (!request.password.empty()) {
        db.setPassword(Q(request.password));
    }
    // 0 means that no port was given, and the driver's default then applies.
    if (address.port != 0) {
        db.setPort(address.port);
    }
    if (address.kind == SourceKind::PostgreSql) {
        // The driver quotes host, database and user itself.
        db.setHostName(Q(address.host));
        QString options = "connect_timeout=" + timeout;
        if (!address.service.empty()) {
            if (!PlainOptionValue(address.service)) {
                error = Tr("vorlan::Import",
                           "the service name may hold only letters, digits, '_', '-' and '.'");
                return false;
            }
            options += ";service=" + Q(address.service);
        }
        db.setConnectOptions(options);
        return true;
    }
    QString options =
        "MYSQL_OPT_CONNECT_TIMEOUT=" + timeout + ";MYSQL_OPT_READ_TIMEOUT=" + queryTimeout;
    if (!address.host.empty() && address.host[0] == '/') {
        // A folder, as PostgreSQL takes it, means the server's usual socket file in it.
        QString socket = Q(address.host);
        // "/run/mysqld" becomes "/run/mysqld/mysqld.sock" if it is a folder; otherwise the path is
        // taken as the socket itself. The character check comes afterwards so that it covers the
        // completed path.
        if (QFileInfo(socket).isDir()) {
            socket = QDir(socket).filePath(QStringLiteral("mysqld.sock"));
        }
        if (!PlainOptionValue(Utf8(socket))) {
            error = Tr("vorlan::Import",
                       "the socket path may hold only letters, digits, '_', '-', '.' and '/'");
            return false;
        }
        options += ";UNIX_SOCKET=" + socket;
    } else {
        db.setHostName(Q(address.host));
    }
    db.setConnectOptions(options);
    return true;
}

}  // namespace

bool ReadCatalog(const CatalogRequest& request, Schema& schema, std::string& error) {
    schema = Schema();
    error.clear();
    const Driver driver = DriverFor(request.address.kind);
    if (!QSqlDatabase::isDriverAvailable(driver.name)) {
        error = FillIn(
            Tr("vorlan::Import", "the %1 driver of Qt SQL is not installed (Debian package %2)"),
            {driver.title, driver.package});
        return false;
    }
    // Qt keeps connections in a process-wide list by name, and adding a name again replaces the
    // earlier one; a fresh UUID keeps two imports apart.
    const QString connection = "vorlan-import-" + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // db and the queries made on it must be gone before removeDatabase, or Qt warns that the
        // connection is still in use. The enclosing block ends their lives first.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver.name, connection);
        if (Configure(db, request, error)) {
            if (!db.open()) {
                error = FillIn(Tr("vorlan::Import", "cannot connect to %1: %2"),
                               {DescribeSource(request.address), ErrorText(db.lastError())});
            } else {
                if (request.address.kind == SourceKind::PostgreSql) {
                    // A slow catalog is stopped by the server rather than hanging the import.
                    QSqlQuery limit(db);
                    // The setting is in milliseconds and 0 would switch the limit off, hence at
                    // least one second: 120 becomes 120000. It belongs to the session, so it must
                    // be sent on this connection before the catalog queries.
                    limit.exec("SET statement_timeout = " +
                               QString::number(std::max(1, request.queryTimeoutSeconds) * 1000));
                }
                switch (request.address.kind) {
                    case SourceKind::PostgreSql:
                        ok = ReadPostgres(db, request, schema, error);
                        break;
                    case SourceKind::MariaDb:
                        ok = ReadMariaDb(db, request, schema, error);
                        break;
                    default:
                        ok = ReadSqlite(db, request, schema, error);
                }
                db.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // A reader may stop after it has added some tables, so what it collected is thrown away.
    if (!ok) {
        schema = Schema();
    }
    return ok;
}

}  // namespace vorlan::import
