/*
 * Starts throwaway PostgreSQL and MariaDB servers in a temporary folder and runs SQL on them
 * through Qt's database drivers. A constructor does the whole setup: it finds the programs, makes
 * the folders, creates an empty database and starts the server on a local socket. At the first
 * failure it puts a text in error_ and returns. Execute opens a new connection for each call, and
 * the destructors stop the server while its folder still exists. When the tests run as root, the
 * servers run as an unprivileged user, which therefore has to own the folders.
 */
#include "db_servers.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

namespace vorlan::import::test {

namespace {

// PostgreSQL refuses to run as root, so a root test run hands its servers to this user.
constexpr const char* kUnprivileged = "nobody";

bool IsRoot() {
    return ::geteuid() == 0;
}

// The order of names is the order of preference. For each name the given folders come first, then
// PATH, before the next name is tried, so mariadbd on PATH wins over mysqld in /usr/sbin. Empty
// when nothing is found.
QString FindProgram(const QStringList& names, const QStringList& folders) {
    for (const QString& name : names) {
        const QString found = QStandardPaths::findExecutable(name, folders);
        if (!found.isEmpty()) {
            return found;
        }
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty()) {
            return onPath;
        }
    }
    return QString();
}

// The newest PostgreSQL installed the Debian way.
QString PostgresBin() {
    QDir root("/usr/lib/postgresql");
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorted as numbers, because by text "9" would come before "16". A folder whose name is not a
    // number counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString bin = root.filePath(version + "/bin");
        // A version folder may lack the server programs; the search then goes on with the next
        // older one.
        if (QFile::exists(bin + "/initdb")) {
            return bin;
        }
    }
    return QString();
}

// Stops at the first statement that fails. No transaction is opened here, so the statements before
// it are not rolled back.
bool ExecuteOn(QSqlDatabase& db, const QStringList& statements, std::string& error) {
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            error = (statement + ": " + query.lastError().text()).toStdString();
            return false;
        }
    }
    return true;
}

