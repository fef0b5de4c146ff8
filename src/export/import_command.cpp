/*
 * Runs an import from the command line: it checks the arguments, reads a schema from a script or a
 * database catalog, filters it, builds a diagram and saves it. Errors and notes go to standard
 * error and the result is an exit code. The output file is touched only by the last step, so an
 * earlier failure leaves it alone. ReadImportSchema holds the reading and filtering apart from the
 * argument checks and the saving.
 */
#include "export/import_command.h"

#include "export/command_line.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <memory>

#include "import/qt/catalog_reader.h"
#include "import/source_address.h"
#include "import/to_diagram.h"
#include "model/texts.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

#ifdef VORLAN_HAVE_DDL_IMPORT
#include "import/ddl/ddl_script.h"
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace vorlan {

namespace {

// Returns the code it is given, so that a caller can report and leave in one statement.
int Fail(const std::string& message, int code = ExitWorkFailed) {
    std::fprintf(stderr, "vorlan: %s\n", message.c_str());
    return code;
}

// One line from standard input, not echoed when it is a terminal.
std::string ReadPassword() {
#ifdef _WIN32
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // Fails when input is redirected from a file or pipe; then there is neither a prompt nor a
    // mode to restore.
    const bool console = ::GetConsoleMode(input, &mode);
    if (console) {
        std::fputs(Tr("vorlan::CommandLine", "Password: ").c_str(), stderr);
        ::SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
    }
#else
    termios saved{};
    // The saved settings are needed for the restore below, so a terminal whose settings cannot be
    // read is treated like a pipe.
    const bool console = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (console) {
        std::fputs(Tr("vorlan::CommandLine", "Password: ").c_str(), stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
#endif
    // At end of input this stays empty, and an empty password is returned.
    std::string password;
    std::getline(std::cin, password);
    // Piped text with Windows line ends leaves a carriage return that is not part of the password.
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    if (console) {
#ifdef _WIN32
        ::SetConsoleMode(input, mode);
#else
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
#endif
        // The user's Enter was not echoed, so the line break is supplied here.
        std::fputs("\n", stderr);
    }
    return password;
}

}  // namespace

// On false, `error` holds the reason. True does not promise any tables; the caller has to test for
// an empty schema.
bool ReadImportSchema(const import::CatalogRequest& request, const std::vector<std::string>& tables,
                      import::Schema& schema, import::Report& report, std::string& error) {
    if (request.address.kind == import::SourceKind::SqlScript) {
#ifdef VORLAN_HAVE_DDL_IMPORT
        if (!import::ReadDdlScriptFile(request.address.path, schema, report, error)) {
            return false;
        }
#else
        error = Tr("vorlan::CommandLine",
                   "this build cannot read SQL scripts (it was made without libpg_query)");
        return false;
#endif
    } else if (!import::ReadCatalog(request, schema, error)) {
        return false;
    }
    if (!request.schema.empty() || !tables.empty()) {
        import::Report notFound;
        // A script is read without the schema name, so this is where that name takes effect for
        // scripts.
        schema = import::FilterSchema(schema, request.schema, tables, notFound);
        if (schema.tables.empty() && !notFound.notes.empty()) {
            // Nothing is left to import: the names that were not found are the reason.
            std::string missing;
            for (const std::string& note : notFound.notes) {
                missing += (missing.empty() ? "" : "; ") + note;
            }
            error = FillIn(Tr("vorlan::Import", "nothing to import from %1: %2"),
                           {import::DescribeSource(request.address), missing});
            return false;
        }
        // Some tables remain, so names that were not found become notes and the import goes on.
        report.notes.insert(report.notes.end(), notFound.notes.begin(), notFound.notes.end());
    }
    return true;
}

int RunImport(int argc, char** argv, const std::string& source, const std::string& output,
              const std::string& schemaName, const std::vector<std::string>& tables,
              bool askPassword) {
    import::SourceAddress address;
    std::string error;
    // Mistakes in the arguments end with ExitUsage, while failures in reading or saving end with
    // ExitWorkFailed.
    if (!import::ParseSourceAddress(source, address, error)) {
        return Fail(error, ExitUsage);
    }
    const bool server = address.kind == import::SourceKind::PostgreSql ||
                        address.kind == import::SourceKind::MariaDb;
    if (askPassword && !server) {
        return Fail(Tr("vorlan::CommandLine", "--password applies to database servers only"),
                    ExitUsage);
    }
    if (!schemaName.empty() && address.kind == import::SourceKind::SqliteFile) {
        return Fail(Tr("vorlan::CommandLine", "--schema does not apply to SQLite files"),
                    ExitUsage);
    }

    import::Schema schema;
    import::Report report;
    // Qt SQL loads its drivers through an application object; scripts need none.
    std::unique_ptr<QCoreApplication> app;
    if (address.kind != import::SourceKind::SqlScript) {
        // The application keeps a reference to argc, which as a parameter outlives it.
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    import::CatalogRequest request;
    request.address = address;
    request.schema = schemaName;
    // Asked for only after the argument checks, so that a wrong command fails without a prompt.
    if (askPassword) {
        request.password = ReadPassword();
    }
    if (!ReadImportSchema(request, tables, schema, report, error)) {
        return Fail(error);
    }
    if (schema.tables.empty()) {
        return Fail(FillIn(Tr("vorlan::CommandLine", "%1: no tables to import"),
                           {import::DescribeSource(address)}));
    }

    VorlanDoc document;
    import::ImportIntoDocument(schema, document, report);
    // Printed before saving, so the notes appear even when the save fails.
    for (const std::string& note : report.notes) {
        std::fprintf(stderr, "vorlan: %s\n", note.c_str());
    }
    const SaveResult saved = SaveDocumentFile(document, output);
    if (!saved.ok) {
        return Fail(saved.message);
    }
    return ExitSuccess;
}

}  // namespace vorlan
