#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

namespace vorlan {

// Where the help page named after the executable may be: beside it, under the installed share
// folder, or in the source tree the program was built from.
QStringList HelpFileCandidates(const QString& executablePath);
// The first candidate that exists, or an empty text.
QString FindHelpFile(const QString& executablePath);

// Opens the help page for the running program; a missing page is reported in a message box.
// False when it could not be opened.
bool OpenHelp(QWidget* owner);

// Tests replace the browser; an empty opener restores the desktop's.
void SetHelpOpener(std::function<bool(const QUrl&)> opener);

}  // namespace vorlan
