#include "export/command_line.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/dump_json.h"
#include "export/export_diagram.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs what windows.h declares first.
#include <shellapi.h>
#endif

namespace vorlan {

namespace {

// The arguments after the command. The file layer takes UTF-8 names on Windows, where argv
// holds them in the ANSI code page; the wide command line has every character.
std::vector<std::string> CommandArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr && count == argc) {
        std::vector<std::string> args;
        for (int i = 2; i < count; ++i) {
            args.push_back(QString::fromWCharArray(wide[i]).toStdString());
        }
        ::LocalFree(wide);
        return args;
    }
    ::LocalFree(wide);
#endif
    return std::vector<std::string>(argv + 2, argv + argc);
}

constexpr const char* kUsage =
    "Usage:\n"
    "  vorlan [FILE.pmo...]                   open the editor, with the diagrams named\n"
    "  vorlan --print FILE.pmo                print the diagram on the default printer\n"
    "  vorlan --print-to PRINTER FILE.pmo     print it on the named printer\n"
    "  vorlan --print-to-pdf OUT.pdf FILE.pmo print it into a PDF file as the editor would\n"
    "  vorlan --export OUT IN.pmo [--scale F] [--fit]\n"
    "                                         write a picture of the diagram; the format\n"
    "                                         follows OUT: .svg, .png (F pixels per unit),\n"
    "                                         .pdf (100 units per inch, or --fit to a page)\n"
    "  vorlan --dump IN.pmo                   write the diagram as JSON to standard output\n"
    "  vorlan --help                          show this help\n";

// The tools promise one line on standard error for a failure; the toolkit's own chatter about
// its environment would drown it.
void QuietToolkitMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "vorlan: %s\n", qPrintable(message));
    }
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "vorlan: %s\n", message.c_str());
    return 2;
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

bool ParseScale(const std::string& text, double& scale) {
    char* end = nullptr;
    scale = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
}

int Dump(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail("--dump needs exactly one input file (see --help)");
    }
    VorlanDoc document;
    std::string error;
    if (!Load(args[0], document, error)) {
        return Fail(error);
    }
    const std::string json = DumpDocumentJson(document);
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() ||
        std::fflush(stdout) != 0) {
        return Fail("cannot write to standard output");
    }
    return 0;
}

int Export(int argc, char** argv, const std::vector<std::string>& args) {
    ExportOptions options;
    std::vector<std::string> files;
    bool scaled = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fit") {
            options.fit = true;
        } else if (args[i] == "--scale") {
            if (i + 1 >= args.size() || !ParseScale(args[i + 1], options.scale)) {
                return Fail("--scale needs a number");
            }
            scaled = true;
            ++i;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        return Fail("--export needs an output file and an input file (see --help)");
    }
    // An option the format would silently ignore is a mistake worth telling.
    const std::string format = ExportFormat(files[0]);
    if (options.fit && format != "pdf") {
        return Fail("--fit applies to PDF output only");
    }
    if (scaled && format != "png") {
        return Fail("--scale applies to PNG output only");
    }
    // No display is needed: pick the offscreen platform unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(QuietToolkitMessages);
    QGuiApplication app(argc, argv);
    VorlanDoc document;
    std::string error;
    if (!Load(files[1], document, error)) {
        return Fail(error);
    }
    const ExportResult result = ExportDiagram(document, files[0], options);
    if (!result.ok) {
        return Fail(result.error);
    }
    return 0;
}

}  // namespace

bool IsHeadlessCommand(int argc, char** argv) {
    if (argc < 2) {
        return false;
    }
    const std::string first = argv[1];
    return first == "--export" || first == "--dump" || first == "--help" || first == "-h";
}

int RunHeadlessCommand(int argc, char** argv) {
    const std::string command = argv[1];
    const std::vector<std::string> args = CommandArguments(argc, argv);
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--dump") {
        return Dump(args);
    }
    return Export(argc, argv, args);
}

}  // namespace vorlan
