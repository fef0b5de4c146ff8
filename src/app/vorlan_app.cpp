#include "app/vorlan_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/about_dialog.h"
#include "app/child_frame.h"
#include "app/command_line.h"
#include "app/file_names.h"
#include "app/main_frame.h"
#include "app/shell_registration.h"
#include "app/view_accessibility.h"
#include "app/window_layout.h"
#include "canvas/command_ids.h"
#include "canvas/print_job.h"
#include "canvas/vorlan_view.h"
#include "dialogs/fit_page_option.h"
#include "dialogs/new_relationship_dialog.h"
#include "model/vorlan_doc.h"
#include "persist/atomic_file.h"
#include "persist/document_file.h"
#include "persist/file_path.h"
#include "persist/qt/clipboard_transfer.h"
#include "platform/app_resources.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

static void InitAppResourceFile() {
    // The resources live in a static library: their registration must be pulled in by hand.
    Q_INIT_RESOURCE(vorlan_app);
}

namespace vorlan {

namespace {

const char* const FileFilter = QT_TRANSLATE_NOOP("vorlan::VorlanApp", "Pellumo Files (*.pmo)");
const QString DefaultExtension = QStringLiteral("pmo");
const QString RecentFileSection = QStringLiteral("Recent File List");
// No system opens a longer path (Windows' longest is 32,767 UTF-16 units); an entry beyond it is
// damage or mischief, and would cost its whole length at every opening of the File menu.
constexpr qsizetype RecentFileMaxLength = 32767;

// Printing from the command line may run without anyone watching a window: the reason always
// goes to the terminal. A message box follows only for the printer verbs a desktop hands on,
// and only with a real display: printing into a PDF file is for scripts, and an offscreen box
// would wait for an answer that never comes.
void ReportPrintFailure(const std::string& text, ShellCommand::Kind kind) {
    std::fprintf(stderr, "vorlan: %s\n", text.c_str());
    const QString platform = QGuiApplication::platformName();
    if (kind != ShellCommand::Kind::PrintToPdf && platform != QLatin1String("offscreen") &&
        platform != QLatin1String("minimal")) {
        ShowMessage(text);
    }
}

// A message of the file layer, which names files in its own encoding, for the message boxes.
std::string FileMessage(const std::string& text) {
#ifdef Q_OS_WIN
    return ToLocal(QString::fromStdString(text));
#else
    return text;
#endif
}

QString AbsolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// One file under two names (a link, a linked folder) must not get two windows whose saves
// overwrite each other.
bool SameFile(const QString& a, const QString& b) {
    if (AbsolutePath(a) == AbsolutePath(b)) {
        return true;
    }
    const QString resolved = QFileInfo(a).canonicalFilePath();
    return !resolved.isEmpty() && resolved == QFileInfo(b).canonicalFilePath();
}

}  // namespace

VorlanApp::VorlanApp() {
    InitAppResourceFile();
    QCoreApplication::setOrganizationName(QStringLiteral("Pellumo"));
    QCoreApplication::setApplicationName(QStringLiteral("Vorlan"));
    InstallViewAccessibility();
    handOverRetry_.setSingleShot(true);
    connect(&handOverRetry_, &QTimer::timeout, this, &VorlanApp::OpenPendingHandOver);
}

VorlanApp::~VorlanApp() {
    // Document windows refer to the shared state and resources: they go first.
    mainFrame_.reset();
}

bool VorlanApp::InitInstance(const QStringList& arguments, const StartOptions& options) {
    LoadRecentFiles();
    mainFrame_ = std::make_unique<MainFrame>(state_);
    mainFrame_->appCommands = [this](int id) { return OnCommand(id); };
    mainFrame_->queryExit = [this] { return SaveAllModified(); };
    mainFrame_->openDroppedFile = [this](const QString& path) { OpenDocumentFile(path); };
    mainFrame_->SetRecentFiles(recentFiles_);
    state_.updateModeButtons = [this] { mainFrame_->UpdateModeButtons(); };

    // Options and resources come before the command line, so that a file printed from it uses
    // the stored option and the real fonts.
    LoadOptions(state_);
    resources_ = CreateResources();
    state_.resources = resources_.get();
    RegisterPrivateFormat();
    prompt_ = std::make_unique<DialogRelationshipPrompt>(mainFrame_.get());
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    state_.printer = printer_.get();

    if (options.registerShell) {
        RegisterShellFileTypes(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            QCoreApplication::applicationFilePath(), InstalledDataFolders());
    }

    const ShellCommand command = ParseCommandLine(arguments);
    switch (command.kind) {
        case ShellCommand::Kind::Invalid:
            std::fprintf(stderr, "vorlan: %s\n%s", qPrintable(command.error),
                         qPrintable(CommandLineUsage()));
            exitCode_ = ExitUsage;
            return false;
        case ShellCommand::Kind::Export:
        case ShellCommand::Kind::Dump:
        case ShellCommand::Kind::Import:
        case ShellCommand::Kind::Check:
        case ShellCommand::Kind::Help:
        case ShellCommand::Kind::Version:
            // main() runs these without the editor; here they make no sense.
            exitCode_ = ExitUsage;
            return false;
        case ShellCommand::Kind::Print:
        case ShellCommand::Kind::PrintTo:
        case ShellCommand::Kind::PrintToPdf:
            exitCode_ = PrintFromCommandLine(command) ? ExitSuccess : ExitWorkFailed;
            return false;
        case ShellCommand::Kind::Open: {
            // The start fails only when nothing could be opened: the files that did open
            // are not taken from the user because another one is damaged.
            bool anyOpened = false;
            for (const QString& file : command.files) {
                if (OpenDocumentFile(file) != nullptr) {
                    anyOpened = true;
                } else {
                    std::fprintf(
                        stderr, "vorlan: %s\n",
                        qPrintable(
                            tr("%1 could not be opened.").arg(QDir::toNativeSeparators(file))));
                }
            }
            // Files handed over meanwhile keep the start alive: their sender has ended.
            if (!anyOpened && handedOver_.isEmpty()) {
                exitCode_ = ExitWorkFailed;
                return false;
            }
            break;
        }
        case ShellCommand::Kind::Nothing:
            break;
    }

    showWindow_ = options.showWindow;
    if (options.showWindow) {
        QSettings profile;
        if (!RestoreWindowLayout(*mainFrame_, profile)) {
            mainFrame_->ShowDefaultSize();
        }
        mainFrame_->show();
        if (ChildFrame* child = mainFrame_->ActiveChild()) {
            child->ActivateFrame();
        }
    }
    mainFrame_->UpdateModeButtons();
    started_ = true;
    if (!handedOver_.isEmpty()) {
        handOverRetry_.start(0);
    }
    return true;
}

int VorlanApp::ExitInstance() {
    if (started_) {
        SaveOptions(state_);
        SaveRecentFiles();
        if (showWindow_) {
            QSettings profile;
            SaveWindowLayout(*mainFrame_, profile);
        }
    }
    return 0;
}

bool VorlanApp::PrintFromCommandLine(const ShellCommand& command) {
    VorlanDoc document;
    const LoadResult loaded = LoadDocumentFile(FileSystemPath(command.file), document);
    if (loaded.status == LoadStatus::CutShort || loaded.status == LoadStatus::Unreadable) {
        ReportPrintFailure(FileMessage(loaded.message), command.kind);
        return false;
    }
    const bool toPdf = command.kind == ShellCommand::Kind::PrintToPdf;
    const QString file = QDir::toNativeSeparators(command.file);
    const QString output = QDir::toNativeSeparators(command.output);
    // A script asked for a PDF of a diagram: other content would give it an empty file or
    // none at all, with success reported.
    if (toPdf && loaded.status == LoadStatus::NotDiagram) {
        ReportPrintFailure(
            ToLocal(tr("%1 is not a Vorlan document, so no PDF was written.").arg(file)),
            command.kind);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(command.file).fileName());
    // The PDF writer neither reports a full disk nor spares a file already there, so it
    // writes into a folder of our own; the result replaces the target safely once complete.
    QTemporaryDir staging;
    const QString staged = staging.filePath(QStringLiteral("print.pdf"));
    if (toPdf) {
        // Opened to append, so that a file already there is not emptied before the printing
        // replaces it; one made only for the test is taken away again.
        QFile probe(command.output);
        const bool existed = probe.exists();
        std::error_code ec;
        const auto type =
            std::filesystem::status(FsPath(FileSystemPath(command.output)), ec).type();
        if (existed && type != std::filesystem::file_type::regular) {
            // Opening a pipe would wait for a reader; a device would be replaced or fed.
            ReportPrintFailure(ToLocal(tr("Cannot write the PDF file %1: it is not "
                                          "a plain file.")
                                           .arg(output)),
                               command.kind);
            return false;
        }
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            ReportPrintFailure(
                ToLocal(tr("Cannot write the PDF file %1: %2.").arg(output, probe.errorString())),
                command.kind);
            return false;
        }
        probe.close();
        if (!existed) {
            probe.remove();
        }
        if (!staging.isValid()) {
            ReportPrintFailure(ToLocal(tr("No temporary folder could be made for "
                                          "the PDF file %1: %2.")
                                           .arg(output, staging.errorString())),
                               command.kind);
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(staged);
    } else {
        const QPrinterInfo info = command.kind == ShellCommand::Kind::PrintTo
                                      ? QPrinterInfo::printerInfo(command.printer)
                                      : QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            ReportPrintFailure(
                ToLocal(command.kind == ShellCommand::Kind::PrintTo
                            ? tr("The printer %1 is not available.").arg(command.printer)
                            : tr("No printer is available.")),
                command.kind);
            return false;
        }
        printer.setPrinterName(info.printerName());
    }
    const PrintOutcome outcome = PrintDocumentTo(document, state_, printer);
    // A page refused without an error is an empty diagram without fit-to-page: nothing is
    // printed, and that is no failure.
    if (!outcome.printed && !outcome.error.empty()) {
        ReportPrintFailure(
            ToLocal(tr("%1 could not be printed: %2").arg(file, FromLocal(outcome.error))),
            command.kind);
        return false;
    }
    if (!outcome.printed && toPdf) {
        ReportPrintFailure(ToLocal(tr("%1 is an empty diagram and fit to page is off, "
                                      "so nothing was printed and no PDF was written.")
                                       .arg(file)),
                           command.kind);
        return false;
    }
    if (toPdf) {
        QFile pdf(staged);
        const QByteArray bytes = pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
        // A PDF ends with its end-of-file marker; without it the writer ran out of room.
        if (!bytes.trimmed().endsWith("%%EOF")) {
            ReportPrintFailure(ToLocal(tr("The PDF file %1 could not be written completely, so it "
                                          "was left as it was.")
                                           .arg(output)),
                               command.kind);
            return false;
        }
        const SaveResult saved = WriteFileAtomically(
            FileSystemPath(command.output), std::string_view(bytes.constData(), bytes.size()));
        if (!saved.ok) {
            ReportPrintFailure(FileMessage(saved.message), command.kind);
            return false;
        }
    }
    return true;
}

