// Xlib's macros (None, Bool, Status...) collide with Qt's names: this file sees no Qt.
#include "app/lock_keys.h"

#ifdef VORLAN_HAS_XKB
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace vorlan {

#ifdef VORLAN_HAS_XKB
namespace {

// An indicator the keyboard map does not name (or a server without XKB) is no answer.
std::optional<bool> NamedIndicator(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) {
        return std::nullopt;
    }
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) {
        return std::nullopt;
    }
    return on == True;
}

}  // namespace

LockKeyState ReadXkbLockKeys(void* display) {
    LockKeyState state;
    auto* x = static_cast<Display*>(display);
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (x == nullptr || !XkbQueryExtension(x, nullptr, nullptr, nullptr, &major, &minor)) {
        return state;
    }
    state.caps = NamedIndicator(x, "Caps Lock");
    state.num = NamedIndicator(x, "Num Lock");
    state.scroll = NamedIndicator(x, "Scroll Lock");
    return state;
}
#else
LockKeyState ReadXkbLockKeys(void*) {
    return {};
}
#endif

}  // namespace vorlan
