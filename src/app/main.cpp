#include <QApplication>

#include "app/vorlan_app.h"
#ifdef VORLAN_HAS_EXPORT
#include "export/command_line.h"
#endif

int main(int argc, char** argv) {
#ifdef VORLAN_HAS_EXPORT
    // The headless tools run before any window system is touched.
    if (vorlan::IsHeadlessCommand(argc, argv)) {
        return vorlan::RunHeadlessCommand(argc, argv);
    }
#endif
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
