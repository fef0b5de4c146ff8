#pragma once

#include <string>

namespace vorlan {

class VorlanDoc;

struct ExportOptions {
    double scale = 1.0;  // PNG: pixels per canvas unit
    bool fit = false;    // PDF: fit the diagram to a standard page instead of 100 units per inch
};

struct ExportResult {
    bool ok = false;
    std::string error;  // one line, for standard error
};

// The picture format `outPath` names: its extension in lower case without the dot ("svg",
// "png", "pdf", or whatever else it says), empty without one.
std::string ExportFormat(const std::string& outPath);

// Writes a picture of the whole diagram as the screen shows it with nothing selected, cropped to
// the diagram's extents with a margin of 5 on a white ground. The format follows the extension
// of `outPath`: .svg, .png or .pdf. Needs a QGuiApplication.
ExportResult ExportDiagram(VorlanDoc& document, const std::string& outPath,
                           const ExportOptions& options);

}  // namespace vorlan
