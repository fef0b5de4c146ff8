#pragma once

#include <string>
#include <string_view>

namespace vorlan {

class VorlanDoc;

// A JSON string for a byte string: the text itself when it is valid UTF-8, otherwise an object
// {"hex": "..."} holding every byte, so that nothing is lost or guessed.
std::string JsonBytes(std::string_view bytes);

// The whole diagram as JSON: every item in document order (index 0 is the front).
std::string DumpDocumentJson(const VorlanDoc& document);

}  // namespace vorlan
