/*
 * Works out from the arguments and the environment whether the program will use an X display, and
 * tests whether that display accepts a connection. Both answers come without an application
 * object, from the argument list, environment variables and Xlib alone.
 */
#include "app/display_probe.h"

#include <QtGlobal>

#include <chrono>
#include <thread>

#ifdef VORLAN_HAS_XKB
#include <X11/Xlib.h>
#endif

namespace vorlan {

namespace {

// The first of a list of platforms ("xcb;offscreen"), without its options ("xcb:opt").
QString FirstPlatform(const QString& names) {
    return names.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
}

}  // namespace

bool UsesXDisplay(const QStringList& arguments) {
    QString asked;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if ((a == QLatin1String("-platform") || a == QLatin1String("--platform")) &&
            i + 1 < arguments.size()) {
            // A later option replaces an earlier one, so the loop runs to the end.
            asked = arguments[i + 1];
        } else if (a.startsWith(QLatin1String("--platform="))) {
            // sizeof counts the closing zero: 12 - 1 = 11 characters are skipped, and
            // "--platform=xcb" leaves "xcb".
            asked = a.mid(int(sizeof("--platform=")) - 1);
        }
    }
    if (asked.isEmpty()) {
        asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    }
    if (!asked.isEmpty()) {
        return FirstPlatform(asked) == QLatin1String("xcb");
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland");
#else
    return false;
#endif
}

bool XDisplayReachable() {
#ifdef VORLAN_HAS_XKB
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return true;
        }
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            return false;  // nothing to wait for
        }
        // Ten failed attempts, each followed by 200 ms, make the two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
#else
    return true;
#endif
}

}  // namespace vorlan
