#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/history.h"

class QPrintDialog;
class QPrinter;

namespace vorlan {

class DrawContext;
class VorlanDoc;
class VorlanView;
struct AppState;
struct DrawResources;

// Canvas units per inch on paper when the diagram is not fitted to the page.
inline constexpr int32_t PrintUnitsPerInch = 100;
inline constexpr double InchesPerMillimetre = 0.03937007874015748;

// The printable area of a page, in millimetres and in device pixels.
struct PrintableArea {
    int32_t widthMM = 0;
    int32_t heightMM = 0;
    int32_t widthPx = 0;
    int32_t heightPx = 0;
};

PrintableArea PrintableAreaOf(const QPrinter& printer);

// Where a page begins on the canvas, and whether the diagram reaches down to it.
struct PageStart {
    Point origin;
    bool printable = false;
};

// One printing or print-preview run of a document on one page.
class PrintJob {
  public:
    // `view` may be none: the command-line print verbs print without a window.
    PrintJob(VorlanDoc& document, AppState& app, VorlanView* view = nullptr);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // One page only, and no Selection range: the page always shows the whole diagram.
    void Prepare(QPrintDialog& dialog);
    // Saves and clears the selection, sets the application's printing flag, fixes the extents.
    void Begin();
    // Whether the page is to be printed: without fit-to-page only when the diagram reaches it.
    bool PrepareDC(int32_t page);
    // Maps the page onto the printable area and draws every item.
    void Print(DrawContext& dc, int32_t page, const PrintableArea& area);
    // Clears the printing flag and restores the selection.
    void End();

    void SaveSelection();
    void RestoreSelection();
    void LayOutIfNeeded();
    void ComputeExtents();
    PageStart PageOrigin(int32_t page) const;
    // Whether every device coordinate of the page's mapping stays far inside what the print
    // system's PDF writer can express; items at the ends of the canvas from odd files do not.
    bool MappingFits(int32_t page, const PrintableArea& area) const;
    void DrawAll(DrawContext& dc);

    // The application's drawing resources, or a set of the job's own when there are none.
    const DrawResources& Resources();

    VorlanDoc& document;
    VorlanView* view;
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    Rect extents;
    std::vector<ItemHandle> savedSelection;

  private:
    AppState& app_;
    bool begun_ = false;
    std::unique_ptr<DrawResources> fallback_;
};

struct PrintOutcome {
    bool printed = false;
    // Why the printer refused the job; empty when it printed or when there was nothing to print.
    std::string error;
};

// Prints page 1 of a begun job onto the printer. Nothing is sent to the printer when the page is
// refused, so an empty diagram without fit-to-page leaves no blank sheet behind.
PrintOutcome PrintPage(PrintJob& job, QPrinter& printer);

// Prints the document on one page as the view's printing does, without a dialog. Nothing is
// printed, without an error, for an empty document without fit to page.
PrintOutcome PrintDocumentTo(VorlanDoc& document, AppState& app, QPrinter& printer);

}  // namespace vorlan
