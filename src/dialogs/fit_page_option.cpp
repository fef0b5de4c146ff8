#include "dialogs/fit_page_option.h"

#include <QSettings>

#include "platform/app_state.h"

namespace vorlan {

namespace {

QString Key() {
    return QStringLiteral("%1/%2").arg(QLatin1String(OptionsSection), QLatin1String(FitPageValue));
}

}  // namespace

void LoadOptions(AppState& app, QSettings& profile) {
    // A hand-edited profile may hold text: only a clean 1 turns the option on.
    bool ok = false;
    const int stored = profile.value(Key(), 0).toInt(&ok);
    app.fitPage = ok && stored == 1;
}

bool SaveOptions(const AppState& app, QSettings& profile) {
    profile.setValue(Key(), app.fitPage ? 1 : 0);
    profile.sync();
    return profile.status() == QSettings::NoError;
}

void LoadOptions(AppState& app) {
    QSettings profile;
    LoadOptions(app, profile);
}

bool SaveOptions(const AppState& app) {
    QSettings profile;
    return SaveOptions(app, profile);
}

}  // namespace vorlan
