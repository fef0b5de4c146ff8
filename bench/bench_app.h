// What the painting benchmarks share: the offscreen application, made once per program, and
// the process's peak memory.
#pragma once

#include <sys/resource.h>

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

// The peak so far of the whole process: run one benchmark per process to read one's own.
inline double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
