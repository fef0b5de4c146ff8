/*
 * Finds the program's HTML help page on disk and hands it to the desktop to show. The page takes
 * its name from the executable, so a renamed program looks for a renamed page. OpenHelp uses the
 * first candidate path that is a file and warns in a message box when there is none or when
 * opening fails. An opener kept in a function-local static replaces the desktop call while it is
 * set.
 */
#include "app/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "platform/message_box.h"
#include "platform/text_codec.h"

#ifndef VORLAN_HELP_SOURCE_FILE
#define VORLAN_HELP_SOURCE_FILE ""
#endif

namespace vorlan {

namespace {

// Returned by reference, so SetHelpOpener assigns the very object OpenHelp calls.
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

}  // namespace

QStringList HelpFileCandidates(const QString& executablePath) {
    const QFileInfo exe(executablePath);
    const QString name = exe.completeBaseName() + QStringLiteral(".html");
    const QDir dir = exe.absoluteDir();
    // In order of preference: /opt/bin/vorlan gives /opt/bin/vorlan.html, then
    // /opt/share/vorlan/vorlan.html.
    QStringList candidates = {
        dir.filePath(name),
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/vorlan/") + name)),
    };
    const QString built = QString::fromUtf8(VORLAN_HELP_SOURCE_FILE);
    if (!built.isEmpty()) {
        candidates << built;
    }
    return candidates;
}

QString FindHelpFile(const QString& executablePath) {
    for (const QString& candidate : HelpFileCandidates(executablePath)) {
        // A folder of that name does not count as the page.
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return QString();
}

bool OpenHelp(QWidget* owner) {
    const QString exe = QCoreApplication::applicationFilePath();
    const QString file = FindHelpFile(exe);
    if (file.isEmpty()) {
        const QString name = QFileInfo(exe).completeBaseName() + QStringLiteral(".html");
        ShowMessage(ToLocal(QCoreApplication::translate("vorlan::Help",
                                                        "The help file %1 could not be found.")
                                .arg(name)),
                    MessageIcon::Warning, owner);
        return false;
    }
    // Made absolute first, since a relative candidate would give a URL without a full path.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    const bool opened = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        // The file is there: what failed is starting a program to show it.
        ShowMessage(ToLocal(QCoreApplication::translate("vorlan::Help",
                                                        "No web browser could be started to "
                                                        "show the help file %1. Open it in a "
                                                        "browser yourself.")
                                .arg(QDir::toNativeSeparators(file))),
                    MessageIcon::Warning, owner);
    }
    return opened;
}

void SetHelpOpener(std::function<bool(const QUrl&)> opener) {
    Opener() = std::move(opener);
}

}  // namespace vorlan
