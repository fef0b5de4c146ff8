#include "sql/findings.h"

#include <algorithm>

namespace vorlan {

bool HasErrors(const Findings& findings) {
    return CountOf(findings, Severity::Error) > 0;
}

size_t CountOf(const Findings& findings, Severity severity) {
    return size_t(std::count_if(findings.begin(), findings.end(),
                                [&](const Finding& f) { return f.severity == severity; }));
}

const char* SeverityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

std::string ListForMessage(const std::vector<std::string>& parts) {
    constexpr size_t kShown = 8;
    std::string out;
    for (size_t i = 0; i < parts.size() && i < kShown; ++i) {
        out += (i == 0 ? "" : ", ") + parts[i];
    }
    if (parts.size() > kShown) {
        out += " and " + std::to_string(parts.size() - kShown) + " more";
    }
    return out;
}

std::string FindingsText(const Findings& findings) {
    std::string out;
    for (const Finding& f : findings) {
        out += SeverityName(f.severity);
        out += ": ";
        out += f.message;
        out += '\n';
    }
    return out;
}

}  // namespace vorlan
