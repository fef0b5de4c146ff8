// The offscreen application the painting benchmarks need, made once per program.
#pragma once

#include <QGuiApplication>

inline void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vorlan_bench";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
    }
}
