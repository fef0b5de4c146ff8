// For tests that need a real X display: a private virtual X server on a free display.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <initializer_list>

namespace vorlan::testing {

// The set-up installs these programs, so only a build by hand may lack one: the message to skip
// with (under CI, to fail with) when one is missing, empty when all are there.
inline QString MissingPrograms(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (QStandardPaths::findExecutable(QLatin1String(name)).isEmpty()) {
            return QStringLiteral("%1 is missing (scripts/setup-deps.sh installs it)")
                .arg(QLatin1String(name));
        }
    }
    return QString();
}

// Starts Xvfb and returns the name of the display it took (":N"); empty when it did not start.
inline QString StartXvfb(QProcess& server) {
    // The server picks a free display and writes its number to standard output.
    server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("320x240x24")});
    if (!server.waitForStarted(10000)) {
        return QString();
    }
    const QDeadlineTimer deadline(20000);
    while (!server.canReadLine() && !deadline.hasExpired()) {
        server.waitForReadyRead(100);
    }
    return server.canReadLine()
               ? QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed())
               : QString();
}

}  // namespace vorlan::testing
