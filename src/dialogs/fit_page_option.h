#pragma once

class QSettings;

namespace vorlan {

struct AppState;

// The one option that outlives a run: section "Options", value "FitPage" of the user profile.
inline constexpr const char* OptionsSection = "Options";
inline constexpr const char* FitPageValue = "FitPage";

// Sets app.fitPage on exactly when the stored value is the integer 1; anything else is off.
void LoadOptions(AppState& app, QSettings& profile);
// Writes 1 or 0. False when the profile could not be written; the caller stays quiet about it.
bool SaveOptions(const AppState& app, QSettings& profile);

// The same against the application's own profile (organisation and application names set).
void LoadOptions(AppState& app);
bool SaveOptions(const AppState& app);

}  // namespace vorlan
