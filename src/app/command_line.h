#pragma once

#include <QString>
#include <QStringList>

namespace vorlan {

// What the command line asks for: nothing, open a file, or print one and end.
struct ShellCommand {
    enum class Kind { Nothing, Open, Print, PrintTo, PrintToPdf, Invalid };
    Kind kind = Kind::Nothing;
    QString file;       // the first file named
    QStringList files;  // Open: every file named, in order
    QString printer;    // PrintTo
    QString output;     // PrintToPdf
    QString error;      // Invalid: what was wrong
};

// arguments[0] is the program. Accepted: FILE..., --print FILE, --print-to PRINTER FILE,
// --print-to-pdf OUT.pdf FILE; "--" ends the options.
ShellCommand ParseCommandLine(const QStringList& arguments);

// The usage text shown for a command line that makes no sense.
QString CommandLineUsage();

}  // namespace vorlan
