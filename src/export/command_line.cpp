/*
 * Runs the command-line tools: JSON dump, model check, SQL export and diagram export. Each one
 * loads the document through Load, does its work, and passes a failure to Fail, which prints the
 * message and hands back the exit code. RunSqlExport and RunExport check their options before
 * loading, so a usage mistake is reported even when the input is unreadable too. Only RunExport
 * sets up a Qt application.
 */
#include "export/command_line.h"

#include <QGuiApplication>
#include <cstdio>
#include <optional>

#include "export/dump_json.h"
#include "model/texts.h"
#include "model/vorlan_doc.h"
#include "persist/atomic_file.h"
#include "persist/document_file.h"
#include "sql/ddl_writer.h"
#include "sql/model_check.h"

namespace vorlan {

namespace {

// The tools promise one line on standard error for a failure; the toolkit's own chatter about
// its environment would drown it.
void QuietToolkitMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "vorlan: %s\n", qPrintable(message));
    }
}

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "vorlan: %s\n", message.c_str());
    return code;
}

// Loads as File Open does; a foreign header is an error here, unlike in the editor.
bool Load(const std::string& path, VorlanDoc& document, std::string& error) {
    const LoadResult result = LoadDocumentFile(path, document);
    switch (result.status) {
        case LoadStatus::Ok:
            return true;
        case LoadStatus::NotDiagram:
            error = FillIn(Tr("vorlan::CommandLine", "%1: not a diagram file"), {path});
            return false;
        // Any other status is a failure too; the loader's own message is preferred to the general
        // one.
        default:
            error = result.message.empty()
                        ? FillIn(Tr("vorlan::CommandLine", "%1: cannot be read"), {path})
                        : result.message;
            return false;
    }
}

}  // namespace

int RunDump(const std::string& input) {
    VorlanDoc document;
    std::string error;
    if (!Load(input, document, error)) {
        return Fail(error, ExitWorkFailed);
    }
    const std::string json = DumpDocumentJson(document);
    // Output is buffered, so a full disk or a closed pipe may show up only at the flush; both
    // results are tested.
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() ||
        std::fflush(stdout) != 0) {
        return Fail(Tr("vorlan::CommandLine", "cannot write to standard output"), ExitWorkFailed);
    }
    return ExitSuccess;
}

int RunCheck(const std::string& input, bool json) {
    // Here 1 already means that the check found errors, so failures of the tool itself return 2
    // instead of ExitWorkFailed.
    constexpr int kUnusable = 2;
    VorlanDoc document;
    std::string error;
    if (!Load(input, document, error)) {
        return Fail(error, kUnusable);
    }
    std::string text;
    bool errors = false;
    {
        // The JSON form is read by programs: its messages stay as written.
        std::optional<UntranslatedTexts> asWritten;
        // Must come before CheckModel. The object lives to the end of the block and so covers both
        // the check and the formatting; text and errors are declared outside to outlast it.
        if (json) {
            asWritten.emplace();
        }
        const CheckResult result = CheckModel(document);
        text = json ? FindingsJson(result.findings) : FindingsText(result.findings);
        errors = HasErrors(result.findings);
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        return Fail(Tr("vorlan::CommandLine", "cannot write to standard output"), kUnusable);
    }
    return errors ? 1 : 0;
}

int RunSqlExport(const std::string& output, const std::string& input, const std::string& dialect) {
    const std::optional<SqlDialect> d =
        dialect.empty() ? SqlDialect::PostgreSql : ParseDialect(dialect);
    if (!d) {
        return Fail(FillIn(Tr("vorlan::CommandLine",
                              "unknown dialect %1 (use postgresql, mariadb, sqlite or duckdb)"),
                           {dialect}),
                    ExitUsage);
    }
    VorlanDoc document;
    std::string error;
    if (!Load(input, document, error)) {
        return Fail(error, ExitWorkFailed);
    }
    const CheckResult result = CheckModel(document, *d);
    for (const Finding& f : result.findings) {
        // Findings of other severities do not stop the export.
        if (f.severity == Severity::Error) {
            return Fail(input + ": " + f.message, ExitWorkFailed);
        }
    }
    // The plan is dereferenced here, so CheckModel has to supply one whenever it reports no error.
    const SaveResult saved = WriteFileAtomically(output, WriteDdl(*result.plan, *d));
    if (!saved.ok) {
        return Fail(saved.message, ExitWorkFailed);
    }
    return ExitSuccess;
}

int RunExport(int argc, char** argv, const std::string& output, const std::string& input,
              const ExportOptions& options, bool scaleGiven) {
    // An option the format would silently ignore is a mistake worth telling.
    const std::string format = ExportFormat(output);
    if (format != "svg" && format != "png" && format != "pdf") {
        return Fail(
            FillIn(Tr("vorlan::Export", "unknown output format for %1 (use .svg, .png or .pdf)"),
                   {output}),
            ExitUsage);
    }
    if (options.fit && format != "pdf") {
        return Fail(Tr("vorlan::CommandLine", "--fit applies to PDF output only"), ExitUsage);
    }
    // scaleGiven is needed because options.scale holds a number whether or not the user gave one.
    if (scaleGiven && format != "png") {
        return Fail(Tr("vorlan::CommandLine", "--scale applies to PNG output only"), ExitUsage);
    }
    // Written as a negated comparison so that NaN is refused as well: NaN <= 0.0 would be false
    // and let it through. 64 itself is accepted, 0 is not.
    if (!(options.scale > 0.0) || options.scale > 64.0) {
        return Fail(Tr("vorlan::Export", "the scale must lie above 0 and at most 64"), ExitUsage);
    }
    // No display is needed: pick the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The platform is chosen while QGuiApplication is constructed, so the variable must be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Installed ahead of the application object, so that messages from its start-up are filtered
    // too.
    qInstallMessageHandler(QuietToolkitMessages);
    // Qt keeps a reference to argc, which as a parameter outlives app. The document is declared
    // after app and is therefore destroyed before it.
    QGuiApplication app(argc, argv);
    VorlanDoc document;
    std::string error;
    if (!Load(input, document, error)) {
        return Fail(error, ExitWorkFailed);
    }
    const ExportResult result = ExportDiagram(document, output, options);
    if (!result.ok) {
        return Fail(result.error, ExitWorkFailed);
    }
    return ExitSuccess;
}

}  // namespace vorlan
