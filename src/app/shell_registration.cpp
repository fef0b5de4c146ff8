/*
 * Keeps the desktop entry, file type and icons under a user's data folder in step with the running
 * executable. ShellRegistrationFiles builds the wanted contents, and RegisterShellFileTypes
 * compares them with what is on disk, then writes, removes or leaves each file.
 * ReadRegisteredEntry decides whether an existing entry may be touched, by the marker that
 * ShellRegistrationFiles puts in. The desktop tools run only after something has changed.
 */
#include "app/shell_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace vorlan {

namespace {

// An empty result also stands for a resource that cannot be opened; RegisterShellFileTypes skips
// such a file.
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

// True only when new bytes were committed. False means either that the content already matched or
// that writing failed, so callers learn of changes, not of errors.
bool WriteIfDifferent(const QString& path, const QByteArray& content) {
    if (SameContent(path, content)) {
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file whole
    // and makes commit return false.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(content);
    return file.commit();
}

// A tool that is not installed is passed over silently. The process is detached, so it is not
// waited for and outlives the local QProcess.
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
            // Two backslashes go before the character: $ is stored as \\$, the key file layer
            // reduces that to \$, and the quoting layer to a plain $.
            quoted += QStringLiteral("\\\\");
            quoted += c;
        } else if (c == QLatin1Char('\\')) {
            // A single backslash needs four in the file, halved once by each of the two layers.
            quoted += QStringLiteral("\\\\\\\\");
        } else if (c == QLatin1Char('%')) {
            // A lone percent sign would start a field code such as %f.
            quoted += QStringLiteral("%%");
        } else {
            quoted += c;
        }
    }
    return QStringLiteral("\"%1\"").arg(quoted);
}

// A string value of the key file format: backslash escapes, no quoting.
QString KeyFileString(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            escaped += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            escaped += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            escaped += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\r')) {
            escaped += QStringLiteral("\\r");
        } else {
            escaped += c;
        }
    }
    // Space after the equals sign is ignored by readers, so a leading one must be written as \s: "
    // a b" becomes "\sa b". Inner spaces need no escape.
    if (escaped.startsWith(QLatin1Char(' '))) {
        escaped.replace(0, 1, QStringLiteral("\\s"));
    }
    return escaped;
}

// Reverses KeyFileString. An unknown escape yields the character after the backslash, and a lone
// backslash at the very end is kept.
QString KeyFileUnescape(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        text += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                : next == QLatin1Char('s') ? QChar(QLatin1Char(' '))
                                           : next;
    }
    return text;
}

bool RemoveIfPresent(const QString& path) {
    return QFile::exists(path) && QFile::remove(path);
}

}  // namespace

// The launcher replaces %f with the path of one file to open.
QString DesktopExecLine(const QString& executablePath) {
    return DesktopExecProgram(executablePath) + QStringLiteral(" %f");
}

// Reads back what ShellRegistrationFiles wrote: the marker line makes the entry ours, and TryExec
// names its program. The path comes from TryExec rather than Exec because it carries only key file
// escapes, no quoting.
RegisteredEntry ReadRegisteredEntry(const QByteArray& entry) {
    RegisteredEntry result;
    const QByteArray marker = QByteArray(PerUserEntryKey) + "=per-user";
    for (const QByteArray& line : entry.split('\n')) {
        if (line.trimmed() == marker) {
            result.ours = true;
        } else if (line.startsWith("TryExec=")) {
            result.executable = KeyFileUnescape(QString::fromUtf8(line.mid(8)));
        }
    }
    // Earlier versions wrote their entry, with its print action, without the marker.
    if (!result.ours && entry.contains("\n[Desktop Action print]\nName=Print\nExec=\"") &&
        entry.contains("MimeType=application/x-pellumo-document;")) {
        result.ours = true;
        // With no program named, RegisterShellFileTypes skips its test for another build and
        // brings the entry up to date.
        result.executable.clear();
    }
    // A foreign entry reports no program, even if it has a TryExec line.
    if (!result.ours) {
        result.executable.clear();
    }
    return result;
}

