#include "export/command_line.h"

#include <QGuiApplication>
#include <cstdio>

#include "export/dump_json.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace vorlan {

namespace {

// The tools promise one line on standard error for a failure; the toolkit's own chatter about
// its environment would drown it.
void QuietToolkitMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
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
            error = path + ": not a diagram file";
            return false;
        default:
            error = result.message.empty() ? path + ": cannot be read" : result.message;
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
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() ||
        std::fflush(stdout) != 0) {
        return Fail("cannot write to standard output", ExitWorkFailed);
    }
    return ExitSuccess;
}

int RunExport(int argc, char** argv, const std::string& output, const std::string& input,
              const ExportOptions& options, bool scaleGiven) {
    // An option the format would silently ignore is a mistake worth telling.
    const std::string format = ExportFormat(output);
    if (format != "svg" && format != "png" && format != "pdf") {
        return Fail("unknown output format for " + output + " (use .svg, .png or .pdf)", ExitUsage);
    }
    if (options.fit && format != "pdf") {
        return Fail("--fit applies to PDF output only", ExitUsage);
    }
    if (scaleGiven && format != "png") {
        return Fail("--scale applies to PNG output only", ExitUsage);
    }
    if (!(options.scale > 0.0) || options.scale > 64.0) {
        return Fail("the scale must lie above 0 and at most 64", ExitUsage);
    }
    // No display is needed: pick the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(QuietToolkitMessages);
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