ChildFrame* VorlanApp::AddDocumentWindow(std::unique_ptr<VorlanDoc> document,
                                         const QString& title) {
    auto* child = new ChildFrame(std::move(document), state_);
    child->SetTitle(title);
    child->View()->SetItemEditor(&itemEditor_);
    child->View()->SetRelationshipPrompt(prompt_.get());
    child->queryClose = [this](ChildFrame& frame) { return SaveModified(frame); };
    mainFrame_->AddChild(child);
    return child;
}

ChildFrame* VorlanApp::NewDocument() {
    auto document = std::make_unique<VorlanDoc>();
    document->SetModifiedFlag(false);
    return AddDocumentWindow(std::move(document),
                             QStringLiteral("Pellumo%1").arg(++untitledCount_));
}

ChildFrame* VorlanApp::OpenDocumentFile(const QString& path) {
    const QString absolute = AbsolutePath(path);
    for (ChildFrame* child : mainFrame_->Children()) {
        if (!child->PathName().isEmpty() && SameFile(child->PathName(), absolute)) {
            child->ActivateFrame();
            return child;
        }
    }
    auto document = std::make_unique<VorlanDoc>();
    const LoadResult loaded = LoadDocumentFile(FileSystemPath(absolute), *document);
    if (loaded.status == LoadStatus::CutShort || loaded.status == LoadStatus::Unreadable) {
        ShowMessage(
            loaded.message.empty()
                ? ToLocal(tr("%1 could not be opened.").arg(QDir::toNativeSeparators(absolute)))
                : FileMessage(loaded.message),
            MessageIcon::Warning, mainFrame_.get());
        RemoveFromRecentFiles(absolute);
        return nullptr;
    }
    document->SetModifiedFlag(false);
    ChildFrame* child = AddDocumentWindow(std::move(document), QFileInfo(absolute).fileName());
    // A file that is no diagram opens empty under its name; saving asks for a name first
    // rather than replace that file unseen.
    child->SetPathName(absolute, loaded.status == LoadStatus::NotDiagram);
    AddToRecentFiles(absolute);
    if (!loaded.note.empty()) {
        mainFrame_->statusBar()->showMessage(FromLocal(FileMessage(loaded.note)));
    }
    return child;
}

