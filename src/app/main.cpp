#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/vorlan_app.h"
#ifdef VORLAN_HAS_EXPORT
#include "export/command_line.h"
#endif

namespace {

// Printing from the command line opens no window, so it needs no display either: without one
// it runs offscreen instead of failing to start.
void PrintWithoutDisplay(const vorlan::ShellCommand& command) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    using Kind = vorlan::ShellCommand::Kind;
    const bool printing = command.kind == Kind::Print || command.kind == Kind::PrintTo ||
                          command.kind == Kind::PrintToPdf;
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#else
    (void)command;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef VORLAN_HAS_EXPORT
    // The headless tools run before any window system is touched.
    if (vorlan::IsHeadlessCommand(argc, argv)) {
        return vorlan::RunHeadlessCommand(argc, argv);
    }
#endif
    // A command line that makes no sense needs no window to say so, nor a display to start.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const vorlan::ShellCommand command = vorlan::ParseCommandLine(arguments);
    if (command.kind == vorlan::ShellCommand::Kind::Invalid) {
        std::fprintf(stderr, "vorlan: %s\n%s", qPrintable(command.error),
                     qPrintable(vorlan::CommandLineUsage()));
        return 2;
    }
    PrintWithoutDisplay(command);
    QApplication qtApp(argc, argv);
    vorlan::VorlanApp app;
    if (!app.InitInstance(QCoreApplication::arguments())) {
        app.ExitInstance();
        return app.ExitCode();
    }
    const int result = QApplication::exec();
    const int exitResult = app.ExitInstance();
    return result != 0 ? result : exitResult;
}
