#pragma once

#include <string_view>

namespace vorlan {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past the
// last code point).
bool IsValidUtf8(std::string_view s);

}  // namespace vorlan
