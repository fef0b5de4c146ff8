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

// On Windows the keyboard state; on Linux the keyboard LEDs under ledsFolder (any keyboard with
// the LED lit counts); elsewhere nothing is known.
LockKeyState ReadLockKeys(const QString& ledsFolder = QStringLiteral("/sys/class/leds"));

}  // namespace vorlan
