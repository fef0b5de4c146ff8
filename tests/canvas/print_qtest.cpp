// Printing: the print job's steps, the page mapping, PDF pages at 100 units per inch and fitted,
// and the view's Print and Print Preview commands.

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "canvas/command_ids.h"
#include "canvas/print_job.h"
#include "canvas_test_support.h"
#include "model/layout.h"
#include "platform/app_resources.h"
#include "platform/recording_draw_context.h"
#include "render/view_painting.h"

using namespace vorlan;
using namespace vorlan::viewtest;

namespace {

// Set on all four sides, so an A4 sheet of 210 x 297 mm leaves 190 x 277 mm to print on. The
// literals 190 and 277 in the tests below depend on this value and have to change with it.
constexpr double MarginMM = 10.0;
// Resolution at which PDF pages are turned into images for measuring. One inch is 200 pixels, so
// one canvas unit at 100 to the inch is about 2 pixels.
constexpr int Dpi = 200;

// Used on printers made by the tests as well as on the printer inside the print dialog, so that
// both give the same page and the same expected positions.
void SetUpPdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(MarginMM, MarginMM, MarginMM, MarginMM),
                           QPageLayout::Millimeter);
}

// The empty name and rows put no text on the page, so the dark pixels found later come from the
// table's frame and can be compared with computed edges.
DimensionTable* BlankTable(ViewHarness& h, int32_t x, int32_t y, int rows) {
    DimensionTable* table = h.AddDimension("", x, y);
    for (int i = 0; i < rows; ++i) {
        table->AddAttributeNamed("");
    }
    // Built past the editing interface: laid out by hand.
    h.doc.Relayout();
    return table;
}

// Where a canvas coordinate lands on a page rendered at Dpi, measured from the paper's edge.
double PagePixel(double units, double unitsPerInch) {
    // The margin is counted in millimetres and the rest in canvas units, both brought to inches
    // first. For 5 units at 100 to the inch: (10 / 25.4 + 0.05) * 200 = 88.7 pixels.
    return (MarginMM / 25.4 + units / unitsPerInch) * Dpi;
}

// Runs `check` on the first modal dialog to appear, then `finish` closes it.
void OnModal(std::function<void(QWidget*)> check) {
    // A modal dialog blocks the command that opens it, so this has to be called before the command
    // and polls from the dialog's own event loop. The check must close the dialog itself, or the
    // command under test does not return.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        // Stopped before the check runs, so that a tick during the check cannot run it a second
        // time. The deletion is deferred because this code is still running inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        check(modal);
    });
    timer->start();
}

}  // namespace

// The mapping tests feed PrintJob a recording context and a made-up printable area, the PDF tests
// render real output and measure its dark pixels, and the command tests go through the view and
// its dialogs. Each test builds its own harness, so they share no document or settings, just the
// temporary folder.
class PrintTest : public QObject {
    Q_OBJECT
  private slots:
    void jobSavesClearsAndRestoresSelection();
    void pageMappingAtHundredUnitsPerInch();
    void pageMappingFitted();
    void pageOriginTiles();
    void emptyDocument();
    void pdfAtHundredUnitsPerInch();
    void pdfFittedStretchesBothWays();
    void unwritableOutputIsReported();
    void printCommandCancelled();
    void printCommandPrints();
    void previewCommandRunsTheJob();

  private:
    // One folder for the whole run, removed with the test object. Each test writes under its own
    // file name, since the checks for a missing file or a page count would be misled by another
    // test's output.
    QTemporaryDir dir_;
};

// Three jobs run on one document: a complete one, one during which an item is added, and one that
// goes out of scope without End. After each of them b alone must be selected again.
void PrintTest::jobSavesClearsAndRestoresSelection() {
    ViewHarness h(QSize(200, 200), false);
    DimensionTable* a = h.AddDimension("a", 10, 10);
    DimensionTable* b = h.AddDimension("b", 200, 10);
    TextLabel* label = h.AddLabel(10, 200, 50, 50);
    b->selected = true;
    label->hot = true;
    {
        PrintJob job(h.doc, h.app);
        job.Begin();
        QVERIFY(h.app.printing);
        QVERIFY(h.Selected().empty());
        // The selection is saved as handles, not as item pointers.
        QCOMPARE(job.savedSelection, std::vector<ItemHandle>{b->Handle()});
        QCOMPARE(job.extents, ComputeExtents(h.doc));
        // Hovering is not selection: the label keeps its frame on paper.
        QVERIFY(label->hot);
        job.End();
        QVERIFY(!h.app.printing);
        QCOMPARE(h.Selected(), std::vector<DiagramItem*>{b});
        QVERIFY(!a->selected);
        // A second end, or one without a beginning, keeps the selection as it is.
        job.End();
        QCOMPARE(h.Selected(), std::vector<DiagramItem*>{b});
    }
    {
        // An item that came after the selection was saved ends up unselected.
        PrintJob job(h.doc, h.app);
        job.Begin();
        h.AddFact("late", 400, 10)->selected = true;
        job.End();
        QCOMPARE(h.Selected(), std::vector<DiagramItem*>{b});
    }
    {
        // A job dropped half-way does not leave the print fonts on.
        PrintJob job(h.doc, h.app);
        job.Begin();
    }
    // End was not called here, so it is the job's destruction that must have reset the flag and
    // put the selection back.
    QVERIFY(!h.app.printing);
    QCOMPARE(h.Selected(), std::vector<DiagramItem*>{b});
}

