/*
 * Turns the program's arguments into one ShellCommand that says what to do. ReadProgramArguments
 * decodes argv and keeps the raw bytes where file names need them, and FileName later maps a
 * decoded argument back to them. ParseCommandLine runs the Qt parser, answers help and version
 * first, and leaves the rest to Interpret, which checks which options go together and fills in the
 * command. A line that makes no sense comes back as a command of kind Invalid with its error text,
 * so the caller decides how to report it.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <array>

#include "model/texts.h"

#ifdef Q_OS_WIN
#include <windows.h>
// shellapi.h needs what windows.h declares first.
#include <shellapi.h>
#endif

#ifndef VORLAN_VERSION
// Must be a string literal: VersionText joins it to the program name at compile time.
#define VORLAN_VERSION "1.0.0"
#endif

namespace vorlan {

namespace {

// The command line is read before any application object exists, so its texts go through the
// plain translation hook rather than the toolkit's.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Starts from a new ShellCommand, so a line refused halfway, such as an export whose scale is no
// number, hands back none of the fields already filled in.
ShellCommand Invalid(const QString& error) {
    ShellCommand command;
    command.kind = ShellCommand::Kind::Invalid;
    command.error = error;
    return command;
}

// The toolkit's own options, which it takes from the command line when the application object
// is made; with one dash or two. Known here only so that they and their values are no files.
constexpr std::array ToolkitValueOptions = {"platform",      "platformpluginpath",
                                            "platformtheme", "plugin",
                                            "qmljsdebugger", "qwindowgeometry",
                                            "qwindowicon",   "qwindowtitle",
                                            "session",       "style",
                                            "stylesheet",    "display",
                                            "name",          "title",
                                            "geometry",      "visual"};
// Kept apart from the list above because these take no value: registered with one, "--reverse
// a.pmo" would swallow the file name.
constexpr std::array ToolkitFlagOptions = {"reverse", "widgetcount", "nograb",
                                           "dograb",  "sync",        "testability"};

// The options that choose what the program does; at most one of them.
constexpr std::array Actions = {"print", "print-to", "print-to-pdf", "export",
                                "dump",  "import",   "check"};

// An option with a value name, such as PRINTER, takes a value; one without is a flag. The
// descriptions stay empty because the help comes from CommandLineUsage, not from the parser. The
// long names of the actions must match the strings in Actions, or Interpret will not count them.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption print{QStringLiteral("print")};
    QCommandLineOption printTo{QStringLiteral("print-to"), QString(), QStringLiteral("PRINTER")};
    QCommandLineOption printToPdf{QStringLiteral("print-to-pdf"), QString(), QStringLiteral("OUT")};
    QCommandLineOption exportTo{QStringLiteral("export"), QString(), QStringLiteral("OUT")};
    QCommandLineOption scale{QStringLiteral("scale"), QString(), QStringLiteral("F")};
    QCommandLineOption fit{QStringLiteral("fit")};
    QCommandLineOption dump{QStringLiteral("dump")};
    QCommandLineOption importFrom{QStringLiteral("import"), QString(), QStringLiteral("SOURCE")};
    QCommandLineOption schema{QStringLiteral("schema"), QString(), QStringLiteral("NAME")};
    QCommandLineOption table{QStringLiteral("table"), QString(), QStringLiteral("NAME")};
    QCommandLineOption password{QStringLiteral("password")};
    QCommandLineOption check{QStringLiteral("check")};
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption dialect{QStringLiteral("dialect"), QString(), QStringLiteral("D")};
};

void AddOptions(QCommandLineParser& parser, const Options& options) {
    // "-style Fusion" is the toolkit's own spelling: single-dash words are long options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // In this mode a single-dash word is read whole: "-v" is the option v, but "-vh" is looked up
    // as one option named vh, not as v and h.
    parser.addOptions({options.help, options.version, options.print, options.printTo,
                       options.printToPdf, options.exportTo, options.scale, options.fit,
                       options.dump, options.importFrom, options.schema, options.table,
                       options.password, options.check, options.json, options.dialect});
    // An option the parser does not know makes parse() fail, so without these two loops
    // "--platform offscreen" would end as an Invalid command.
    for (const char* name : ToolkitValueOptions) {
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    }
    for (const char* name : ToolkitFlagOptions) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    }
}

// The editor's and the tools' own checks once the words are known.
ShellCommand Interpret(const QCommandLineParser& parser, const Options& options) {
    ShellCommand command;
    int actions = 0;
    // optionNames lists an option once for each time it was given, so both "--print --dump" and
    // "--print --print" count 2 and are refused.
    for (const QString& name : parser.optionNames()) {
        for (const char* action : Actions) {
            actions += name == QLatin1String(action) ? 1 : 0;
        }
    }
    if (actions > 1) {
        return Invalid(Text(
            Tr("vorlan::CommandLine",
               "Only one of --print, --print-to, --print-to-pdf, --export, --dump, --import and "
               "--check may be given.")));
    }
    const QStringList files = parser.positionalArguments();
    const bool exporting = parser.isSet(options.exportTo);
    // The options that belong to one action are checked before any action is chosen, so "--print
    // --fit a.pmo" is an error instead of a --fit that is silently ignored.
    if (!exporting && (parser.isSet(options.scale) || parser.isSet(options.fit))) {
        return Invalid(Text(Tr("vorlan::CommandLine", "--scale and --fit go with --export only.")));
    }
    if (!exporting && parser.isSet(options.dialect)) {
        return Invalid(Text(Tr("vorlan::CommandLine", "--dialect goes with --export only.")));
    }
    if (!parser.isSet(options.check) && parser.isSet(options.json)) {
        return Invalid(Text(Tr("vorlan::CommandLine", "--json goes with --check only.")));
    }
    if (parser.isSet(options.check)) {
        if (files.size() != 1) {
            return Invalid(Text(
                Tr("vorlan::CommandLine", "--check needs exactly one input file (see --help).")));
        }
        // Check and import return from their own blocks; export, dump, printing and opening run on
        // to the end, where file is set.
        command.kind = ShellCommand::Kind::Check;
        command.file = files.first();
        command.json = parser.isSet(options.json);
        return command;
    }
    const bool importing = parser.isSet(options.importFrom);
    if (!importing && (parser.isSet(options.schema) || parser.isSet(options.table) ||
                       parser.isSet(options.password))) {
        return Invalid(Text(
            Tr("vorlan::CommandLine", "--schema, --table and --password go with --import only.")));
    }
    if (importing) {
        if (files.size() != 1) {
            return Invalid(Text(Tr("vorlan::CommandLine",
                                   "--import needs a source and an output file (see --help).")));
        }
        // The source is the option's value, so the one positional argument is the output:
        // "--import shop.db out.pmo" gives source shop.db and output out.pmo.
        command.kind = ShellCommand::Kind::Import;
        command.source = parser.value(options.importFrom);
        command.output = files.first();
        command.schema = parser.value(options.schema);
        // values() collects each --table given, in order; value() would return only the last.
        command.tables = parser.values(options.table);
        // A flag without a value: the command line asks for a password to be read but does not
        // carry it.
        command.askPassword = parser.isSet(options.password);
        return command;
    }
    if (exporting) {
        if (files.size() != 1) {
            return Invalid(
                Text(Tr("vorlan::CommandLine",
                        "--export needs an output file and an input file (see --help).")));
        }
        command.kind = ShellCommand::Kind::Export;
        // The other way round from import: the option's value is the output, and the positional
        // argument becomes the input file at the end of the function.
        command.output = parser.value(options.exportTo);
        command.fit = parser.isSet(options.fit);
        // Taken as typed, and empty when --dialect was not given.
        command.dialect = parser.value(options.dialect);
        if (parser.isSet(options.scale)) {
            bool ok = false;
            command.scale = parser.value(options.scale).toDouble(&ok);
            if (!ok) {
                return Invalid(Text(Tr("vorlan::CommandLine", "--scale needs a number.")));
            }
            // Tells a scale that was typed from the one a new ShellCommand starts with.
            command.scaleGiven = true;
        }
    } else if (parser.isSet(options.dump)) {
        if (files.size() != 1) {
            return Invalid(Text(
                Tr("vorlan::CommandLine", "--dump needs exactly one input file (see --help).")));
        }
        command.kind = ShellCommand::Kind::Dump;
    } else if (actions == 1) {
        // Check, import, export and dump are dealt with above, so a single action left here is one
        // of the three ways to print, and the last else below can only be --print.
        if (files.size() != 1) {
            return Invalid(
                files.isEmpty()
                    ? Text(Tr("vorlan::CommandLine", "Printing needs the file to print."))
                    : Text(Tr("vorlan::CommandLine", "Only one file can be printed.")));
        }
        if (parser.isSet(options.printTo)) {
            command.kind = ShellCommand::Kind::PrintTo;
            command.printer = parser.value(options.printTo);
        } else if (parser.isSet(options.printToPdf)) {
            command.kind = ShellCommand::Kind::PrintToPdf;
            command.output = parser.value(options.printToPdf);
        } else {
            command.kind = ShellCommand::Kind::Print;
        }
    } else if (!files.isEmpty()) {
        // Several files, as a terminal or a file manager may pass them, each open in a window.
        command.kind = ShellCommand::Kind::Open;
        // Reached only without an action. With no files either, no branch runs and the kind stays
        // as a new ShellCommand has it.
        command.files = files;
    }
    // For Open this repeats the first entry of files: "a.pmo b.pmo" gives both in files and a.pmo
    // in file.
    if (!files.isEmpty()) {
        command.file = files.first();
    }
    return command;
}

}  // namespace

// The first entry of arguments must be the program's name, as in argv: the parser skips it, so a
// list without it would lose its first real argument.
ShellCommand ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options;
    AddOptions(parser, options);
    // The result is kept rather than acted on at once: "--help --bogus" fails to parse, yet the
    // parser has still noted --help, and the user gets the help.
    const bool parsed = parser.parse(arguments);
    // Help and the version answer wherever they stand, whatever else the line holds.
    if (parser.isSet(options.help)) {
        ShellCommand command;
        command.kind = ShellCommand::Kind::Help;
        return command;
    }
    if (parser.isSet(options.version)) {
        ShellCommand command;
        command.kind = ShellCommand::Kind::Version;
        return command;
    }
    if (!parsed) {
        return Invalid(parser.errorText());
    }
    return Interpret(parser, options);
}

// The kinds not listed, Open and the three for printing, give false. A new kind does so too until
// it is added here.
bool IsHeadless(const ShellCommand& command) {
    using Kind = ShellCommand::Kind;
    return command.kind == Kind::Export || command.kind == Kind::Dump ||
           command.kind == Kind::Import || command.kind == Kind::Check ||
           command.kind == Kind::Help || command.kind == Kind::Version ||
           command.kind == Kind::Invalid;
}

// Written by hand and tied to nothing above: a change to Options or to the rules in Interpret has
// to be repeated here. The adjacent literals form one string, so the whole help is translated as a
// single text.
QString CommandLineUsage() {
    return Text(Tr(
        "vorlan::CommandLine",
        "Usage: vorlan [FILE.pmo...]                   open the editor, with the diagrams named\n"
        "       vorlan --print FILE.pmo                print the diagram on the default printer\n"
        "       vorlan --print-to PRINTER FILE.pmo     print it on the named printer\n"
        "       vorlan --print-to-pdf OUT.pdf FILE.pmo print it into a PDF file as the editor\n"
        "                                              would\n"
        "       vorlan --export OUT IN.pmo [--scale F] [--fit]\n"
        "                                              write a picture of the diagram; the\n"
        "                                              format follows OUT: .svg, .png (F pixels\n"
        "                                              per unit), .pdf (100 units per inch, or\n"
        "                                              --fit to a page)\n"
        "       vorlan --export OUT.sql IN.pmo [--dialect D]\n"
        "                                              write the diagram as SQL DDL for D:\n"
        "                                              postgresql (the default), mariadb,\n"
        "                                              sqlite or duckdb; refused when the\n"
        "                                              model check finds errors\n"
        "       vorlan --check IN.pmo [--json]         the model check's errors and warnings;\n"
        "                                              exit 0 without errors, 1 with errors, 2\n"
        "                                              for unusable input\n"
        "       vorlan --dump IN.pmo                   write the diagram as JSON to standard\n"
        "                                              output\n"
        "       vorlan --import SOURCE OUT.pmo [--schema NAME] [--table NAME]... [--password]\n"
        "                                              read a SQLite file, a PostgreSQL .sql\n"
        "                                              script, postgresql://user@host:port/db\n"
        "                                              (?host=/socket/dir) or\n"
        "                                              mariadb://user@host:port/db\n"
        "                                              (?host=/socket/file, or its dir for its\n"
        "                                              mysqld.sock) and write it as a diagram;\n"
        "                                              names not found are noted; --password\n"
        "                                              reads the password from standard input\n"
        "       vorlan --help | -h                     show this help\n"
        "       vorlan --version | -v                  show the version\n"
        "The toolkit's own options (--style S, --platform P, ...) are accepted too.\n"
        "Exit codes: 0 success, 1 the work failed (unreadable input, unwritable output),\n"
        "2 a command line that makes no sense.\n"));
}

QString VersionText() {
    return QStringLiteral("Vorlan " VORLAN_VERSION);
}

// Gives the name to open a file by. Outside Windows a name is a string of bytes that need not be
// valid text, and decoding can lose some of them, so the bytes saved from argv are preferred to
// encoding the text again.
std::string ProgramArguments::FileName(const QString& argument) const {
#ifdef Q_OS_WIN
    return argument.toStdString();
#else
    // Only whole arguments are keys. With "--export=out.svg" the value out.svg is not found, and
    // encodeName makes the name from the text.
    const auto found = bytes.find(argument);
    return found != bytes.end() ? found->second : QFile::encodeName(argument).toStdString();
#endif
}

ProgramArguments ReadProgramArguments(int argc, char** argv) {
    ProgramArguments arguments;
#ifdef Q_OS_WIN
    // argv holds the names in the ANSI code page; the wide command line has every character.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // The wide list is used only if it has as many entries as argv; otherwise, or when the call
    // failed, the loop over argv below does the work.
    if (wide != nullptr && count == argc) {
        for (int i = 0; i < count; ++i) {
            arguments.text << QString::fromWCharArray(wide[i]);
        }
        ::LocalFree(wide);
        // bytes stays empty on this path, which is enough because FileName does not read it on
        // Windows.
        return arguments;
    }
    ::LocalFree(wide);
#endif
    for (int i = 0; i < argc; ++i) {
        const QString text = QString::fromLocal8Bit(argv[i]);
        arguments.text << text;
        // Keyed by the decoded text, since that is the form in which FileName gets an argument
        // back after parsing.
        arguments.bytes.emplace(text, std::string(argv[i]));
    }
    return arguments;
}

}  // namespace vorlan
