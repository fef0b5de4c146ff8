#include "app/lock_keys.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vorlan {

namespace {

#ifndef Q_OS_WIN
// An LED's brightness file holds a short number; anything else is no answer.
std::optional<bool> LedIsLit(const QString& file) {
    QFile led(file);
    if (!led.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = led.read(16).trimmed().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value > 0;
}

std::optional<bool> AnyLit(const QDir& leds, const QString& suffix) {
    std::optional<bool> state;
    const QStringList names =
        leds.entryList({QStringLiteral("*::") + suffix}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const std::optional<bool> lit =
            LedIsLit(leds.filePath(name + QStringLiteral("/brightness")));
        if (lit.has_value()) {
            state = state.value_or(false) || *lit;
        }
    }
    return state;
}
#endif

}  // namespace

LockKeyState ReadLedLockKeys(const QString& ledsFolder) {
    LockKeyState state;
#ifndef Q_OS_WIN
    const QDir leds(ledsFolder);
    if (leds.exists()) {
        state.caps = AnyLit(leds, QStringLiteral("capslock"));
        state.num = AnyLit(leds, QStringLiteral("numlock"));
        state.scroll = AnyLit(leds, QStringLiteral("scrolllock"));
    }
#else
    Q_UNUSED(ledsFolder);
#endif
    return state;
}

LockKeyState ReadLockKeys() {
#ifdef Q_OS_WIN
    LockKeyState state;
    state.caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    state.num = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    state.scroll = (GetKeyState(VK_SCROLL) & 1) != 0;
    return state;
#else
#if defined(VORLAN_HAS_XKB) && QT_CONFIG(xcb)
    // The display's own lock state: the console's LEDs say nothing about a remote or nested
    // display, and are often unreadable.
    if (const auto* x11 = qGuiApp != nullptr
                              ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr) {
        return ReadXkbLockKeys(x11->display());
    }
#endif
    // Wayland and the console tell applications nothing; the keyboards' LEDs may.
    return ReadLedLockKeys();
#endif
}

}  // namespace vorlan
