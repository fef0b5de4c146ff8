#include "app/window_layout.h"

#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>

namespace vorlan {

namespace {

const QString GeometryKey = QStringLiteral("Window/Geometry");
const QString StateKey = QStringLiteral("Window/State");
const QString StatusBarKey = QStringLiteral("Window/StatusBar");

}  // namespace

void SaveWindowLayout(const QMainWindow& window, QSettings& profile) {
    profile.setValue(GeometryKey, window.saveGeometry());
    profile.setValue(StateKey, window.saveState());
    // The toolbars' state covers them; the status bar is not part of it.
    profile.setValue(StatusBarKey, window.statusBar()->isVisibleTo(&window));
    profile.sync();  // an unwritable profile only loses the layout: nothing to tell the user
}

bool RestoreWindowLayout(QMainWindow& window, QSettings& profile) {
    const QVariant geometry = profile.value(GeometryKey);
    if (geometry.typeId() != QMetaType::QByteArray ||
        !window.restoreGeometry(geometry.toByteArray())) {
        return false;
    }
    // The geometry puts the window back on a screen that is there now; the rest is optional.
    const QVariant state = profile.value(StateKey);
    if (state.typeId() == QMetaType::QByteArray) {
        window.restoreState(state.toByteArray());
    }
    const QString statusBar = profile.value(StatusBarKey).toString();
    if (statusBar == QLatin1String("false") || statusBar == QLatin1String("true")) {
        window.statusBar()->setVisible(statusBar == QLatin1String("true"));
    }
    return true;
}

}  // namespace vorlan
