#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialogs/item_editor_dialogs.h"
#include "platform/app_state.h"

class QPrinter;

namespace vorlan {

class ChildFrame;
class DialogRelationshipPrompt;
class MainFrame;
class VorlanDoc;
struct AppResources;
struct ShellCommand;

struct StartOptions {
    // Tests keep the desktop's file-type registration untouched.
    bool registerShell = true;
    bool showWindow = true;
};

// The answer to "Save changes to X?".
enum class SaveAnswer { Yes, No, Cancel };

// The application object: start-up and exit, the shared state and resources, the documents'
// life (new, open, save, close) and the recent-file list.
class VorlanApp : public QObject {
    Q_OBJECT
  public:
    VorlanApp();
    ~VorlanApp() override;

    // Start-up. False when the program is to end at once; ExitCode() then says with which code.
    bool InitInstance(const QStringList& arguments, const StartOptions& options = {});
    // Saves the option and the recent-file list, but only after a start that succeeded: a start
    // that failed never read them and must leave them as they are.
    int ExitInstance();
    int ExitCode() const { return exitCode_; }

    AppState& State() { return state_; }
    MainFrame* MainFrameWindow() const { return mainFrame_.get(); }
    const AppResources* Resources() const { return resources_.get(); }

    ChildFrame* NewDocument();
    // Opens a document window for the file, or activates the one that shows it already.
    // None when the file could not be read (the user has been told).
    ChildFrame* OpenDocumentFile(const QString& path);
    // Save (chooseName false) or Save As. False when the document was not saved.
    bool SaveDocument(ChildFrame& child, bool chooseName);
    // Asks whether to save a modified document; false when the user cancelled or saving failed.
    bool SaveModified(ChildFrame& child);
    bool SaveAllModified();
    void ShowAbout();
    // Framework commands the application handles; false for any other.
    bool OnCommand(int id);

    const QStringList& RecentFiles() const { return recentFiles_; }
    void AddToRecentFiles(const QString& path);
    // Handed-over files not opened yet (the editor was ending when they came).
    const QStringList& PendingHandOver() const { return handedOver_; }

  public slots:
    // Files that a later start of the editor handed over: each opens as if chosen with
    // File > Open, and the main window comes to the front.
    void OpenHandedOverFiles(const QStringList& files);

  public:
    // The user's side of the file dialogs and of the save question; tests replace them.
    std::function<QString()> chooseOpenPath;
    std::function<QString(const QString& proposed)> chooseSavePath;
    std::function<SaveAnswer(const QString& title)> askSaveChanges;

  private:
    ChildFrame* AddDocumentWindow(std::unique_ptr<VorlanDoc> document, const QString& title);
    bool PrintFromCommandLine(const ShellCommand& command);
    void LoadRecentFiles();
    void SaveRecentFiles();
    void RemoveFromRecentFiles(const QString& path);
    QString DefaultOpenPath();
    QString DefaultSavePath(const QString& proposed);
    SaveAnswer DefaultSaveQuestion(const QString& title);
    void OpenPendingHandOver();
    void BringToFront();

    AppState state_;
    std::unique_ptr<AppResources> resources_;
    std::unique_ptr<MainFrame> mainFrame_;
    DialogItemEditor itemEditor_;
    std::unique_ptr<DialogRelationshipPrompt> prompt_;
    std::unique_ptr<QPrinter> printer_;
    QStringList recentFiles_;
    QStringList storedRecentFiles_;
    int untitledCount_ = 0;
    // Handed-over files that wait for the start-up or a modal dialog to finish.
    QStringList handedOver_;
    QTimer handOverRetry_;
    bool started_ = false;
    bool showWindow_ = false;
    int exitCode_ = 0;
};

}  // namespace vorlan
