#pragma once

// Database servers for the catalog tests: each starts in a folder of its own under the
// system's temporary folder, listens only on a local socket there, runs as an unprivileged
// user when the tests run as root, and is stopped when the object goes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace vorlan::import::test {

// Under CI (or as root, as .ci/run runs) a missing engine fails the test instead of skipping it.
bool RunningUnderCi();

class LocalServer {
  public:
    virtual ~LocalServer() = default;
    // Empty when the server runs; else why not.
    const std::string& Error() const { return error_; }
    bool Running() const { return error_.empty(); }
    // The folder holding the socket (PostgreSQL) or the socket file itself (MariaDB).
    QString SocketPath() const { return socket_; }
    QString Folder() const { return dir_.path(); }
    // Runs statements one by one as the administrative user; false with the failing one.
    virtual bool Execute(const QStringList& statements, std::string& error) = 0;

  protected:
    LocalServer();
    // Runs a program (as the unprivileged user when root); false with its output in error_.
    bool Run(const QString& program, const QStringList& arguments, int timeoutMs = 120000);
    // Makes a folder the unprivileged user owns.
    bool MakeOwnedFolder(const QString& path);
    QTemporaryDir dir_;
    QString socket_;
    std::string error_;
};

class PostgresServer : public LocalServer {
  public:
    // The superuser "vorlan" logs in with this password over the socket; PostgreSQL checks it.
    static constexpr const char* kPassword = "pa'ss; word\\1";
    PostgresServer();
    ~PostgresServer() override;
    bool Execute(const QStringList& statements, std::string& error) override;
    int Port() const { return 54329; }

  private:
    QString bin_;
    QString data_;
};

class MariaDbServer : public LocalServer {
  public:
    MariaDbServer();
    ~MariaDbServer() override;
    bool Execute(const QStringList& statements, std::string& error) override;

  private:
    std::unique_ptr<QProcess> server_;
};

}  // namespace vorlan::import::test
