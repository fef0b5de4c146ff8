#include <QApplication>

#include "app/vorlan_app.h"

int main(int argc, char** argv) {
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