std::vector<ShellFile> ShellRegistrationFiles(const QString& executablePath) {
    QByteArray desktop = ResourceBytes(QStringLiteral(":/vorlan/shell/vorlan.desktop"));
    QList<QByteArray> lines = desktop.split('\n');
    // The entry starts this executable; a launcher hides it should the executable go, until
    // the next start repairs it.
    const QByteArray program = DesktopExecProgram(executablePath).toUtf8();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("Exec=vorlan")) {
            // Only the program name is replaced and the rest of the line is kept: "Exec=vorlan %f"
            // becomes Exec="/opt/bin/vorlan" %f.
            lines[i] = "Exec=" + program + lines[i].mid(int(sizeof("Exec=vorlan")) - 1);
            lines.insert(i + 1, "TryExec=" + KeyFileString(executablePath).toUtf8());
            lines.insert(i + 2, QByteArray(PerUserEntryKey) + "=per-user");
            // Steps over the two lines just inserted.
            i += 2;
        }
    }
    // A missing template is still empty after split and join, so the caller can recognise it.
    desktop = lines.join('\n');
    // Paths are relative to the data folder. Those under applications/ follow the entry's rules in
    // RegisterShellFileTypes, the others those of the type and icons.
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

QStringList InstalledDataFolders() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The user's own folder is taken out, or our own copies there would count as an installation.
    folders.removeAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return folders;
}

// Returns whether any file was written or removed. A failed write counts as no change, and an
// empty data folder does nothing.
bool RegisterShellFileTypes(const QString& dataHome, const QString& executablePath,
                            const QStringList& installedFolders, bool runTools) {
    if (dataHome.isEmpty()) {
        return false;
    }
    const QDir home(dataHome);
    auto installed = [&](const QString& relativePath) {
        for (const QString& folder : installedFolders) {
            // Cleaned paths are compared, so a trailing slash does not make the data folder look
            // like another one.
            if (QDir::cleanPath(folder) != QDir::cleanPath(dataHome) &&
                QFileInfo::exists(QDir(folder).filePath(relativePath))) {
                return true;
            }
        }
        return false;
    };
    // The type's XML file alone decides for the icons too, so type and icons are kept or given up
    // together.
    const bool typeInstalled = installed(QStringLiteral("mime/packages/vorlan-pellumo.xml"));
    bool mimeChanged = false;
    bool desktopChanged = false;
    for (const ShellFile& file : ShellRegistrationFiles(executablePath)) {
        if (file.content.isEmpty()) {
            continue;  // the resource is missing: never blank out what is there
        }
        const QString path = home.filePath(file.relativePath);
        const bool entry = file.relativePath.startsWith(QLatin1String("applications/"));
        // The flag chooses which database tool runs at the end. Below, the work stands left of "||
        // changed"; the other way round, an earlier change would short-circuit it away.
        bool& changed = entry ? desktopChanged : mimeChanged;
        if (!entry) {
            // The type and its icons: our own copies give way to an installed type.
            if (typeInstalled) {
                // Only a copy identical to ours is removed; one with other content stays.
                changed = (SameContent(path, file.content) && QFile::remove(path)) || changed;
            } else {
                changed = WriteIfDifferent(path, file.content) || changed;
            }
            continue;
        }
        QFile existing(path);
        // An entry that cannot be read gives empty content, is not recognised as ours, and is
        // therefore left alone by the next test.
        const QByteArray current =
            existing.open(QIODevice::ReadOnly) ? existing.read(64 * 1024) : QByteArray();
        const RegisteredEntry registered = ReadRegisteredEntry(current);
        if (QFileInfo::exists(path) && !registered.ours) {
            continue;  // the user's own entry
        }
        if (installed(file.relativePath)) {
            changed = (registered.ours && RemoveIfPresent(path)) || changed;
            continue;
        }
        // Another build's entry stays while that build exists; one whose program is gone is
        // repaired to start this one.
        const QFileInfo target(registered.executable);
        // Canonical paths resolve symbolic links, so a link to this same executable is not taken
        // for another build.
        if (registered.ours && !registered.executable.isEmpty() && target.isExecutable() &&
            target.canonicalFilePath() != QFileInfo(executablePath).canonicalFilePath()) {
            continue;
        }
        // Reached when there is no entry yet, or when ours belongs to this executable, names no
        // program or names one that can no longer be run.
        changed = WriteIfDifferent(path, file.content) || changed;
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
