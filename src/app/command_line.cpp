#include "app/command_line.h"

namespace vorlan {

namespace {

ShellCommand Invalid(const QString& error) {
    ShellCommand command;
    command.kind = ShellCommand::Kind::Invalid;
    command.error = error;
    return command;
}

}  // namespace

ShellCommand ParseCommandLine(const QStringList& arguments) {
    ShellCommand command;
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            files << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (command.kind != ShellCommand::Kind::Nothing) {
            return Invalid(QStringLiteral("Only one print request may be given."));
        }
        if (arg == QLatin1String("--print")) {
            command.kind = ShellCommand::Kind::Print;
        } else if (arg == QLatin1String("--print-to") || arg == QLatin1String("--print-to-pdf")) {
            if (i + 1 >= arguments.size()) {
                return Invalid(QStringLiteral("%1 needs a target and a file.").arg(arg));
            }
            if (arg == QLatin1String("--print-to")) {
                command.kind = ShellCommand::Kind::PrintTo;
                command.printer = arguments[++i];
            } else {
                command.kind = ShellCommand::Kind::PrintToPdf;
                command.output = arguments[++i];
            }
        } else {
            return Invalid(QStringLiteral("Unknown option %1.").arg(arg));
        }
    }
    if (command.kind != ShellCommand::Kind::Nothing) {
        if (files.size() != 1) {
            return Invalid(files.isEmpty() ? QStringLiteral("Printing needs the file to print.")
                                           : QStringLiteral("Only one file can be printed."));
        }
        command.file = files.first();
        return command;
    }
    // Several files, as a terminal or a file manager may pass them, each open in a window.
    if (!files.isEmpty()) {
        command.kind = ShellCommand::Kind::Open;
        command.file = files.first();
        command.files = files;
    }
    return command;
}

QString CommandLineUsage() {
    return QStringLiteral(
        "Usage: vorlan [FILE.pmo...]\n"
        "       vorlan --print FILE.pmo\n"
        "       vorlan --print-to PRINTER FILE.pmo\n"
        "       vorlan --print-to-pdf OUT.pdf FILE.pmo\n"
        "See vorlan --help for the export and dump commands.\n");
}

}  // namespace vorlan
