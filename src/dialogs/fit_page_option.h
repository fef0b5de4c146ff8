#pragma once

class QSettings;

namespace vorlan {

struct AppState;

// The options that outlive a run: section "Options", values "FitPage" and "ShowColumnTypes"
// of the user profile.
inline constexpr const char* OptionsSection = "Options";
inline constexpr const char* FitPageValue = "FitPage";
inline constexpr const char* ShowColumnTypesValue = "ShowColumnTypes";

// Sets each option on exactly when its stored value is the integer 1; anything else is off.
void LoadOptions(AppState& app, QSettings& profile);
// Writes 1s and 0s. False when the profile could not be written; the caller stays quiet.
bool SaveOptions(const AppState& app, QSettings& profile);

// The same against the application's own profile (organisation and application names set).
void LoadOptions(AppState& app);
bool SaveOptions(const AppState& app);

}  // namespace vorlan
