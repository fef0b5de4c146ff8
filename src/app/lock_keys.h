#pragma once

#include <QString>
#include <optional>

namespace vorlan {

// Whether Caps Lock, Num Lock and Scroll Lock are on; none where the system cannot tell.
struct LockKeyState {
    std::optional<bool> caps;
    std::optional<bool> num;
    std::optional<bool> scroll;
};

// What the platform knows: on an X display its keyboard's lock indicators (XKB), on Windows
// the keyboard state, elsewhere on Linux the keyboard LEDs; nothing on other systems.
LockKeyState ReadLockKeys();

// The keyboard LEDs under ledsFolder (any keyboard with the LED lit counts).
LockKeyState ReadLedLockKeys(const QString& ledsFolder = QStringLiteral("/sys/class/leds"));

// The named lock indicators of an X display (an Xlib Display*); none without XKB.
LockKeyState ReadXkbLockKeys(void* display);

}  // namespace vorlan
