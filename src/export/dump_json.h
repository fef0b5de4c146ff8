#pragma once

#include <string>
#include <string_view>

#include "sql/findings.h"

namespace vorlan {

class VorlanDoc;

// A JSON string for a byte string: the text itself when it is valid UTF-8, otherwise an object
// {"hex": "...", "text": "..."} holding every byte, and the text the editor shows for them
// (Windows-1252), so that nothing is lost.
std::string JsonBytes(std::string_view bytes);

// The whole diagram as JSON: every item in document order (index 0 is the front).
std::string DumpDocumentJson(const VorlanDoc& document);

// The model check's findings: {"errors": n, "warnings": n, "findings": [{"severity",
// "code", "item", "message"}...]}.
std::string FindingsJson(const Findings& findings);

}  // namespace vorlan
