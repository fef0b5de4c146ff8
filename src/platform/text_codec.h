#pragma once

#include <QString>
#include <string>

namespace vorlan {

// Model strings are byte strings in the locale's encoding; the UI works in QString.
QString FromLocal(const std::string& bytes);
std::string ToLocal(const QString& text);

}  // namespace vorlan
