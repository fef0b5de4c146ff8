#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vorlan {

inline constexpr const char* DocumentMimeType = "application/x-pellumo-document";

// One file of the per-user registration, relative to the user's data folder.
struct ShellFile {
    QString relativePath;
    QByteArray content;
};

// The key that marks a desktop entry as the editor's own per-user registration; an entry
// without it belongs to the user (or an installation) and is never touched.
inline constexpr const char* PerUserEntryKey = "X-Vorlan-Registration";

// The MIME type for "*.pmo", its icon, the program's icon and a desktop entry that starts
// the given executable.
std::vector<ShellFile> ShellRegistrationFiles(const QString& executablePath);

// The data folders of the installed desktop files (XDG_DATA_DIRS), without the user's own.
QStringList InstalledDataFolders();

// Registers the document type for the current user under dataHome (XDG_DATA_HOME), so that
// double-clicking a .pmo file opens it:
// - what an installation under installedFolders provides is not registered again, and a
//   per-user copy made earlier is removed (it would shadow the installed one);
// - the per-user entry keeps pointing at the executable that made it while that exists, and is
//   repaired to point at this one once it is gone; an entry the user wrote is left alone.
// Writes only the files whose content differs and refreshes the desktop's caches only when
// something changed and the tools exist. True when something changed. Failures are silent:
// the editor works the same without the registration.
bool RegisterShellFileTypes(const QString& dataHome, const QString& executablePath,
                            const QStringList& installedFolders, bool runTools = true);

// The Exec= value that starts the executable with one file, quoted as desktop entries require.
QString DesktopExecLine(const QString& executablePath);

// Whether a desktop entry is the editor's own per-user registration, and which executable it
// starts (empty when an older version made it without saying).
struct RegisteredEntry {
    bool ours = false;
    QString executable;
};
RegisteredEntry ReadRegisteredEntry(const QByteArray& entry);

}  // namespace vorlan
