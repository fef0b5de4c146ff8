#pragma once

#include <QString>
#include <string>

namespace vorlan {

// Model strings are byte strings, kept exactly as files and the clipboard bring them. They are
// shown as UTF-8 where they are valid UTF-8, and otherwise as Windows-1252, the single-byte
// code page that files written on Windows hold (the bytes "Caf" E9 read "Café"). Text the
// user typed is stored as UTF-8. Messages and file names in messages take the same way.
QString FromLocal(const std::string& bytes);
std::string ToLocal(const QString& text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

// The bytes read as Windows-1252; the five bytes that code page leaves undefined are taken as
// the control characters of the same value, as Windows itself does.
QString FromWindows1252(const std::string& bytes);

}  // namespace vorlan
