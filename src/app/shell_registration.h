#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace vorlan {

inline constexpr const char* DocumentMimeType = "application/x-pellumo-document";

// One file of the per-user registration, relative to the user's data folder.
struct ShellFile {
    QString relativePath;
    QByteArray content;
};

// The MIME type for "*.pmo", its icon, the program's icon and a desktop entry that starts
// the given executable.
std::vector<ShellFile> ShellRegistrationFiles(const QString& executablePath);

// Registers the document type for the current user under dataHome (XDG_DATA_HOME): writes only
// the files whose content differs and refreshes the desktop's caches only when something changed
// and the tools exist. True when something changed. Failures are silent: the editor works the
// same without the registration.
bool RegisterShellFileTypes(const QString& dataHome, const QString& executablePath,
                            bool runTools = true);

// The Exec= value that starts the executable with one file, quoted as desktop entries require.
QString DesktopExecLine(const QString& executablePath);

}  // namespace vorlan
