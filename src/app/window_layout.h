#pragma once

class QMainWindow;
class QSettings;

namespace vorlan {

// Stores the main window's size, position and state (maximised or not), its toolbars and its
// status bar in the profile, beside the options.
void SaveWindowLayout(const QMainWindow& window, QSettings& profile);

// Restores what SaveWindowLayout stored. False when nothing usable is stored: the window is
// then left as it is (a damaged or hand-edited entry is ignored, never fatal).
bool RestoreWindowLayout(QMainWindow& window, QSettings& profile);

}  // namespace vorlan