// Canvas units are mapped to device pixels through a window and a viewport extent. Here 748 units
// across cover 8976 pixels, which is 12 pixels to the unit, or 1200 to the inch. The page size is
// cut down to whole units, not rounded: 1090.55 becomes 1090.
void PrintTest::pageMappingAtHundredUnitsPerInch() {
    ViewHarness h(QSize(200, 200), false);
    DimensionTable* t = h.AddDimension("t", 300, 200);
    h.AddDimension("u", 500, 400);
    t->selected = true;
    PrintJob job(h.doc, h.app);
    job.Begin();
    RecordingDrawContext rec;
    job.Print(rec, 1, PrintableArea{190, 277, 8976, 13087});
    QCOMPARE(job.pageWidth, 748);    // 190 mm = 748.03 units
    QCOMPARE(job.pageHeight, 1090);  // 277 mm = 1090.55 units
    // The mapping mode has to come before the extents and before anything is drawn, as the calls
    // after it rely on it.
    QCOMPARE(rec.calls.front().op, DrawOp::SetAnisotropicMapping);
    const auto extent = rec.Calls(DrawOp::SetWindowExtent);
    QCOMPARE(extent.size(), size_t(1));
    QCOMPARE(extent[0].a, 748);
    QCOMPARE(extent[0].b, 1090);
    const auto origin = rec.Calls(DrawOp::SetWindowOrigin);
    QCOMPARE(origin.size(), size_t(1));
    // The extents begin 5 units left of and above the outermost items: the table at (300, 200)
    // gives the origin (295, 195).
    QCOMPARE(origin[0].a, 295);
    QCOMPARE(origin[0].b, 195);
    const auto viewport = rec.Calls(DrawOp::SetViewportExtent);
    QCOMPARE(viewport.size(), size_t(1));
    QCOMPARE(viewport[0].a, 8976);
    QCOMPARE(viewport[0].b, 13087);
    // No selection dots, and the print fonts for the text.
    QVERIFY(rec.Calls(DrawOp::Ellipse).empty());
    for (const DrawCall& text : rec.Calls(DrawOp::DrawText)) {
        QVERIFY(text.font == SharedFont::PrintFont || text.font == SharedFont::PrintBoldFont);
    }
    // One text for each table name. The count also keeps the font check above from passing on an
    // empty list.
    QCOMPARE(rec.Calls(DrawOp::DrawText).size(), size_t(2));
    job.End();
}

// When fitting, the window extent is the size of the document's extents instead of the page's size
// in units, while the viewport is still the whole printable area. Width and height are therefore
// scaled independently.
void PrintTest::pageMappingFitted() {
    ViewHarness h(QSize(200, 200), false);
    h.AddDimension("t", 300, 200);
    h.AddDimension("u", 900, 250);
    h.app.fitPage = true;
    PrintJob job(h.doc, h.app);
    job.Begin();
    QVERIFY(job.PrepareDC(1));
    RecordingDrawContext rec;
    job.Print(rec, 1, PrintableArea{190, 277, 8976, 13087});
    const Rect e = job.extents;
    QCOMPARE(e.left, 295);
    QCOMPARE(e.top, 195);
    QCOMPARE(e.right, 900 + TableWidth + 5);
    const auto extent = rec.Calls(DrawOp::SetWindowExtent);
    QCOMPARE(extent.size(), size_t(1));
    QCOMPARE(extent[0].a, e.right - e.left);
    QCOMPARE(extent[0].b, e.bottom - e.top);
    const auto origin = rec.Calls(DrawOp::SetWindowOrigin);
    QCOMPARE(origin[0].a, 295);
    QCOMPARE(origin[0].b, 195);
    QCOMPARE(rec.Calls(DrawOp::SetViewportExtent)[0].a, 8976);
    QCOMPARE(rec.Calls(DrawOp::SetViewportExtent)[0].b, 13087);
    job.End();
}

