#pragma once

#include <string>

namespace vorlan::import {

enum class SourceKind { SqliteFile, SqlScript, PostgreSql, MariaDb };

// Where an import reads from. A connection never carries a password: the user types it into
// the dialog, or PostgreSQL takes it from the libpq password or service file.
struct SourceAddress {
    SourceKind kind = SourceKind::SqliteFile;
    std::string path;  // the file, for SQLite files and scripts
    std::string user;
    // A name, an address, or (starting with '/') a socket folder; for MariaDB also the socket
    // file itself, a folder meaning its mysqld.sock.
    std::string host;
    int port = 0;  // 0: the driver's default
    std::string database;
    std::string service;  // PostgreSQL: a section of the libpq service file
};

// Reads "postgresql://user@host:port/db?host=/socket/folder&service=name",
// "mariadb://user@host:port/db?host=/socket/folder", a ".sql" script or a SQLite file. Parts
// of an address may be percent-encoded. False with a sentence in error when the address is
// malformed or holds a password.
bool ParseSourceAddress(const std::string& text, SourceAddress& address, std::string& error);

// The address without anything secret, for messages.
std::string DescribeSource(const SourceAddress& address);

}  // namespace vorlan::import
