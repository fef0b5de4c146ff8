#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace vorlan {

// The file layer's name for a path the toolkit gave: UTF-8 on Windows, the system's own bytes
// elsewhere.
inline std::string FileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

}  // namespace vorlan
