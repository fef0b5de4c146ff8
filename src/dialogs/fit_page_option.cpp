/*
 * Loads and saves two on/off options of AppState through QSettings; the overloads without a
 * profile open the application's default one and hand it to the others.
 */
#include "dialogs/fit_page_option.h"

#include <QSettings>

#include "platform/app_state.h"

namespace vorlan {

namespace {

QString Key(const char* value) {
    return QStringLiteral("%1/%2").arg(QLatin1String(OptionsSection), QLatin1String(value));
}

// A hand-edited profile may hold text: only a clean 1 turns an option on.
bool LoadFlag(QSettings& profile, const char* value) {
    bool ok = false;
    const int stored = profile.value(Key(value), 0).toInt(&ok);
    // Text such as "yes" fails the conversion, and 2 converts but is not 1; a missing value takes
    // the default 0.
    return ok && stored == 1;
}

}  // namespace

void LoadOptions(AppState& app, QSettings& profile) {
    app.fitPage = LoadFlag(profile, FitPageValue);
    app.showColumnTypes = LoadFlag(profile, ShowColumnTypesValue);
}

bool SaveOptions(const AppState& app, QSettings& profile) {
    profile.setValue(Key(FitPageValue), app.fitPage ? 1 : 0);
    profile.setValue(Key(ShowColumnTypesValue), app.showColumnTypes ? 1 : 0);
    // Writes the values out now, so that the status read next covers a failed write.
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
