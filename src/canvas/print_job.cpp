/*
 * Prints a diagram on a single page by mapping a window of canvas units onto the printer's pixels.
 * PrintDocumentTo runs the whole sequence: Begin, PrintPage, End. Begin has to come first, because
 * the page check, the overflow check and the drawing all read the extents it fixes. PrintPage
 * makes its checks before it starts the painter, then Print sets the mapping and draws. End puts
 * back the printing flag and the selection, and the destructor calls it as well.
 */
#include "canvas/print_job.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "model/diagram_item.h"
#include "model/vorlan_doc.h"
#include "platform/app_resources.h"
#include "platform/app_state.h"
#include "platform/draw_resources.h"
#include "platform/qt_draw_context.h"
#include "platform/text_codec.h"
#include "render/view_painting.h"

namespace vorlan {

namespace {

// Extents of items from odd files can span more than 32 bits; the mapping saturates there.
int32_t SpanOf(int32_t from, int32_t to) {
    // Widened before subtracting, since -2,000,000,000 to 2,000,000,000 spans 4,000,000,000, which
    // would overflow 32 bits; the result is then held at INT32_MAX.
    const int64_t span = int64_t{to} - from;
    return static_cast<int32_t>(std::clamp<int64_t>(span, INT32_MIN, INT32_MAX));
}

// Truncates to whole units: 210 mm gives 826.77, so 826.
int32_t UnitsAcross(int32_t millimetres) {
    return static_cast<int32_t>(static_cast<double>(millimetres) * InchesPerMillimetre *
                                PrintUnitsPerInch);
}

}  // namespace

PrintableArea PrintableAreaOf(const QPrinter& printer) {
    return PrintableArea{printer.widthMM(), printer.heightMM(), printer.width(), printer.height()};
}

PrintJob::PrintJob(VorlanDoc& doc, AppState& app, VorlanView* printingView)
    : document(doc), view(printingView), app_(app) {}

void PrintJob::Prepare(QPrintDialog& dialog) {
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

void PrintJob::Begin() {
    SaveSelection();
    // Every painting, on screen too, uses the print fonts from here on.
    app_.printing = true;
    // A document printed from the command line has never been shown, so never laid out: the
    // extents would miss the tables' bodies.
    LayOutIfNeeded();
    ComputeExtents();
    // From here End has something to undo.
    begun_ = true;
}

bool PrintJob::PrepareDC(int32_t page) {
    // A fitted page is accepted without looking at the extents.
    if (app_.fitPage) {
        return true;
    }
    return PageOrigin(page).printable;
}

void PrintJob::Print(DrawContext& dc, int32_t page, const PrintableArea& area) {
    dc.SetAnisotropicMapping();
    if (app_.fitPage) {
        // Independent scales: the diagram fills the page and loses its proportions.
        dc.SetWindowExtent(SpanOf(extents.left, extents.right),
                           SpanOf(extents.top, extents.bottom));
        dc.SetWindowOrigin(extents.left, extents.top);
    } else {
        pageWidth = UnitsAcross(area.widthMM);
        pageHeight = UnitsAcross(area.heightMM);
        // The window is the paper's size in canvas units, so the diagram keeps its proportions and
        // whatever lies beyond the paper falls outside the window.
        dc.SetWindowExtent(pageWidth, pageHeight);
        const PageStart start = PageOrigin(page);
        dc.SetWindowOrigin(start.origin.x, start.origin.y);
    }
    // The scale is viewport over window: 4960 pixels across 826 units give about 6 pixels per
    // unit.
    dc.SetViewportExtent(area.widthPx, area.heightPx);
    DrawAll(dc);
}

void PrintJob::End() {
    if (!begun_) {
        // Nothing was saved: restoring would clear the user's selection.
        return;
    }
    // Cleared so that the destructor's call after an explicit End does nothing and cannot
    // overwrite a selection made since.
    begun_ = false;
    app_.printing = false;
    RestoreSelection();
}

PrintJob::~PrintJob() {
    // A job abandoned half-way must not leave the print fonts on for every view.
    End();
}

void PrintJob::SaveSelection() {
    // By handle: identities may repeat in odd files.
    savedSelection = document.SelectedHandles();
    // No selection dots on paper.
    document.SelectAll(false);
}

void PrintJob::RestoreSelection() {
    document.SetSelection(savedSelection);
}

void PrintJob::ComputeExtents() {
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    extents = vorlan::ComputeExtents(document);
}

// Pages run left to right, then down. With a page width of 800 and extents from 0 to 1000, page 2
// starts at x = 800; page 3 would start at 1600, past the right edge, so it goes back to 0 one
// page height lower. Page 1 needs no page size.
PageStart PrintJob::PageOrigin(int32_t page) const {
    // Summed in 64 bits, so stepping past the canvas's end cannot wrap round; only the returned
    // origin is clamped.
    int64_t x = extents.left;
    int64_t y = extents.top;
    for (int32_t i = 1; i < page; ++i) {
        x += pageWidth;
        if (x > extents.right) {
            y += pageHeight;
            x = extents.left;
        }
    }
    PageStart start;
    start.origin = Point{static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                         static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    // Compares the unclamped y: a clamped one could equal a bottom edge at INT32_MAX and make a
    // page beyond the diagram look reached.
    start.printable = int64_t{extents.bottom} >= y;
    return start;
}

// Must derive scale and origin just as Print does, or it would approve a different mapping from
// the one drawn.
bool PrintJob::MappingFits(int32_t page, const PrintableArea& area) const {
    double scaleX = 0;
    double scaleY = 0;
    Point origin;
    if (app_.fitPage) {
        // A span of zero gives an infinite scale; the comparisons below then fail on infinity or
        // NaN, and the page is refused.
        scaleX = double(area.widthPx) / SpanOf(extents.left, extents.right);
        scaleY = double(area.heightPx) / SpanOf(extents.top, extents.bottom);
        origin = Point{extents.left, extents.top};
    } else {
        // At least 1, because a size of 0 mm comes to no units and would divide by zero.
        scaleX = double(area.widthPx) / std::max(1, UnitsAcross(area.widthMM));
        scaleY = double(area.heightPx) / std::max(1, UnitsAcross(area.heightMM));
        origin = PageOrigin(page).origin;
    }
    // device = (logical - origin) * scale: the translation and both ends of the diagram.
    constexpr double kLimit = double(int64_t{1} << 30);
    // Works in double, so the differences cannot overflow. At 6 pixels per unit an origin of
    // 200,000,000 gives 1,200,000,000, above the limit of 1,073,741,824.
    auto fits = [&](int32_t at, double scale, int32_t low, int32_t high) {
        return std::abs(at * scale) < kLimit && std::abs((double(low) - at) * scale) < kLimit &&
               std::abs((double(high) - at) * scale) < kLimit;
    };
    return fits(origin.x, scaleX, extents.left, extents.right) &&
           fits(origin.y, scaleY, extents.top, extents.bottom);
}

void PrintJob::LayOutIfNeeded() {
    // Metrics the document already has are kept.
    if (document.Metrics() == nullptr) {
        document.SetTextMetrics(std::make_shared<MeasuredTextMetrics>(
            Resources().rowPitch, TextWidthMeasure(Resources())));
    }
}

void PrintJob::DrawAll(DrawContext& dc) {
    vorlan::DrawAll(dc, document, true);
}

const DrawResources& PrintJob::Resources() {
    if (app_.resources != nullptr) {
        return app_.resources->draw;
    }
    // Created on first use and kept, so the returned reference stays valid as long as the job
    // does.
    if (!fallback_) {
        fallback_ = std::make_unique<DrawResources>(CreateDrawResources());
    }
    return *fallback_;
}

PrintOutcome PrintPage(PrintJob& job, QPrinter& printer) {
    constexpr int32_t page = 1;
    PrintOutcome outcome;
    if (!job.PrepareDC(page)) {
        // Not printed and no error: the caller can tell an empty page from a failure.
        return outcome;
    }
    const PrintableArea area = PrintableAreaOf(printer);
    // Comes before MappingFits and Print, which both build their scales from these sizes.
    if (area.widthMM <= 0 || area.heightMM <= 0 || area.widthPx <= 0 || area.heightPx <= 0) {
        outcome.error =
            ToLocal(QObject::tr("The printer reports no printable area, so nothing was printed."));
        return outcome;
    }
    if (!job.MappingFits(page, area)) {
        outcome.error =
            ToLocal(QObject::tr("The diagram reaches too far across the canvas to be printed."));
        return outcome;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        outcome.error =
            ToLocal(QObject::tr("The printer could not be started, so nothing was printed."));
        return outcome;
    }
    {
        // The inner block destroys the context before the painter it draws with is ended.
        QtDrawContext dc(painter, job.Resources());
        job.Print(dc, page, area);
    }
    // Drawing alone is no success: a failure may show only when the page is finished.
    if (!painter.end()) {
        outcome.error = ToLocal(QObject::tr("The printer did not finish the page."));
        return outcome;
    }
    outcome.printed = true;
    return outcome;
}

PrintOutcome PrintDocumentTo(VorlanDoc& document, AppState& app, QPrinter& printer) {
    PrintJob job(document, app);
    job.Begin();
    const PrintOutcome outcome = PrintPage(job, printer);
    job.End();
    return outcome;
}

}  // namespace vorlan
