#pragma once

// What the model check finds, in the form every output (the panel, --check, the export's
// refusal) shows.

#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

enum class Severity : uint8_t { Error, Warning };

struct Finding {
    Severity severity = Severity::Error;
    std::string code;     // stable short name, e.g. "duplicate-table"
    std::string message;  // one sentence for the user, naming the table
    int32_t itemId = -1;  // the item to show, or -1
};

using Findings = std::vector<Finding>;

bool HasErrors(const Findings& findings);
size_t CountOf(const Findings& findings, Severity severity);
// "error" or "warning".
const char* SeverityName(Severity severity);
// "a, b, c" for a message; past eight, "... and N more".
std::string ListForMessage(const std::vector<std::string>& parts);
// One line per finding: "error: <message>".
std::string FindingsText(const Findings& findings);

}  // namespace vorlan
