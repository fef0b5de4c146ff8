#pragma once

#include <cstdint>
#include <functional>

class QPrinter;

namespace vorlan {

struct AppResources;

enum class CanvasMode : int32_t { Select = 0, Connect = 1 };

// Application-wide state shared by every document and view.
struct AppState {
    CanvasMode canvasMode = CanvasMode::Select;
    bool fitPage = false;
    // Whether newly opened documents show their column types: the last choice made.
    bool showColumnTypes = false;
    // Set while a print job or print preview runs: renderers then use the print fonts.
    bool printing = false;
    const AppResources* resources = nullptr;
    // The printer set up with Print Setup, shared by every view; none in tests and tools.
    QPrinter* printer = nullptr;
    // Asks the main frame to show canvasMode on its two mode buttons.
    std::function<void()> updateModeButtons;
};

}  // namespace vorlan