// Pages run from left to right, then down. An extent of 1000 x 500 on pages of 400 x 300 needs 3
// columns and 2 rows, so page 6 is column 2, row 1, at (800, 300). Page 7 would start at y = 600,
// below the extent's bottom of 500, and is not printable. Page 0 gives the same result as page 1.
// The fields are set by hand, so no Begin is needed.
void PrintTest::pageOriginTiles() {
    ViewHarness h(QSize(200, 200), false);
    PrintJob job(h.doc, h.app);
    job.extents = Rect{0, 0, 1000, 500};
    job.pageWidth = 400;
    job.pageHeight = 300;
    struct Case {
        int32_t page;
        Point origin;
        bool printable;
    };
    const Case cases[] = {{0, {0, 0}, true},   {1, {0, 0}, true},   {2, {400, 0}, true},
                          {3, {800, 0}, true}, {4, {0, 300}, true}, {6, {800, 300}, true},
                          {7, {0, 600}, false}};
    for (const Case& c : cases) {
        const PageStart start = job.PageOrigin(c.page);
        QCOMPARE(start.origin, c.origin);
        QCOMPARE(start.printable, c.printable);
    }
}

// The two modes differ on an empty document: at 100 units per inch nothing is printed and no file
// appears, while fitting to the page counts as printed and gives one blank sheet.
void PrintTest::emptyDocument() {
    ViewHarness h(QSize(200, 200), false);
    const QString plain = dir_.filePath("empty.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, plain);
        const PrintOutcome outcome = PrintDocumentTo(h.doc, h.app, printer);
        QVERIFY(!outcome.printed);
        QVERIFY(outcome.error.empty());  // nothing to print is no failure
    }
    // Refused before the printer was started: not even a blank sheet.
    QVERIFY(!QFile::exists(plain));
    QVERIFY(!h.app.printing);

    h.app.fitPage = true;
    const QString fitted = dir_.filePath("empty-fitted.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, fitted);
        QVERIFY(PrintDocumentTo(h.doc, h.app, printer).printed);
    }
    QCOMPARE(PdfPageCount(fitted), 1);
    const QImage page = RenderPdfPage(fitted, 50);
    QVERIFY(!page.isNull());
    // A null rectangle means that no dark pixel was found.
    QCOMPARE(DarkBounds(page), QRect());
}

void PrintTest::pdfAtHundredUnitsPerInch() {
    ViewHarness h(QSize(200, 200), false);
    DimensionTable* table = BlankTable(h, 300, 200, 3);
    table->selected = true;
    const QString path = dir_.filePath("units.pdf");
    int32_t pageWidthUnits = 0;
    // The printer measures the rows of its tables with the normal font on its own device.
    int32_t printedHeader = 0;
    int32_t printedHeight = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, path);
        // The expected height is rebuilt from the printer's font metrics, as the height laid out
        // for the screen may differ. The 3 below is the row count passed to BlankTable.
        const int32_t pitch = QFontMetrics(h.resources->draw.NormalFont, &printer).height();
        printedHeader = pitch + 2 * TextMargin;
        printedHeight = printedHeader + 3 * pitch + 2 * TextMargin;
        QCOMPARE(printer.widthMM(), 190);
        pageWidthUnits = int32_t(printer.widthMM() * InchesPerMillimetre * 100);
        QVERIFY(PrintDocumentTo(h.doc, h.app, printer).printed);
    }
    QVERIFY(table->selected);
    QCOMPARE(PdfPageCount(path), 1);
    const QImage page = RenderPdfPage(path, Dpi);
    QVERIFY2(!page.isNull(), "pdftoppm failed");
    const QRect dark = DarkBounds(page);
    QVERIFY(!dark.isNull());
    // Canvas (295, 195) is the printable area's top-left corner; 100 units to the inch.
    const double unitsPerInch = pageWidthUnits / (190.0 / 25.4);
    const double left = PagePixel(5, unitsPerInch);
    // Outlines end one unit inside their right and bottom coordinates.
    const double right = PagePixel(5 + TableWidth - 1, unitsPerInch);
    // The blank header leaves no marks, so the topmost dark pixels are the upper edge of the body,
    // one header height below the table's y.
    const double top = PagePixel(5 + printedHeader, unitsPerInch);
    const double bottom = PagePixel(5 + printedHeight - 1, unitsPerInch);
    // At about 2 pixels to the unit this allows an error of little more than one unit, enough for
    // rounding and smoothed lines.
    const auto near = [](int got, double want) { return std::abs(got - want) <= 2.5; };
    QVERIFY2(near(dark.left(), left),
             qPrintable(QString("left %1 vs %2").arg(dark.left()).arg(left)));
    QVERIFY2(near(dark.right(), right),
             qPrintable(QString("right %1 vs %2").arg(dark.right()).arg(right)));
    QVERIFY2(near(dark.top(), top), qPrintable(QString("top %1 vs %2").arg(dark.top()).arg(top)));
    QVERIFY2(near(dark.bottom(), bottom),
             qPrintable(QString("bottom %1 vs %2").arg(dark.bottom()).arg(bottom)));
    // The frame itself is there, not just a stray mark: its left edge runs down the body.
    const int column = dark.left() + 1;
    // The strip is three pixels wide and stops 4 pixels short of each end, to stay clear of the
    // corners. With a height of H it has H - 8 rows, so one dark pixel in each row is enough to
    // exceed H - 10.
    QVERIFY(CountDark(page, QRect(column - 1, int(top) + 4, 3, int(bottom - top) - 8)) >
            int(bottom - top) - 10);
}

