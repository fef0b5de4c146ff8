/*
 * Reads an import source on a worker thread while a modal progress dialog runs its own event loop.
 * The two sides share one Job: the worker fills its result, and the caller takes it only after the
 * thread's finished signal arrives, or raises the cancel flag and leaves.
 */
#include "app/import_runner.h"

#include <QProgressDialog>
#include <QThread>
#include <atomic>
#include <memory>

#include "export/import_command.h"

namespace vorlan {

namespace {

// Shared by the dialog and the worker, which may outlive the dialog after Cancel.
struct Job {
    ImportSourceChoice choice;
    // Atomic because the UI thread sets it while the worker may be reading it.
    std::atomic<bool> cancel{false};
    ImportReading result;
};

void Read(Job& job) {
    import::CatalogRequest request;
    request.address = job.choice.address;
    request.password = job.choice.password;
    request.schema = job.choice.schema;
    request.cancel = &job.cancel;
    // The password is needed no longer than the connection.
    job.choice.password.clear();
    ImportReading& result = job.result;
    const bool ok =
        ReadImportSchema(request, job.choice.tables, result.schema, result.report, result.error);
    result.status = ok ? ImportReading::Status::Read : ImportReading::Status::Failed;
}

}  // namespace

ImportReading ReadImportSource(QWidget* parent, const ImportSourceChoice& choice) {
    auto job = std::make_shared<Job>();
    job->choice = choice;
    QProgressDialog progress(
        QObject::tr("Reading %1...").arg(QString::fromStdString(DescribeSource(choice.address))),
        QObject::tr("Cancel"), 0, 0, parent);
    progress.setWindowTitle(QObject::tr("Import"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // The lambda's own shared pointer keeps the job, and the cancel flag the request points to,
    // alive after a cancelled call has returned.
    QThread* worker = QThread::create([job] { Read(*job); });
    bool finished = false;
    // With the dialog as context, this runs on the UI thread and is disconnected when the dialog
    // dies, so a late finish never touches these locals.
    QObject::connect(worker, &QThread::finished, &progress, [&finished, &progress] {
        finished = true;
        progress.reset();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    progress.exec();
    if (!finished) {
        job->cancel = true;
        ImportReading cancelled;
        cancelled.status = ImportReading::Status::Cancelled;
        return cancelled;
    }
    return std::move(job->result);
}

}  // namespace vorlan
