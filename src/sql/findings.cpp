/*
 * Counts findings by severity and turns them, or lists of names, into text for people; HasErrors
 * rests on CountOf, so warnings alone do not make it true.
 */
#include "sql/findings.h"

#include <algorithm>

#include "model/texts.h"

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
    // With ten parts the first eight are joined and "and 2 more" follows; exactly eight are shown
    // without a tail.
    if (parts.size() > kShown) {
        out = FillIn(Tr("vorlan::ModelCheck", "%1 and %2 more"),
                     {out, std::to_string(parts.size() - kShown)});
    }
    return out;
}

// The last finding ends in a line break too, and no findings give an empty text.
std::string FindingsText(const Findings& findings) {
    std::string out;
    for (const Finding& f : findings) {
        // The words of the JSON form are data; here they are read by people.
        out += FillIn(f.severity == Severity::Error ? Tr("vorlan::ModelCheck", "error: %1")
                                                    : Tr("vorlan::ModelCheck", "warning: %1"),
                      {f.message});
        out += '\n';
    }
    return out;
}

}  // namespace vorlan
