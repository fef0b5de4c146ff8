/*
 * Turns the text a user gives as import source into a SourceAddress, and an address back into
 * words for messages. ParseSourceAddress first decides between a server address and a file path; a
 * server address is then cut into options, database, user, host and port, in that order, so that a
 * separator inside one part is not mistaken for another. Percent escapes are decoded only after
 * the cutting, for the same reason. On false the address may be partly filled and only the error
 * is of use.
 */
#include "import/source_address.h"

#include <algorithm>
#include <cctype>

#include "model/texts.h"

namespace vorlan::import {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Returns -1 for a character that is not a hex digit, which PercentDecode takes as a malformed
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "my%20db" becomes "my db": the digits 2 and 0 give 2 * 16 + 0 = 32, a space. A '+' is kept as it
// is. On false, out holds the part decoded so far.
bool PercentDecode(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: for "a%4" the '%' is at 1, and 1 + 2 reaches the size 3, so it
        // is refused.
        if (i + 2 >= text.size()) {
            return false;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// At most five digits, so std::stoi sees no more than 99999 and cannot overflow. The range check
// comes after the assignment: on false, port may hold a value such as 70000.
bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

}  // namespace

bool ParseSourceAddress(const std::string& text, SourceAddress& address, std::string& error) {
    address = SourceAddress();
    std::string rest;
    // The second entry selects the kind, "p" for PostgreSQL and "m" for MariaDB. The match is
    // case-sensitive and must be at the very start of the text.
    const std::string schemes[][2] = {
        {"postgresql://", "p"}, {"postgres://", "p"}, {"mariadb://", "m"}, {"mysql://", "m"}};
    bool isUri = false;
    for (const auto& scheme : schemes) {
        if (StartsWith(text, scheme[0])) {
            address.kind = scheme[1] == "p" ? SourceKind::PostgreSql : SourceKind::MariaDb;
            rest = text.substr(scheme[0].size());
            isUri = true;
            break;
        }
    }
    if (!isUri) {
        // Without this check, a misspelt or unsupported scheme would be taken for the path of a
        // SQLite file.
        if (text.find("://") != std::string::npos) {
            error = Tr("vorlan::Import",
                       "unknown kind of connection address (use postgresql:// or mariadb://)");
            return false;
        }
        if (text.empty()) {
            error = Tr("vorlan::Import", "no source given");
            return false;
        }
        // Only the ending decides, in any letter case; whether the file exists is not checked
        // here.
        address.kind =
            EndsWithNoCase(text, ".sql") ? SourceKind::SqlScript : SourceKind::SqliteFile;
        address.path = text;
        return true;
    }

    const size_t query = rest.find('?');
    const std::string params = query == std::string::npos ? "" : rest.substr(query + 1);
    rest = rest.substr(0, query);
    const size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    const std::string database = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (!PercentDecode(database, address.database)) {
        error = Tr("vorlan::Import", "malformed percent escape in the database name");
        return false;
    }

    std::string hostPort = authority;
    // The last '@' separates user and host, so "ann@corp@db1" gives the user "ann@corp" on host
    // "db1".
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const std::string userInfo = authority.substr(0, at);
        // Tested before decoding, so a user name that itself contains a colon can be written with
        // %3A.
        if (userInfo.find(':') != std::string::npos) {
            error = address.kind == SourceKind::PostgreSql
                        ? Tr("vorlan::Import",
                             "a password in the connection address is refused, since it would "
                             "show in process lists and shell history; type it when asked, or "
                             "keep it in ~/.pgpass or the libpq service file")
                        : Tr("vorlan::Import",
                             "a password in the connection address is refused, since it would "
                             "show in process lists and shell history; type it when asked");
            return false;
        }
        if (!PercentDecode(userInfo, address.user)) {
            error = Tr("vorlan::Import", "malformed percent escape in the user name");
            return false;
        }
        hostPort = authority.substr(at + 1);
    }
    // An IPv6 address is bracketed: the colon after the bracket starts the port.
    size_t colon = std::string::npos;
    if (!hostPort.empty() && hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos) {
            error = Tr("vorlan::Import", "unclosed bracket in the host");
            return false;
        }
        // The text between the brackets is taken without decoding: "[::1]:5433" gives the host
        // "::1" and the port 5433.
        address.host = hostPort.substr(1, close - 1);
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') {
                error = Tr("vorlan::Import", "malformed host");
                return false;
            }
            colon = close + 1;
        }
    } else {
        // Without a colon this is npos, and substr then takes the whole text as the host.
        colon = hostPort.find(':');
        if (!PercentDecode(hostPort.substr(0, colon), address.host)) {
            error = Tr("vorlan::Import", "malformed percent escape in the host");
            return false;
        }
    }
    // A colon with nothing after it is an error too, since ParsePort refuses empty text. Without a
    // colon the port keeps its default.
    if (colon != std::string::npos && !ParsePort(hostPort.substr(colon + 1), address.port)) {
        error = Tr("vorlan::Import", "the port must be a number from 1 to 65535");
        return false;
    }

    size_t start = 0;
    // Options are applied from left to right over what the authority gave, so
    // "ann@db1/shop?user=bob" ends with the user bob, and the last of two equal keys wins. Empty
    // pairs, as in "a=1&&b=2", are skipped.
    while (start < params.size()) {
        size_t end = params.find('&', start);
        if (end == std::string::npos) {
            end = params.size();
        }
        const std::string pair = params.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        const size_t equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        std::string value;
        // An option needs its '=', though the value after it may be empty. The key is compared as
        // written, without decoding.
        if (equals == std::string::npos || !PercentDecode(pair.substr(equals + 1), value)) {
            error = FillIn(
                Tr("vorlan::Import", "malformed option \"%1\" in the connection address"), {key});
            return false;
        }
        if (key == "host") {
            address.host = value;
        } else if (key == "port") {
            if (!ParsePort(value, address.port)) {
                error = Tr("vorlan::Import", "the port must be a number from 1 to 65535");
                return false;
            }
        } else if (key == "user") {
            // For MariaDB a service option falls through to the unknown option error, since
            // services belong to libpq.
            address.user = value;
        } else if (key == "service" && address.kind == SourceKind::PostgreSql) {
            address.service = value;
        } else if (key == "password") {
            error = Tr("vorlan::Import",
                       "a password in the connection address is refused; type it when asked");
            return false;
        } else {
            error = FillIn(Tr("vorlan::Import", "unknown option \"%1\" in the connection address"),
                           {key});
            return false;
        }
    }
    // A libpq service can supply the database name, so one of the two is enough.
    if (address.database.empty() && address.service.empty()) {
        error = Tr("vorlan::Import", "the connection address names no database");
        return false;
    }
    return true;
}

// Builds the source's name for error messages from the parts that are set, for example: PostgreSQL
// database "shop" on db1 port 5433 as ann. For a file it is just the path.
std::string DescribeSource(const SourceAddress& address) {
    switch (address.kind) {
        case SourceKind::SqliteFile:
        case SourceKind::SqlScript:
            return address.path;
        default:
            break;
    }
    std::string text = FillIn(address.kind == SourceKind::PostgreSql
                                  ? Tr("vorlan::Import", "PostgreSQL database \"%1\"")
                                  : Tr("vorlan::Import", "MariaDB database \"%1\""),
                              {address.database});
    if (!address.service.empty()) {
        text += FillIn(Tr("vorlan::Import", " of service \"%1\""), {address.service});
    }
    if (!address.host.empty()) {
        text += FillIn(Tr("vorlan::Import", " on %1"), {address.host});
    }
    if (address.port != 0) {
        text += FillIn(Tr("vorlan::Import", " port %1"), {std::to_string(address.port)});
    }
    if (!address.user.empty()) {
        text += FillIn(Tr("vorlan::Import", " as %1"), {address.user});
    }
    return text;
}

}  // namespace vorlan::import