void VorlanApp::OpenHandedOverFiles(const QStringList& files) {
    handedOver_ += files;
    OpenPendingHandOver();
}

void VorlanApp::OpenPendingHandOver() {
    if (handedOver_.isEmpty()) {
        return;
    }
    // Before the start is complete there is no window to show them in; a modal dialog (a
    // message, the save question, printing) is working on the documents as they are.
    if (!started_ || QApplication::activeModalWidget() != nullptr) {
        handOverRetry_.start(200);
        return;
    }
    const QStringList files = std::exchange(handedOver_, QStringList());
    BringToFront();
    for (const QString& file : files) {
        OpenDocumentFile(file);
    }
}

void VorlanApp::BringToFront() {
    if (!showWindow_) {
        return;
    }
    MainFrame* frame = mainFrame_.get();
    frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    frame->show();
    frame->raise();
    frame->activateWindow();
    // A window manager may keep the focus where the user is typing; the task bar then shows
    // that the editor wants attention.
    QApplication::alert(frame);
}

bool VorlanApp::SaveDocument(ChildFrame& child, bool chooseName) {
    QString path = child.PathName();
    if (chooseName || child.NeedsNameOnSave()) {
        const QString proposed =
            path.isEmpty() ? child.Title() + QLatin1Char('.') + DefaultExtension : path;
        path = chooseSavePath ? chooseSavePath(proposed) : DefaultSavePath(proposed);
        if (path.isEmpty()) {
            return false;
        }
        if (QFileInfo(path).suffix().isEmpty()) {
            path += QLatin1Char('.') + DefaultExtension;
        }
        path = AbsolutePath(path);
    }
    const SaveResult saved = SaveDocumentFile(child.Document(), FileSystemPath(path));
    if (!saved.ok) {
        ShowMessage(saved.message.empty()
                        ? ToLocal(tr("%1 could not be saved.").arg(QDir::toNativeSeparators(path)))
                        : FileMessage(saved.message),
                    MessageIcon::Warning, mainFrame_.get());
        return false;
    }
    child.Document().SetModifiedFlag(false);
    child.SetPathName(path);
    child.SetTitle(QFileInfo(path).fileName());
    AddToRecentFiles(path);
    return true;
}

