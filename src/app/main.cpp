#include <QApplication>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_probe.h"
#include "app/instance_channel.h"
#include "app/translations.h"
#include "app/vorlan_app.h"
#include "export/command_line.h"
#include "export/import_command.h"
#include "model/texts.h"

namespace {

bool IsPrinting(const vorlan::ShellCommand& command) {
    using Kind = vorlan::ShellCommand::Kind;
    return command.kind == Kind::Print || command.kind == Kind::PrintTo ||
           command.kind == Kind::PrintToPdf;
}

// Printing from the command line opens no window, so it needs no display either: without one
// it runs offscreen instead of failing to start.
void PrintWithoutDisplay(const vorlan::ShellCommand& command) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (IsPrinting(command) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#else
    (void)command;
#endif
}

// A file opened from the desktop while the editor runs already opens in that editor, and this
// start ends. A start that opens an editor listens for the starts after it, unless another
// editor does already; printing runs on its own.
std::unique_ptr<vorlan::InstanceChannel> HandOverOrListen(const vorlan::ShellCommand& command,
                                                          bool& handedOver) {
    handedOver = false;
    if (IsPrinting(command)) {
        return nullptr;
    }
    auto channel =
        std::make_unique<vorlan::InstanceChannel>(vorlan::InstanceChannel::UserChannelName());
    const bool opens = command.kind == vorlan::ShellCommand::Kind::Open;
    if (opens && channel->HandOver(command.files)) {
        handedOver = true;
        return nullptr;
    }
    // Several files opened at once from the desktop start several copies together: the one
    // that listens first gets the others' files.
    if (!channel->Listen() && opens && channel->HandOver(command.files)) {
        handedOver = true;
        return nullptr;
    }
    return channel;
}

// The commands that need no window system, nor a display: they run before it is touched.
int RunHeadlessCommand(const vorlan::ShellCommand& command,
                       const vorlan::ProgramArguments& arguments, int argc, char** argv) {
    using Kind = vorlan::ShellCommand::Kind;
    switch (command.kind) {
        case Kind::Help:
            std::fputs(qPrintable(vorlan::CommandLineUsage()), stdout);
            return vorlan::ExitSuccess;
        case Kind::Version:
            std::printf("%s\n", qPrintable(vorlan::VersionText()));
            return vorlan::ExitSuccess;
        case Kind::Dump:
            return vorlan::RunDump(arguments.FileName(command.file));
        case Kind::Import: {
            std::vector<std::string> tables;
            for (const QString& table : command.tables) {
                tables.push_back(table.toStdString());
            }
            return vorlan::RunImport(argc, argv, arguments.FileName(command.source),
                                     arguments.FileName(command.output),
                                     command.schema.toStdString(), tables, command.askPassword);
        }
        case Kind::Check:
            return vorlan::RunCheck(arguments.FileName(command.file), command.json);
        case Kind::Export: {
            if (command.output.endsWith(QStringLiteral(".sql"), Qt::CaseInsensitive)) {
                if (command.scaleGiven || command.fit) {
                    std::fprintf(stderr, "vorlan: %s\n",
                                 vorlan::Tr("vorlan::CommandLine",
                                            "--scale and --fit apply to pictures only")
                                     .c_str());
                    return vorlan::ExitUsage;
                }
                return vorlan::RunSqlExport(arguments.FileName(command.output),
                                            arguments.FileName(command.file),
                                            command.dialect.toStdString());
            }
            if (!command.dialect.isEmpty()) {
                std::fprintf(
                    stderr, "vorlan: %s\n",
                    vorlan::Tr("vorlan::CommandLine", "--dialect applies to SQL output (.sql) only")
                        .c_str());
                return vorlan::ExitUsage;
            }
            vorlan::ExportOptions options;
            options.scale = command.scale;
            options.fit = command.fit;
            return vorlan::RunExport(argc, argv, arguments.FileName(command.output),
                                     arguments.FileName(command.file), options, command.scaleGiven);
        }
        default: {
            // A command line that makes no sense needs no window to say so. The toolkit's own
            // words for it (an unknown option) are in the user's language only through an
            // application object, and one that touches no display is enough.
            QCoreApplication qtApp(argc, argv);
            vorlan::AttachTranslations();
            std::fprintf(stderr, "vorlan: %s\n%s",
                         qPrintable(vorlan::ParseCommandLine(arguments.text).error),
                         qPrintable(vorlan::CommandLineUsage()));
            return vorlan::ExitUsage;
        }
    }
}

// A command line that makes no sense is answered with its reason and then the usage, whoever
// found it. The check's 2 means unusable input, not a wrong command line.
int RunHeadless(const vorlan::ShellCommand& command, const vorlan::ProgramArguments& arguments,
                int argc, char** argv) {
    const int code = RunHeadlessCommand(command, arguments, argc, argv);
    using Kind = vorlan::ShellCommand::Kind;
    if (code == vorlan::ExitUsage &&
        (command.kind == Kind::Export || command.kind == Kind::Import)) {
        std::fputs(qPrintable(vorlan::CommandLineUsage()), stderr);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // The messages of the command line and of the headless tools are in the user's language
    // too, and they come before any application object.
    vorlan::InstallTranslations();
    const vorlan::ProgramArguments arguments = vorlan::ReadProgramArguments(argc, argv);
    const vorlan::ShellCommand command = vorlan::ParseCommandLine(arguments.text);
    if (vorlan::IsHeadless(command)) {
        return RunHeadless(command, arguments, argc, argv);
    }
    PrintWithoutDisplay(command);
    // Qt ends the program with an abort when the X display refuses it: say why instead.
    if (vorlan::UsesXDisplay(arguments.text) && !vorlan::XDisplayReachable()) {
        const QString display = qEnvironmentVariable("DISPLAY");
        const std::string shown = display.isEmpty()
                                      ? vorlan::Tr("vorlan::CommandLine", "(DISPLAY is not set)")
                                      : QStringLiteral("\"%1\"").arg(display).toStdString();
        std::fprintf(stderr, "vorlan: %s\n",
                     vorlan::FillIn(vorlan::Tr("vorlan::CommandLine",
                                               "cannot connect to the X display %1; start it "
                                               "from a desktop session, or with --platform "
                                               "offscreen."),
                                    {shown})
                         .c_str());
        return vorlan::ExitWorkFailed;
    }
    QApplication qtApp(argc, argv);
    vorlan::AttachTranslations();
    bool handedOver = false;
    const std::unique_ptr<vorlan::InstanceChannel> channel = HandOverOrListen(command, handedOver);
    if (handedOver) {
        return 0;
    }
    vorlan::VorlanApp app;
    if (channel) {
        QObject::connect(channel.get(), &vorlan::InstanceChannel::filesReceived, &app,
                         &vorlan::VorlanApp::OpenHandedOverFiles);
    }
    if (!app.InitInstance(QCoreApplication::arguments())) {
        app.ExitInstance();
        return app.ExitCode();
    }
    const int result = QApplication::exec();
    // Later starts get no answer from an editor that is ending, and open their files alone.
    QStringList unopened;
    if (channel) {
        channel->Close();
        unopened = channel->TakeUndelivered();
    }
    const int exitResult = app.ExitInstance();
    // Files handed over while the exit was under way (its save question up) were sent by a
    // start that has ended, trusting this editor to open them: a new editor opens them.
    unopened = app.PendingHandOver() + unopened;
    if (!unopened.isEmpty()) {
        QProcess::startDetached(QCoreApplication::applicationFilePath(), unopened);
    }
    return result != 0 ? result : exitResult;
}