void PrintTest::pdfFittedStretchesBothWays() {
    ViewHarness h(QSize(200, 200), false);
    // Twice as wide as high and more: on a portrait page the fit stretches it vertically.
    BlankTable(h, 100, 100, 2);
    DimensionTable* right = BlankTable(h, 1100, 100, 2);
    h.app.fitPage = true;
    const QString path = dir_.filePath("fitted.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, path);
        QVERIFY(PrintDocumentTo(h.doc, h.app, printer).printed);
    }
    const QImage page = RenderPdfPage(path, Dpi);
    QVERIFY(!page.isNull());
    const Rect e = ComputeExtents(h.doc);
    const double pageLeft = MarginMM / 25.4 * Dpi;
    const double pageW = 190.0 / 25.4 * Dpi;
    const double pageH = 277.0 / 25.4 * Dpi;
    const double sx = pageW / (e.right - e.left);
    const double sy = pageH / (e.bottom - e.top);
    // A fit that kept the proportions would have equal scales. The wide gap makes sure the edge
    // checks below can tell the two apart.
    QVERIFY(sy > 5 * sx);
    const QRect dark = DarkBounds(page);
    const auto near = [](int got, double want) { return std::abs(got - want) <= 3.0; };
    QVERIFY(near(dark.left(), pageLeft + 5 * sx));
    // Of the 6 units taken off, 5 are the space the extents leave beside the table and 1 is there
    // because outlines end inside their right coordinate.
    QVERIFY(near(dark.right(), pageLeft + (e.right - e.left - 5 - 1) * sx));
    // The left margin serves for the top as well, since all margins are equal. Subtracting e.top
    // turns a canvas y into a distance from the top of the printed area.
    QVERIFY(near(dark.top(), pageLeft + (100 + right->headerHeight - e.top) * sy));
    QVERIFY(near(dark.bottom(), pageLeft + (100 + right->height - 1 - e.top) * sy));
}

// The folders in the path do not exist, so the printer cannot open its file. The failure is
// checked on three routes: PrintPage inside a job, PrintDocumentTo with a fresh printer, and the
// view's command.
void PrintTest::unwritableOutputIsReported() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    a->selected = true;
    const QString path = dir_.filePath("no/such/folder/out.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, path);
        PrintJob job(h.doc, h.app);
        job.Begin();
        const PrintOutcome outcome = PrintPage(job, printer);
        job.End();
        QVERIFY(!outcome.printed);
        QVERIFY(!outcome.error.empty());
        QPrinter again(QPrinter::HighResolution);
        SetUpPdf(again, path);
        QVERIFY(!PrintDocumentTo(h.doc, h.app, again).printed);
    }
    // Through the command the user is told, and the selection comes back.
    BoxAnswers answers(true);
    OnModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            SetUpPdf(*dialog->printer(), path);
        }
        // Done for a dialog of any type, so that an unexpected one fails the checks below instead
        // of blocking the test.
        static_cast<QDialog*>(modal)->done(QDialog::Accepted);
    });
    QVERIFY(h.view->HandleCommand(cmd::FilePrint));
    QCOMPARE(answers.messages.size(), size_t(1));
    QVERIFY(a->selected);
    QVERIFY(!h.app.printing);
}

