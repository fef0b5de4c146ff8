#pragma once

class QMainWindow;

namespace vorlan {

// The menu bar reached from the keyboard as on the desktops users know: F10 opens the first
// menu, and a tap of Alt alone enters the menu bar and a second tap leaves it.
void EnableMenuKeys(QMainWindow* frame);

}  // namespace vorlan
