#include "app/shell_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace vorlan {

namespace {

QByteArray ResourceBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

// Whether the file already holds exactly these bytes; reads no more than one byte beyond them.
bool SameContent(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != content.size()) {
        return false;
    }
    return file.read(content.size() + 1) == content;
}

bool WriteIfDifferent(const QString& path, const QByteArray& content) {
    if (SameContent(path, content)) {
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(content);
    return file.commit();
}

void RunQuietly(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        return;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

// The executable quoted for an Exec= value.
QString DesktopExecProgram(const QString& executablePath) {
    // Inside double quotes the desktop entry format escapes ", `, $ and \ with a backslash;
    // the key file format then doubles every backslash once more.
    QString quoted;
    for (const QChar c : executablePath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')) {
            quoted += QStringLiteral("\\\\");
            quoted += c;
        } else if (c == QLatin1Char('\\')) {
            quoted += QStringLiteral("\\\\\\\\");
        } else if (c == QLatin1Char('%')) {
            quoted += QStringLiteral("%%");
        } else {
            quoted += c;
        }
    }
    return QStringLiteral("\"%1\"").arg(quoted);
}

}  // namespace

QString DesktopExecLine(const QString& executablePath) {
    return DesktopExecProgram(executablePath) + QStringLiteral(" %f");
}

std::vector<ShellFile> ShellRegistrationFiles(const QString& executablePath) {
    QByteArray desktop = ResourceBytes(QStringLiteral(":/vorlan/shell/vorlan.desktop"));
    QList<QByteArray> lines = desktop.split('\n');
    // Every command line of the entry (open, and the print action) starts this executable.
    const QByteArray program = DesktopExecProgram(executablePath).toUtf8();
    for (QByteArray& line : lines) {
        if (line.startsWith("Exec=vorlan")) {
            line = "Exec=" + program + line.mid(int(sizeof("Exec=vorlan")) - 1);
        }
    }
    desktop = lines.join('\n');
    return {
        {QStringLiteral("mime/packages/vorlan-pellumo.xml"),
         ResourceBytes(QStringLiteral(":/vorlan/shell/vorlan-pellumo.xml"))},
        {QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-pellumo-document.svg"),
         ResourceBytes(QStringLiteral(":/vorlan/icons/document.svg"))},
        {QStringLiteral("icons/hicolor/scalable/apps/vorlan.svg"),
         ResourceBytes(QStringLiteral(":/vorlan/icons/vorlan.svg"))},
        {QStringLiteral("applications/vorlan.desktop"), desktop},
    };
}

bool RegisterShellFileTypes(const QString& dataHome, const QString& executablePath, bool runTools) {
    if (dataHome.isEmpty()) {
        return false;
    }
    const QDir home(dataHome);
    bool mimeChanged = false;
    bool desktopChanged = false;
    for (const ShellFile& file : ShellRegistrationFiles(executablePath)) {
        if (file.content.isEmpty()) {
            continue;  // the resource is missing: never blank out what is there
        }
        if (WriteIfDifferent(home.filePath(file.relativePath), file.content)) {
            (file.relativePath.startsWith(QLatin1String("applications/")) ? desktopChanged
                                                                          : mimeChanged) = true;
        }
    }
    if (runTools && mimeChanged) {
        RunQuietly(QStringLiteral("update-mime-database"), {home.filePath(QStringLiteral("mime"))});
    }
    if (runTools && desktopChanged) {
        RunQuietly(QStringLiteral("update-desktop-database"),
                   {home.filePath(QStringLiteral("applications"))});
    }
    return mimeChanged || desktopChanged;
}

}  // namespace vorlan
