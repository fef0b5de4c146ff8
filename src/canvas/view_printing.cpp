// The view's Print and Print Preview commands over the print job.

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "canvas/print_job.h"
#include "canvas/vorlan_view.h"
#include "platform/message_box.h"

namespace vorlan {

void VorlanView::PrintCommand() {
    // A new job replaces any earlier one.
    printJob_ = std::make_unique<PrintJob>(document_, app_, this);
    QPrinter ownPrinter(QPrinter::HighResolution);
    QPrinter& printer = app_.printer != nullptr ? *app_.printer : ownPrinter;
    QPrintDialog dialog(&printer, this);
    printJob_->Prepare(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        printJob_.reset();
        return;
    }
    printJob_->Begin();
    const PrintOutcome outcome = PrintPage(*printJob_, printer);
    printJob_->End();
    printJob_.reset();
    Repaint();
    if (!outcome.error.empty()) {
        ShowMessage(outcome.error, MessageIcon::Warning, this);
    }
}

void VorlanView::PrintPreviewCommand() {
    printJob_ = std::make_unique<PrintJob>(document_, app_, this);
    QPrinter ownPrinter(QPrinter::HighResolution);
    QPrinter& printer = app_.printer != nullptr ? *app_.printer : ownPrinter;
    printer.setFromTo(1, 1);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks again whenever its page setup changes, and prints through the same
    // request; the job stays begun for as long as the preview is open.
    printJob_->Begin();
    PrintJob* job = printJob_.get();
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
            [job](QPrinter* target) { PrintPage(*job, *target); });
    preview.exec();
    printJob_->End();
    printJob_.reset();
    Repaint();
}

}  // namespace vorlan