void PrintTest::printCommandCancelled() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    a->selected = true;
    // Results are stored here and checked after the command. A failing QVERIFY inside the lambda
    // would just return from it, leaving the dialog open and the command waiting.
    bool sawDialog = false;
    bool oneRange = false;
    OnModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        sawDialog = dialog != nullptr;
        if (dialog != nullptr) {
            // The whole document goes on one page, so the dialog must offer the range 1 to 1 and
            // no choice of printing the selection.
            oneRange = dialog->minPage() == 1 && dialog->maxPage() == 1 &&
                       !dialog->testOption(QAbstractPrintDialog::PrintSelection);
        }
        static_cast<QDialog*>(modal)->reject();
    });
    // The command counts as handled even when the user cancels.
    QVERIFY(h.view->HandleCommand(cmd::FilePrint));
    QVERIFY(sawDialog);
    QVERIFY(oneRange);
    QCOMPARE(h.view->CurrentPrintJob(), nullptr);
    QVERIFY(!h.app.printing);
    QVERIFY(a->selected);
}

void PrintTest::printCommandPrints() {
    ViewHarness h;
    DimensionTable* a = BlankTable(h, 40, 40, 2);
    a->selected = true;
    const QString path = dir_.filePath("command.pdf");
    OnModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (dialog == nullptr) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        // As if the user had chosen a PDF file in the dialog.
        SetUpPdf(*dialog->printer(), path);
        dialog->done(QDialog::Accepted);
    });
    QVERIFY(h.view->HandleCommand(cmd::FilePrint));
    QCOMPARE(h.view->CurrentPrintJob(), nullptr);
    QVERIFY(!h.app.printing);
    QVERIFY(a->selected);
    QCOMPARE(PdfPageCount(path), 1);
    const QImage page = RenderPdfPage(path, Dpi);
    QVERIFY(!page.isNull());
    // 748 is the width in units of the same A4 page, as in the mapping test. The table's x does
    // not matter, because the extents start 5 units to its left.
    const double unitsPerInch = 748 / (190.0 / 25.4);
    QVERIFY(std::abs(DarkBounds(page).left() - PagePixel(5, unitsPerInch)) <= 2.5);
}

void PrintTest::previewCommandRunsTheJob() {
    ViewHarness h;
    DimensionTable* a = h.AddDimension("a", 10, 10);
    DimensionTable* b = h.AddDimension("b", 200, 10);
    a->selected = true;
    bool sawPreview = false;
    bool printingWhileOpen = false;
    // Starts at a value the test does not expect, as does the paint count below, so that a check
    // that never ran cannot pass for zero.
    size_t selectedWhileOpen = 99;
    bool jobWhileOpen = false;
    // The view stays in sight behind the preview window: it keeps its picture, selection
    // dots and screen fonts, and paints nothing new while the job runs.
    h.Drain();
    // Taken once pending paintings are done, with a selected. It is the picture that must still
    // show during the preview.
    const QImage before = h.view->grab().toImage();
    QImage whileOpen;
    uint64_t paintsWhileOpen = 99;
    OnModal([&](QWidget* modal) {
        sawPreview = qobject_cast<QPrintPreviewDialog*>(modal) != nullptr;
        printingWhileOpen = h.app.printing;
        selectedWhileOpen = h.Selected().size();
        jobWhileOpen = h.view->CurrentPrintJob() != nullptr;
        const uint64_t paints = h.view->PaintCount();
        // Grabbing asks the view to render itself, yet the count must not rise: the view has to
        // answer with the picture it already has.
        whileOpen = h.view->grab().toImage();
        paintsWhileOpen = h.view->PaintCount() - paints;
        static_cast<QDialog*>(modal)->reject();
    });
    QVERIFY(h.view->HandleCommand(cmd::FilePrintPreview));
    QVERIFY(sawPreview);
    QVERIFY(printingWhileOpen);
    QCOMPARE(selectedWhileOpen, size_t(0));
    QVERIFY(jobWhileOpen);
    QCOMPARE(paintsWhileOpen, uint64_t(0));
    // The selection is empty in the document by now, so a freshly painted view would lack the dots
    // and differ from the earlier picture.
    QCOMPARE(whileOpen, before);
    QVERIFY(!h.app.printing);
    QCOMPARE(h.view->CurrentPrintJob(), nullptr);
    QVERIFY(a->selected);
    QVERIFY(!b->selected);
}

// Supplies main with a QApplication, which the widgets and dialogs need. The include below it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(PrintTest)
#include "print_qtest.moc"