bool VorlanApp::SaveModified(ChildFrame& child) {
    if (!child.Document().IsModified()) {
        return true;
    }
    const SaveAnswer answer =
        askSaveChanges ? askSaveChanges(child.Title()) : DefaultSaveQuestion(child.Title());
    switch (answer) {
        case SaveAnswer::Yes:
            return SaveDocument(child, false);
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

bool VorlanApp::SaveAllModified() {
    for (ChildFrame* child : mainFrame_->Children()) {
        // Only a document with a question to ask comes to the front for it.
        if (child->Document().IsModified()) {
            child->ActivateFrame();
        }
        if (!SaveModified(*child)) {
            return false;
        }
    }
    return true;
}

void VorlanApp::ShowAbout() {
    AboutDialog about(mainFrame_.get());
    about.exec();
}

bool VorlanApp::OnCommand(int id) {
    ChildFrame* child = mainFrame_->ActiveChild();
    switch (id) {
        case cmd::FileNew:
            NewDocument();
            return true;
        case cmd::FileOpen: {
            const QString path = chooseOpenPath ? chooseOpenPath() : DefaultOpenPath();
            if (!path.isEmpty()) {
                OpenDocumentFile(path);
            }
            return true;
        }
        case cmd::FileClose:
            if (child != nullptr) {
                child->close();
            }
            return true;
        case cmd::FileSave:
        case cmd::FileSaveAs:
            if (child != nullptr) {
                SaveDocument(*child, id == cmd::FileSaveAs);
            }
            return true;
        case cmd::FilePrintSetup: {
            QPageSetupDialog dialog(printer_.get(), mainFrame_.get());
            dialog.exec();
            return true;
        }
        case cmd::AppExit:
            if (mainFrame_->close()) {
                QCoreApplication::exit(0);
            }
            return true;
        case cmd::AppAbout:
            ShowAbout();
            return true;
        default:
            break;
    }
    const int index = id - cmd::FileMruFirst;
    if (index >= 0 && index < recentFiles_.size()) {
        const QString path = recentFiles_[index];
        OpenDocumentFile(path);
        return true;
    }
    return false;
}

void VorlanApp::AddToRecentFiles(const QString& path) {
    const QString absolute = QDir::toNativeSeparators(AbsolutePath(path));
    recentFiles_.removeAll(absolute);
    recentFiles_.prepend(absolute);
    while (recentFiles_.size() > RecentFileCount) {
        recentFiles_.removeLast();
    }
    if (mainFrame_) {
        mainFrame_->SetRecentFiles(recentFiles_);
    }
}

void VorlanApp::RemoveFromRecentFiles(const QString& path) {
    if (recentFiles_.removeAll(QDir::toNativeSeparators(AbsolutePath(path))) > 0 && mainFrame_) {
        mainFrame_->SetRecentFiles(recentFiles_);
    }
}

void VorlanApp::LoadRecentFiles() {
    QSettings profile;
    recentFiles_.clear();
    for (int i = 1; i <= RecentFileCount; ++i) {
        const QString file =
            profile.value(QStringLiteral("%1/File%2").arg(RecentFileSection).arg(i)).toString();
        if (!file.isEmpty() && file.size() <= RecentFileMaxLength && !recentFiles_.contains(file)) {
            recentFiles_ << file;
        }
    }
    storedRecentFiles_ = recentFiles_;
}

void VorlanApp::SaveRecentFiles() {
    if (recentFiles_ == storedRecentFiles_) {
        return;
    }
    QSettings profile;
    for (int i = 1; i <= RecentFileCount; ++i) {
        const QString key = QStringLiteral("%1/File%2").arg(RecentFileSection).arg(i);
        if (i <= recentFiles_.size()) {
            profile.setValue(key, recentFiles_[i - 1]);
        } else {
            profile.remove(key);
        }
    }
    profile.sync();  // an unwritable profile only loses the list: nothing to tell the user
}

QString VorlanApp::DefaultOpenPath() {
    return QFileDialog::getOpenFileName(
        mainFrame_.get(), tr("Open"), QString(),
        tr(FileFilter) + QStringLiteral(";;") + tr("All Files (*)"));
}

QString VorlanApp::DefaultSavePath(const QString& proposed) {
    QFileDialog dialog(mainFrame_.get(), tr("Save As"), proposed,
                       tr(FileFilter) + QStringLiteral(";;") + tr("All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(DefaultExtension);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}

SaveAnswer VorlanApp::DefaultSaveQuestion(const QString& title) {
    // The platform's own buttons: their texts and order follow the desktop ("Save", "Don't
    // Save" or "Discard", "Cancel").
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Vorlan"), tr("Save changes to %1?").arg(title),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, mainFrame_.get());
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    KeepMessageLines(box);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveAnswer::Yes;
        case QMessageBox::Discard:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
    }
}

}  // namespace vorlan
