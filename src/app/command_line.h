#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <string>

#include "export/command_line.h"  // the exit codes

namespace vorlan {

// What the command line asks for.
struct ShellCommand {
    enum class Kind {
        Nothing,     // start the editor with no document
        Open,        // start the editor with the files
        Print,       // print one file on the default printer and end
        PrintTo,     // ... on the named printer
        PrintToPdf,  // ... into a PDF file
        Export,      // headless: write a picture of the diagram
        Dump,        // headless: the diagram as JSON on standard output
        Import,      // headless: a database schema or a DDL script written as a diagram
        Check,       // headless: the model check's findings on standard output
        Help,
        Version,
        Invalid
    };
    Kind kind = Kind::Nothing;
    QString file;       // the (first) input file
    QStringList files;  // Open: every file named, in order
    QString printer;    // PrintTo
    QString output;     // PrintToPdf and Export
    double scale = 1.0;
    bool scaleGiven = false;   // Export: --scale was given
    bool fit = false;          // Export: --fit
    QString source;            // Import: the file or connection address read
    QString schema;            // Import: --schema
    QStringList tables;        // Import: every --table
    bool askPassword = false;  // Import: --password
    QString dialect;           // Export to .sql: --dialect, empty for the default
    bool json = false;         // Check: --json
    QString error;             // Invalid: what was wrong
};

// Parses arguments (arguments[0] is the program). The toolkit's own options (-style Fusion,
// --platform offscreen and the like) are recognised and left to the toolkit, never taken for
// files; "--" ends the options. Needs no application object.
ShellCommand ParseCommandLine(const QStringList& arguments);

// Whether the command runs without the editor's window system (export, dump, help, version).
bool IsHeadless(const ShellCommand& command);

// The usage text for --help and for a command line that makes no sense.
QString CommandLineUsage();

// "Vorlan 1.0.0".
QString VersionText();

// The program's arguments as text, and the system's own bytes of each, so that a file name
// that is not valid in the locale's encoding still reaches the file layer unchanged.
struct ProgramArguments {
    QStringList text;
    std::map<QString, std::string> bytes;
    // The file layer's name for an argument (see persist/file_path.h).
    std::string FileName(const QString& argument) const;
};
ProgramArguments ReadProgramArguments(int argc, char** argv);

}  // namespace vorlan