// Opens a fresh connection, runs the statements, and drops the connection again.
template <typename Configure>
bool ExecuteWith(const char* driver, Configure configure, const QStringList& statements,
                 std::string& error) {
    // Qt keeps connections in one register by name, and adding a name again replaces the older
    // connection, so each call makes its own.
    const QString name = "vorlan-test-" + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The handle lives in an inner block because it has to be gone before removeDatabase, or
        // Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        if (!db.open()) {
            error = db.lastError().text().toStdString();
        } else {
            ok = ExecuteOn(db, statements, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace

bool RunningUnderCi() {
    // .ci/run runs as root on a machine it set up itself.
    return !qEnvironmentVariableIsEmpty("CI") || IsRoot();
}

// The X's are replaced to make the name unique. Sockets live below this folder and their paths may
// be only about a hundred bytes long, so the name has to stay short.
LocalServer::LocalServer() : dir_(QDir::tempPath() + "/vorlan-db-XXXXXX") {
    if (!dir_.isValid()) {
        error_ = "no temporary folder";
    } else if (IsRoot()) {
        // The unprivileged user writes the logs and sockets there.
        Run("chown", {QString(kUnprivileged), dir_.path()});
    }
}

// An existing folder is fine for mkpath. As root the folder is created by root, so it has to be
// handed over before a server can write to it.
bool LocalServer::MakeOwnedFolder(const QString& path) {
    if (!QDir().mkpath(path)) {
        error_ = "cannot make " + path.toStdString();
        return false;
    }
    if (IsRoot()) {
        return Run("chown", {QString(kUnprivileged), path});
    }
    return true;
}

bool LocalServer::Run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Changing the owner needs root's rights, so chown is the one program that keeps them.
    const bool drop = IsRoot() && program != "chown";
    if (drop) {
        process.start("runuser", QStringList{"-u", kUnprivileged, "--", program} + arguments);
    } else {
        process.start(program, arguments);
    }
    // Covers a program that cannot be started, runs too long, crashes or returns an error code.
    // The kill below matters for the one that ran too long.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        error_ = (program + " failed: " + QString::fromLocal8Bit(process.readAll())).toStdString();
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    return true;
}

PostgresServer::PostgresServer() {
    if (!Running()) {
        return;
    }
    bin_ = PostgresBin();
    if (bin_.isEmpty()) {
        error_ = "PostgreSQL is not installed (Debian package postgresql)";
        return;
    }
    data_ = Folder() + "/pg";
    socket_ = Folder() + "/sock";
    const QString passwordFile = Folder() + "/pw";
    QFile pw(passwordFile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write(kPassword) < 0) {
        error_ = "cannot write the password file";
        return;
    }
    // Closed before initdb runs, so the buffered password is really in the file.
    pw.close();
    // As root, initdb runs as the unprivileged user and could otherwise be unable to read the
    // file.
    if (IsRoot()) {
        Run("chown", {kUnprivileged, passwordFile});
    }
    if (!MakeOwnedFolder(data_) || !MakeOwnedFolder(socket_)) {
        return;
    }
    // Connections over the socket need the password, those over the network are rejected. Syncing
    // to disk is left out because the data is thrown away.
    if (!Run(bin_ + "/initdb",
             {"-D", data_, "-U", "vorlan", "--pwfile", passwordFile, "--auth-local=scram-sha-256",
              "--auth-host=reject", "--no-sync", "-E", "UTF8", "--locale=C"})) {
        return;
    }
    QFile::remove(passwordFile);
    // Sockets only: no TCP port is opened.
    if (!Run(bin_ + "/pg_ctl", {"-D", data_, "-w", "-t", "120", "-l", Folder() + "/pg.log", "-o",
                                "-c listen_addresses='' -k " + socket_ + " -p " +
                                    QString::number(Port()) + " -c fsync=off",
                                "start"})) {
        return;
    }
}

PostgresServer::~PostgresServer() {
    // The server keeps this file while it runs, so nothing is stopped when the start never got
    // that far.
    if (!data_.isEmpty() && QFile::exists(data_ + "/postmaster.pid")) {
        // An immediate stop skips the orderly shutdown, which is fine for data that is deleted
        // anyway.
        Run(bin_ + "/pg_ctl", {"-D", data_, "-m", "immediate", "-w", "stop"}, 30000);
    }
}

bool PostgresServer::Execute(const QStringList& statements, std::string& error) {
    return ExecuteWith(
        "QPSQL",
        [&](QSqlDatabase& db) {
            // A host name that starts with a slash is taken as the folder of the socket. The port
            // is still needed, as it is part of the socket's file name.
            db.setHostName(socket_);
            db.setPort(Port());
            db.setDatabaseName("postgres");
            db.setUserName("vorlan");
            db.setPassword(kPassword);
        },
        statements, error);
}

MariaDbServer::MariaDbServer() {
    if (!Running()) {
        return;
    }
    const QStringList sbin = {"/usr/sbin", "/usr/bin"};
    const QString install = FindProgram({"mariadb-install-db", "mysql_install_db"}, sbin);
    const QString daemon = FindProgram({"mariadbd", "mysqld"}, sbin);
    if (install.isEmpty() || daemon.isEmpty()) {
        error_ = "MariaDB is not installed (Debian package mariadb-server)";
        return;
    }
    const QString data = Folder() + "/mariadb";
    // A private folder for temporary tables: a server starting in another test clears stale
    // ones from its own, and with /tmp shared it took an installer's from under it.
    const QString temporary = Folder() + "/mariadb-tmp";
    socket_ = Folder() + "/mysqld.sock";
    if (!MakeOwnedFolder(data) || !MakeOwnedFolder(temporary)) {
        return;
    }
    const QString user = IsRoot() ? kUnprivileged : qEnvironmentVariable("USER");
    // The installer drops to --user itself.
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(
        install, {"--no-defaults", "--datadir=" + data, "--auth-root-authentication-method=normal",
                  "--skip-test-db", "--user=" + user, "--tmpdir=" + temporary});
    if (!installer.waitForFinished(120000) || installer.exitCode() != 0) {
        // Just the end of the output, where the reason for the failure usually stands.
        error_ = "mariadb-install-db failed: " + installer.readAll().right(2000).toStdString();
        return;
    }
    // Unlike pg_ctl, the daemon stays a child process of the test, so it is kept in a member until
    // the destructor ends it.
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->setStandardOutputFile(Folder() + "/mariadb.log");
    const QStringList arguments = {"--no-defaults",
                                   "--datadir=" + data,
                                   "--tmpdir=" + temporary,
                                   "--socket=" + socket_,
                                   "--skip-networking",
                                   "--innodb-flush-log-at-trx-commit=0",
                                   "--pid-file=" + Folder() + "/mariadb.pid"};
    // As root the server drops to the unprivileged user itself.
    server_->start(
        daemon, IsRoot() ? arguments + QStringList{"--user=" + QString(kUnprivileged)} : arguments);
    // Up to two minutes: a machine busy with builds takes a while to bring up a fresh server.
    for (int i = 0; i < 1200; ++i) {
        // A server that has already exited will not come up, so the loop ends early and its log is
        // reported.
        if (server_->state() == QProcess::NotRunning) {
            break;
        }
        std::string ignored;
        // The socket file alone does not prove that the server answers, so a query has to succeed
        // too. Errors during the wait are expected and dropped.
        if (QFile::exists(socket_) && Execute({"SELECT 1"}, ignored)) {
            return;
        }
        QThread::msleep(100);
    }
    // Reached both when the server exited and when the 1200 rounds of 100 ms ran out.
    QFile log(Folder() + "/mariadb.log");
    log.open(QIODevice::ReadOnly);
    error_ = "MariaDB did not start: " + log.readAll().right(2000).toStdString();
}

MariaDbServer::~MariaDbServer() {
    // Null when the constructor gave up before starting the daemon. A running server is first
    // asked to end and is killed only after 30 seconds.
    if (server_ && server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(30000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
    }
}

bool MariaDbServer::Execute(const QStringList& statements, std::string& error) {
    return ExecuteWith(
        "QMYSQL",
        [&](QSqlDatabase& db) {
            db.setUserName("root");
            // The MySQL driver takes the socket path as a connect option, not as the host name.
            db.setConnectOptions("UNIX_SOCKET=" + socket_);
        },
        statements, error);
}

}  // namespace vorlan::import::test
