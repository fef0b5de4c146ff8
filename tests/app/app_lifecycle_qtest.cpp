// Start-up and exit of the application object: the option in the profile, the command line,
// opening, saving and closing documents, the recent-file list, dropped files and files handed
// over by a later start.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/vorlan_app.h"
#include "app_test_support.h"
#include "canvas/command_ids.h"
#include "canvas/vorlan_view.h"
#include "dialogs/fit_page_option.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

using namespace vorlan;

namespace {

// For tests that need no main window on screen. Those that look at visibility, activation or the
// window layout pass true as the second value instead.
constexpr StartOptions Quiet{false, false};

// The list starts with the program's name, as a real command line does; the tests give only what
// follows it.
QStringList Args(const QStringList& rest = {}) {
    return QStringList{QStringLiteral("vorlan")} + rest;
}

// Gives an invalid value when nothing is stored, and toInt turns that into 0, so a comparison with
// 0 alone cannot tell "off" from "absent".
QVariant StoredFitPage() {
    QSettings profile;
    return profile.value(QStringLiteral("Options/FitPage"));
}

void StoreFitPage(const QVariant& value) {
    QSettings profile;
    // An invalid value stores nothing, which leaves the option absent in the profile that init has
    // just reset.
    if (value.isValid()) {
        profile.setValue(QStringLiteral("Options/FitPage"), value);
    }
    // Written out at once, so that the application's own settings object finds the value when it
    // starts.
    profile.sync();
}

// A saved diagram with two tables, the first one named.
QString WriteDiagram(const QString& path, const std::string& name = "Customer") {
    // Returns the path, or an empty string when saving failed. Callers rely on there being exactly
    // two items, for instance when they compare ItemCount with 2.
    VorlanDoc doc;
    doc.Add(std::make_unique<DimensionTable>())->name = name;
    doc.Add(std::make_unique<FactTable>());
    const SaveResult saved = SaveDocumentFile(doc, QFile::encodeName(path).toStdString());
    return saved.ok ? path : QString();
}

}  // namespace

class AppLifecycleTest : public QObject {
    Q_OBJECT

  private:
    // One folder for the whole test class, so files of earlier tests are still there. A test that
    // reuses a name, as the two with "dropped.pmo" do, writes the file again first.
    QTemporaryDir dir_;
    // Stands in for message boxes: what would have been shown is collected in texts, and tests
    // check both the count and the absence of messages.
    std::unique_ptr<MessageRecorder> messages_;

    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // The questions to the user get answers that refuse, so that no test stops at a dialog nobody
    // can answer. A test that needs another answer replaces the function after this call, and a
    // changed document cannot be closed until it does.
    std::unique_ptr<VorlanApp> MakeApp() {
        auto app = std::make_unique<VorlanApp>();
        app->chooseOpenPath = [] { return QString(); };
        app->chooseSavePath = [](const QString&) { return QString(); };
        app->askSaveChanges = [](const QString&) { return SaveAnswer::Cancel; };
        return app;
    }

  private slots:
    void init() {
        // Options, recent files and window layout left by an earlier test would otherwise show up
        // in the next one.
        ResetTestProfile();
        messages_ = std::make_unique<MessageRecorder>();
    }

    // Runs after the test's own application is gone, since that is a local variable of the test.
    // It also removes the old recorder before init builds the next; a plain assignment there would
    // build the new one while the old one still existed.
    void cleanup() { messages_.reset(); }

    void fitPageFromProfile_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        // Only the value 1, as a number or as text, turns the option on. Other numbers, other
        // texts and a missing entry all read as off.
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("none") << QVariant() << false;
        QTest::newRow("text") << QVariant(QStringLiteral("yes")) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
    }

    void fitPageFromProfile() {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        StoreFitPage(stored);
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        QCOMPARE(app->State().fitPage, expected);
    }

    void fitPageSavedAtExit() {
        // True comes first on purpose: the second pass then has to replace a stored 1. The other
        // way round, a 0 could also mean that nothing had been written.
        for (const bool on : {true, false}) {
            auto app = MakeApp();
            QVERIFY(app->InitInstance(Args(), Quiet));
            app->State().fitPage = on;
            app->ExitInstance();
            QCOMPARE(StoredFitPage().toInt(), on ? 1 : 0);
        }
    }

    // The last choice of Show Column Types outlives the run: the next run's new documents
    // start with it.
    void showColumnTypesOutlivesTheRun() {
        for (const bool on : {true, false}) {
            {
                // The inner block destroys the first application before the next one starts, so
                // the choice can reach it only through the profile.
                auto app = MakeApp();
                QVERIFY(app->InitInstance(Args(), Quiet));
                ChildFrame* child = app->NewDocument();
                // The command flips the setting, so it is triggered only when the document does
                // not have the wanted state already. In the second pass it starts with the value
                // kept from the first.
                if (child->Document().ShowColumnTypes() != on) {
                    app->MainFrameWindow()->Action(cmd::ViewColumnTypes)->trigger();
                }
                QCOMPARE(child->Document().ShowColumnTypes(), on);
                app->ExitInstance();
            }
            auto next = MakeApp();
            QVERIFY(next->InitInstance(Args(), Quiet));
            QCOMPARE(next->NewDocument()->Document().ShowColumnTypes(), on);
            next->ExitInstance();
        }
    }

    void saveOptionsReportsAnUnwritableProfile() {
        AppState state;
        state.fitPage = true;
        QSettings good(Path("good.ini"), QSettings::IniFormat);
        QVERIFY(SaveOptions(state, good));
        // Set to the opposite before loading, so that the true checked below can only have come
        // from the file.
        state.fitPage = false;
        LoadOptions(state, good);
        QVERIFY(state.fitPage);

        // A folder in the place of the file makes writing fail even for a user who may write
        // anywhere.
        QVERIFY(QDir().mkpath(Path("folder.ini")));
        QSettings bad(Path("folder.ini"), QSettings::IniFormat);
        QVERIFY(!SaveOptions(state, bad));
    }

    void startWithoutArguments() {
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        QVERIFY(app->MainFrameWindow()->Children().empty());
        QVERIFY(!app->MainFrameWindow()->ShowingDocumentMenu());
        QCOMPARE(app->State().canvasMode, CanvasMode::Select);
        QVERIFY(app->State().resources != nullptr);
        // The flag asks for the mode buttons to be brought up to date, so it has to be set right
        // after the start.
        QVERIFY(app->State().updateModeButtons);
        QVERIFY(messages_->texts.empty());
    }

    void commandLineOpensTheFile() {
        const QString file = WriteDiagram(Path("stars.pmo"));
        QVERIFY(!file.isEmpty());
        auto app = MakeApp();
        // The second value is true because the test also checks that the document's window is
        // maximized.
        QVERIFY(app->InitInstance(Args({file}), StartOptions{false, true}));
        const auto children = app->MainFrameWindow()->Children();
        QCOMPARE(children.size(), size_t(1));
        ChildFrame* child = children.front();
        QCOMPARE(child->Title(), QStringLiteral("stars.pmo"));
        QCOMPARE(child->Document().ItemCount(), size_t(2));
        // Loading adds items to the document, yet it must not count as a change by the user.
        QVERIFY(!child->Document().IsModified());
        QVERIFY(child->isMaximized());
        QVERIFY(app->MainFrameWindow()->ShowingDocumentMenu());
        // The list keeps paths with the platform's separators. Asking through value(0) gives an
        // empty string instead of a crash when the list is empty.
        QCOMPARE(app->RecentFiles().value(0), QDir::toNativeSeparators(file));
    }

    // The shipped example opens cleanly: five dimensions, the fact table, five joins, a note.
    void exampleDiagramOpens() {
        auto app = MakeApp();
        // VORLAN_SOURCE_DIR has to be defined by the build as a string literal, since it is joined
        // to the rest of the path at compile time.
        QVERIFY(app->InitInstance(Args({QStringLiteral(VORLAN_SOURCE_DIR "/examples/sales.pmo")}),
                                  Quiet));
        QVERIFY(messages_->texts.empty());
        const auto children = app->MainFrameWindow()->Children();
        QCOMPARE(children.size(), size_t(1));
        const VorlanDoc& doc = children.front()->Document();
        // These counts describe examples/sales.pmo and have to follow when that diagram is edited.
        QCOMPARE(doc.GetDimensions().size(), size_t(5));
        QCOMPARE(doc.GetFacts().size(), size_t(1));
        QCOMPARE(doc.GetRelationships().size(), size_t(5));
        QCOMPARE(doc.GetLabels().size(), size_t(1));
        for (DiagramItem* item : doc.GetDimensions()) {
            QVERIFY(static_cast<DimensionTable*>(item)->primaryKey != nullptr);
        }
    }

    // A file that cannot be read is reported, the start fails and the option stays untouched.
    void unreadableFileOnCommandLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "missing.pmo" << QByteArray();
        // The length is given because the content holds zero bytes, at which QByteArray would
        // otherwise stop: 22 characters of header line and 4 bytes after it make 26.
        QTest::newRow("cut short")
            << "short.pmo" << QByteArray("Vorlan Document v1.00\n\x05\x00\x00\x00", 26);
    }

    void unreadableFileOnCommandLine() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString file = dir_.filePath(name);
        // The row without content writes no file, which is what makes its path a missing one.
        if (!content.isEmpty()) {
            WriteFile(file, content.toStdString());
        }
        // The application writes only 1 or 0 at exit, so a 2 that is still there afterwards proves
        // that the option was not saved.
        StoreFitPage(2);
        auto app = MakeApp();
        QVERIFY(!app->InitInstance(Args({file}), Quiet));
        QVERIFY(app->ExitCode() != 0);
        QCOMPARE(messages_->texts.size(), size_t(1));
        QVERIFY(!messages_->texts[0].empty());
        QVERIFY(app->MainFrameWindow()->Children().empty());
        // Called even though the start failed, to show that leaving this way does not write the
        // option either.
        app->ExitInstance();
        QCOMPARE(StoredFitPage().toInt(), 2);
    }

    void badCommandLineFailsQuietly() {
        StoreFitPage(1);
        auto app = MakeApp();
        QVERIFY(!app->InitInstance(Args({QStringLiteral("--bogus")}), Quiet));
        // A command line that cannot be understood ends with 2, while files that cannot be opened
        // end with 1.
        QCOMPARE(app->ExitCode(), 2);
        app->ExitInstance();
        QCOMPARE(StoredFitPage().toInt(), 1);
    }

    void foreignFileOpensEmptyAndAsksForANameOnSave() {
        const QString file = Path("notes.txt");
        WriteFile(file, "shopping list\nmilk\n");
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        // A file that is not a diagram is no error: it opens as an empty document under the file's
        // own name, and no message appears.
        ChildFrame* child = app->OpenDocumentFile(file);
        QVERIFY(child != nullptr);
        QVERIFY(messages_->texts.empty());
        QCOMPARE(child->Title(), QStringLiteral("notes.txt"));
        QCOMPARE(child->Document().ItemCount(), size_t(0));

        QString proposed;
        // Notes which name was proposed and then cancels, so the save below must fail without
        // writing anything.
        app->chooseSavePath = [&](const QString& name) {
            proposed = name;
            return QString();
        };
        QVERIFY(!app->SaveDocument(*child, false));
        // Only the last part is compared, since the proposal may carry the folder as well.
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("notes.txt"));
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The foreign file must be untouched byte for byte; saving the empty document over it
        // would have destroyed it.
        QCOMPARE(original.readAll(), QByteArray("shopping list\nmilk\n"));
    }

    void saveAsThenReopen() {
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        ChildFrame* child = app->NewDocument();
        QCOMPARE(child->Title(), QStringLiteral("Pellumo1"));
        child->Document().Add(std::make_unique<DimensionTable>())->name = "Product";
        QVERIFY(child->Document().IsModified());

        const QString target = Path("product");  // the extension is added
        // The path is handed out only for the expected proposal. With another one the choice
        // counts as cancelled, and the save below fails.
        app->chooseSavePath = [&](const QString& proposed) {
            // A new document proposes its title with the extension.
            return proposed == QStringLiteral("Pellumo1.pmo") ? target : QString();
        };
        QVERIFY(app->SaveDocument(*child, false));
        QVERIFY(!child->Document().IsModified());
        QCOMPARE(child->Title(), QStringLiteral("product.pmo"));
        QVERIFY(QFile::exists(target + QStringLiteral(".pmo")));

        // Opening the same file again shows the window that has it.
        QCOMPARE(app->OpenDocumentFile(target + QStringLiteral(".pmo")), child);
        // Also under another name for the same file.
        const QString link = Path("link.pmo");
        // The link has another path but leads to the same file, so comparing the paths as text
        // would not find the open window.
        QVERIFY(QFile::link(target + QStringLiteral(".pmo"), link));
        QCOMPARE(app->OpenDocumentFile(link), child);
        QCOMPARE(app->MainFrameWindow()->Children().size(), size_t(1));

        // Read back through the file code into a separate document, which checks what is on disk
        // rather than what the window still holds.
        VorlanDoc reread;
        QCOMPARE(LoadDocumentFile(QFile::encodeName(target + ".pmo").toStdString(), reread).status,
                 LoadStatus::Ok);
        QCOMPARE(reread.ItemCount(), size_t(1));
    }

    void failedSaveKeepsTheDocumentModified() {
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        ChildFrame* child = app->NewDocument();
        child->Document().Add(std::make_unique<FactTable>());
        // The folders do not exist, so the file cannot be created and the save fails after a name
        // has been chosen.
        app->chooseSavePath = [&](const QString&) { return Path("no/such/folder/x.pmo"); };
        QVERIFY(!app->SaveDocument(*child, true));
        QCOMPARE(messages_->texts.size(), size_t(1));
        QVERIFY(child->Document().IsModified());
        // A failed save must not leave the document under the name that was tried.
        QCOMPARE(child->Title(), QStringLiteral("Pellumo1"));
    }

    void closeAsksAboutChanges() {
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        ChildFrame* child = app->NewDocument();
        child->Document().Add(std::make_unique<FactTable>());
        QStringList asked;
        // The function below captures this variable by reference, so assigning to it later changes
        // the answer to the next question.
        SaveAnswer answer = SaveAnswer::Cancel;
        app->askSaveChanges = [&](const QString& title) {
            asked << title;
            return answer;
        };

        app->MainFrameWindow()->OnCommand(cmd::FileClose);
        // Compares the whole list, so asking twice for one close would fail as well.
        QCOMPARE(asked, QStringList({"Pellumo1"}));
        QCOMPARE(app->MainFrameWindow()->Children().size(), size_t(1));

        // Exit asks the same and stays when cancelled.
        QVERIFY(!app->MainFrameWindow()->close());

        answer = SaveAnswer::Yes;  // ... and the save dialog is cancelled: still open
        app->MainFrameWindow()->OnCommand(cmd::FileClose);
        QCOMPARE(app->MainFrameWindow()->Children().size(), size_t(1));

        answer = SaveAnswer::No;
        app->MainFrameWindow()->OnCommand(cmd::FileClose);
        QVERIFY(app->MainFrameWindow()->Children().empty());
        QVERIFY(!app->MainFrameWindow()->ShowingDocumentMenu());

        // An unmodified document closes without a question.
        asked.clear();
        app->NewDocument();
        app->MainFrameWindow()->OnCommand(cmd::FileClose);
        QVERIFY(asked.isEmpty());
        QVERIFY(app->MainFrameWindow()->Children().empty());
    }

    // The main window comes back as it was left: size, position, toolbar and status bar.
    void windowLayoutIsRestored() {
        constexpr StartOptions Shown{false, true};
        const QRect placed(40, 50, 640, 420);
        {
            auto app = MakeApp();
            QVERIFY(app->InitInstance(Args(), Shown));
            MainFrame* frame = app->MainFrameWindow();
            frame->setGeometry(placed);
            // Both commands flip their bar, and both bars are shown in a fresh profile, so this
            // hides them.
            frame->OnCommand(cmd::ViewToolbar);
            frame->OnCommand(cmd::ViewStatusBar);
            QVERIFY(frame->close());
            app->ExitInstance();
        }
        // A second application takes the place of the next run; the first was destroyed at the end
        // of the block, and only the profile links the two.
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Shown));
        MainFrame* frame = app->MainFrameWindow();
        QCOMPARE(frame->geometry().size(), placed.size());
        QCOMPARE(frame->geometry().topLeft(), placed.topLeft());
        // Asks whether the bar would show if the frame did, so the answer does not depend on the
        // frame itself being on screen.
        QVERIFY(!frame->findChild<QToolBar*>(QStringLiteral("ToolBar"))->isVisibleTo(frame));
        QVERIFY(!frame->statusBar()->isVisibleTo(frame));
        // A start without a window (printing, tests) leaves the stored layout alone.
        frame->OnCommand(cmd::ViewStatusBar);
        // Stores the status bar as shown again, replacing the "false" of the first run. The quiet
        // run that follows must leave this value as it is.
        app->ExitInstance();
        auto quiet = MakeApp();
        QVERIFY(quiet->InitInstance(Args(), Quiet));
        quiet->ExitInstance();
        QSettings profile;
        QCOMPARE(profile.value(QStringLiteral("Window/StatusBar")).toString(),
                 QStringLiteral("true"));
    }

    // A damaged or hand-edited layout is ignored: the default size, bars shown.
    void damagedWindowLayoutIsIgnored() {
        {
            // The block ends before the application starts, so the damaged values are in the
            // profile by then. Each of the three entries is wrong in its own way: bytes that are
            // no geometry, text where a state belongs, and a word that is neither true nor false.
            QSettings profile;
            profile.setValue(QStringLiteral("Window/Geometry"), QByteArray("garbage"));
            profile.setValue(QStringLiteral("Window/State"), QStringLiteral("junk"));
            profile.setValue(QStringLiteral("Window/StatusBar"), QStringLiteral("maybe"));
            profile.sync();
        }
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), StartOptions{false, true}));
        MainFrame* frame = app->MainFrameWindow();
        // Only lower limits are checked, which rules out a collapsed window without fixing the
        // default size.
        QVERIFY(frame->width() >= 300 && frame->height() >= 200);
        QVERIFY(frame->findChild<QToolBar*>(QStringLiteral("ToolBar"))->isVisibleTo(frame));
        QVERIFY(frame->statusBar()->isVisibleTo(frame));
        QVERIFY(frame->close());
    }

    // The real question: the platform's Save, Discard and Cancel buttons, Save the default and
    // Escape cancelling; each button gives its answer.
    void saveQuestionUsesStandardButtons() {
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        // Without a replacement function the application puts up its own message box, which is
        // what this test examines.
        app->askSaveChanges = nullptr;
        const QMessageBox::StandardButton buttons[] = {QMessageBox::Discard, QMessageBox::Cancel,
                                                       QMessageBox::Save};
        for (const QMessageBox::StandardButton press : buttons) {
            ChildFrame* child = app->NewDocument();
            child->Document().Add(std::make_unique<FactTable>());
            bool inspected = false;
            // Has to be set up before the command, because the command does not return while the
            // box is open. The timer then fires inside the box's own event loop, where the box is
            // the active modal widget.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                // A failed check in this function leaves only the function, not the test, so the
                // flag tells the test afterwards that the box was really found.
                inspected = true;
                QCOMPARE(box->text(), QStringLiteral("Save changes to %1?").arg(child->Title()));
                QCOMPARE(box->standardButtons(),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
                QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
                // Comes last, since the click ends the box and lets the command below go on.
                box->button(press)->click();
            });
            // Windows that stay open add up. Discard goes from 1 to 0, Cancel stays at 1, and Save
            // finds 2 and leaves 2.
            const size_t before = app->MainFrameWindow()->Children().size();
            app->MainFrameWindow()->OnCommand(cmd::FileClose);
            QVERIFY(inspected);
            // Discard closes; Cancel keeps the window; Save asks for a name, which the test
            // refuses, so the window stays as well.
            const size_t expected = press == QMessageBox::Discard ? before - 1 : before;
            QCOMPARE(app->MainFrameWindow()->Children().size(), expected);
        }
        // Two changed documents are still open here, and there is no replacement function to
        // answer for them. Clearing their flags leaves nothing to ask about when the application
        // goes.
        for (ChildFrame* child : app->MainFrameWindow()->Children()) {
            child->Document().SetModifiedFlag(false);
        }
    }

    // Exit asks about each changed document in front of it, and leaves the others where they
    // are: cancelling leaves the changed one active.
    void exitBringsOnlyChangedDocumentsForward() {
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        app->NewDocument();  // unchanged, and before the changed one
        ChildFrame* changed = app->NewDocument();
        changed->Document().Add(std::make_unique<FactTable>());
        ChildFrame* unchanged = app->NewDocument();
        QCOMPARE(app->MainFrameWindow()->ActiveChild(), unchanged);
        QList<ChildFrame*> activeWhenAsked;
        // Records which document was in front at the moment of the question, then cancels so that
        // the exit stops there.
        app->askSaveChanges = [&](const QString&) {
            activeWhenAsked << app->MainFrameWindow()->ActiveChild();
            return SaveAnswer::Cancel;
        };
        QMdiSubWindow* activated = nullptr;
        int activations = 0;
        // Connected only after the three documents exist, so that the activations from creating
        // them are not counted.
        QObject::connect(app->MainFrameWindow()->MdiArea(), &QMdiArea::subWindowActivated,
                         [&](QMdiSubWindow* window) {
                             activated = window;
                             ++activations;
                         });
        QVERIFY(!app->MainFrameWindow()->close());
        QCOMPARE(activeWhenAsked, QList<ChildFrame*>({changed}));
        // One activation, from the last document to the changed one. Stepping through the
        // unchanged ones would give more.
        QCOMPARE(activations, 1);
        QCOMPARE(activated, changed);
    }

    void recentFilesKeepFourAndPersist() {
        // Five files for a list of four. Opened in order they leave e, d, c and b, so the first
        // entry is files[4] and the last is files[1].
        QStringList files;
        for (const char* name : {"a.pmo", "b.pmo", "c.pmo", "d.pmo", "e.pmo"}) {
            files << WriteDiagram(Path(name));
        }
        {
            auto app = MakeApp();
            QVERIFY(app->InitInstance(Args(), Quiet));
            for (const QString& file : files) {
                QVERIFY(app->OpenDocumentFile(file) != nullptr);
            }
            QCOMPARE(app->RecentFiles().size(), 4);
            QCOMPARE(app->RecentFiles().first(), QDir::toNativeSeparators(files[4]));
            QAction* first = app->MainFrameWindow()->Action(cmd::FileMruFirst);
            // The entry's text starts with its number as the shortcut key, then the path as the
            // list keeps it.
            QCOMPARE(first->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(files[4]));
            QVERIFY(first->isEnabled());
            app->ExitInstance();
        }
        // A new application, so the list it shows was read from the profile.
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        QCOMPARE(app->RecentFiles().size(), 4);
        QCOMPARE(app->RecentFiles().last(), QDir::toNativeSeparators(files[1]));

        // A listed file that has gone is reported and leaves the list.
        QFile::remove(files[1]);
        // The fourth entry, which is the file just removed. Its failure must shorten the list from
        // 4 to 3 and leave the entries before it usable.
        app->MainFrameWindow()->OnCommand(cmd::FileMruFirst + 3);
        QCOMPARE(messages_->texts.size(), size_t(1));
        QCOMPARE(app->RecentFiles().size(), 3);
        app->MainFrameWindow()->OnCommand(cmd::FileMruFirst);
        QCOMPARE(app->MainFrameWindow()->Children().size(), size_t(1));
    }

    // An entry no system could open (several megabytes of it) is left out when the list is read.
    void recentFilesOfImpossibleLengthAreLeftOut() {
        const QString kept = WriteDiagram(Path("kept.pmo"));
        {
            QSettings profile;
            // 4 << 20 is 4194304 characters, stored in the first place so that the good entry
            // behind it has to move up.
            profile.setValue(QStringLiteral("Recent File List/File1"),
                             QString(4 << 20, QLatin1Char('a')));
            profile.setValue(QStringLiteral("Recent File List/File2"),
                             QDir::toNativeSeparators(kept));
            profile.sync();
        }
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        QCOMPARE(app->RecentFiles(), QStringList{QDir::toNativeSeparators(kept)});
        QCOMPARE(app->MainFrameWindow()->Action(cmd::FileMruFirst)->text(),
                 QStringLiteral("&1 ") + QDir::toNativeSeparators(kept));
    }

    void unwritableProfileDoesNotCrash() {
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), Quiet));
        app->State().fitPage = true;
        app->AddToRecentFiles(Path("x.pmo"));
        // A folder where the profile file should be: nothing can be written, whoever runs this.
        const QString profileFile = QSettings().fileName();
        QFile::remove(profileFile);
        QVERIFY(QDir().mkpath(profileFile));
        // An option and a recent file are waiting to be saved, yet the exit must still report
        // success when they cannot be.
        QCOMPARE(app->ExitInstance(), 0);
        QVERIFY(QFileInfo(profileFile).isDir());
        // Removed again, or later tests could not store a profile at this path.
        QDir(profileFile).removeRecursively();
    }

    void droppedFilesOpen() {
        const QString file = WriteDiagram(Path("dropped.pmo"));
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), StartOptions{false, true}));
        MainFrame* frame = app->MainFrameWindow();
        QVERIFY(frame->acceptDrops());
        QMimeData data;
        // A web address beside the file: the drop is accepted for the file's sake, and the address
        // is passed over without a message.
        data.setUrls({QUrl::fromLocalFile(file), QUrl(QStringLiteral("https://example.org/x"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent returns only after the frame has handled the event, so the result can be
        // checked on the next line.
        QApplication::sendEvent(frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &drop);
        QCOMPARE(frame->Children().size(), size_t(1));
        QCOMPARE(frame->Children().front()->Title(), QStringLiteral("dropped.pmo"));
        QVERIFY(messages_->texts.empty());

        // A dropped folder is refused with a message.
        QMimeData folder;
        // A folder is also a local path, so it takes more than the kind of address to refuse it.
        folder.setUrls({QUrl::fromLocalFile(dir_.path())});
        QDragEnterEvent enterFolder(QPoint(10, 10), Qt::CopyAction, &folder, Qt::LeftButton,
                                    Qt::NoModifier);
        QApplication::sendEvent(frame, &enterFolder);
        QDropEvent dropFolder(QPointF(10, 10), Qt::CopyAction, &folder, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(frame, &dropFolder);
        // Still only the window from the first drop.
        QCOMPARE(frame->Children().size(), size_t(1));
        QCOMPARE(messages_->texts.size(), size_t(1));
    }

    // Whatever the source proposes, a dropped file is copied or linked, never moved: a source
    // that honours Move would delete the file once the drop is done.
    void droppedFilesAreNeverMoved() {
        const QString file = WriteDiagram(Path("dropped.pmo"));
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args(), StartOptions{false, true}));
        MainFrame* frame = app->MainFrameWindow();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        // Each row gives what the source offers and what must come of it. With Shift held, Move
        // would be the proposal: offered alone it is refused, with Copy beside it Copy is taken,
        // and with only Link beside it Link.
        const struct {
            Qt::DropActions offered;
            Qt::KeyboardModifiers keys;  // Shift proposes Move
            bool accepted;
            Qt::DropAction action;
        } cases[] = {
            {Qt::MoveAction, Qt::ShiftModifier, false, Qt::IgnoreAction},
            {Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, Qt::CopyAction},
            {Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier, true, Qt::LinkAction},
            {Qt::CopyAction, Qt::NoModifier, true, Qt::CopyAction},
        };
        size_t opened = 0;
        for (const auto& c : cases) {
            // Enter, move and drop are sent in the order of a real drag. Each event carries its
            // own answer, so the frame must settle the action in all three handlers.
            QDragEnterEvent enter(QPoint(10, 10), c.offered, &data, Qt::LeftButton, c.keys);
            QApplication::sendEvent(frame, &enter);
            QDragMoveEvent move(QPoint(12, 12), c.offered, &data, Qt::LeftButton, c.keys);
            QApplication::sendEvent(frame, &move);
            QDropEvent drop(QPointF(12, 12), c.offered, &data, Qt::LeftButton, c.keys);
            QApplication::sendEvent(frame, &drop);
            for (QDropEvent* event : std::initializer_list<QDropEvent*>{&enter, &move, &drop}) {
                QCOMPARE(event->isAccepted(), c.accepted);
                // The action is compared only for accepted events, since a refused one has no
                // agreed action.
                if (c.accepted) {
                    QCOMPARE(event->dropAction(), c.action);
                }
            }
            // Runs through 0, 1, 2, 3 over the four rows. The refused row comes first, so that the
            // check for no window at all means something.
            opened += c.accepted ? 1 : 0;
            // The document is open already after the first; a refused drop opens nothing.
            QCOMPARE(frame->Children().size(), std::min<size_t>(opened, 1));
        }
        QVERIFY(QFile::exists(file));
    }

    // Files that a later start handed over open as File > Open would open them, and the
    // editor comes to the front.
    void handedOverFilesOpenInTheRunningEditor() {
        const QString shown = WriteDiagram(Path("shown.pmo"));
        // The name holds a letter outside ASCII and a space, so the hand-over has to keep both
        // intact.
        const QString added = WriteDiagram(Path("added ü.pmo"), "Added");
        auto app = MakeApp();
        QVERIFY(app->InitInstance(Args({shown}), StartOptions{false, true}));
        MainFrame* frame = app->MainFrameWindow();
        // Minimized first, so that coming to the front can be observed.
        frame->showMinimized();
        QVERIFY(frame->isMinimized());

        app->OpenHandedOverFiles({shown, added, Path("missing.pmo")});
        const auto children = frame->Children();
        QCOMPARE(children.size(), size_t(2));  // the one shown already is not opened twice
        QCOMPARE(children.back()->PathName(), added);
        QCOMPARE(children.back()->Document().ItemCount(), size_t(2));
        // Only the missing file gives a message; it does not keep the others from opening.
        QCOMPARE(messages_->texts.size(), size_t(1));
        QVERIFY(QString::fromStdString(messages_->texts[0]).contains(QLatin1String("missing.pmo")));
        QCOMPARE(app->RecentFiles().value(0), QDir::toNativeSeparators(added));
        QVERIFY(!frame->isMinimized());
        QVERIFY(frame->isVisible());
        // Waited for, because the window system decides when a window becomes active.
        QTRY_VERIFY(frame->isActiveWindow());
    }

    // Before the start is complete, and while a modal dialog is open, handed-over files wait.
    // They also keep alive a start whose own files could not be opened: their sender has ended.
    void handedOverFilesWaitForTheStartAndForModalDialogs() {
        const QString early = WriteDiagram(Path("early.pmo"));
        const QString during = WriteDiagram(Path("during.pmo"));
        auto app = MakeApp();
        // Comes before InitInstance, when there is no main window yet to open the file in, so the
        // path has to be kept.
        app->OpenHandedOverFiles({early});
        // Succeeds although its own file is missing; without a waiting file the same start would
        // fail.
        QVERIFY(app->InitInstance(Args({Path("missing.pmo")}), Quiet));
        MainFrame* frame = app->MainFrameWindow();
        // The waiting file is opened from the event loop after the start, so the test has to let
        // the loop run.
        QTRY_COMPARE(frame->Children().size(), size_t(1));
        QCOMPARE(frame->Children().front()->PathName(), early);

        QDialog dialog(frame);
        // Shown modal but without exec, so that the test itself can go on while the dialog blocks
        // the editor.
        dialog.setModal(true);
        dialog.show();
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        app->OpenHandedOverFiles({during});
        // That nothing happens cannot be waited for, so the test gives a wrong opening a fixed
        // time to show itself.
        QTest::qWait(300);
        QCOMPARE(frame->Children().size(), size_t(1));
        // What is still waiting is known, so an editor that ends now can pass it on.
        QCOMPARE(app->PendingHandOver(), QStringList({during}));
        // Closing the dialog is enough: the waiting file opens without being handed over again.
        dialog.close();
        QTRY_COMPARE(frame->Children().size(), size_t(2));
        QCOMPARE(frame->Children().back()->PathName(), during);
        QVERIFY(app->PendingHandOver().isEmpty());
    }

    void printToPdfFromCommandLine() {
        const QString file = WriteDiagram(Path("print.pmo"));
        const QString pdf = Path("out.pdf");
        StoreFitPage(1);
        auto app = MakeApp();
        // False here means only that there is no editor session to run. Whether the printing
        // worked is told by the exit code, which is 0.
        QVERIFY(!app->InitInstance(Args({QStringLiteral("--print-to-pdf"), pdf, file}), Quiet));
        QCOMPARE(app->ExitCode(), 0);
        QVERIFY(messages_->texts.empty());
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // Every PDF file starts with these five characters, so an empty file or an error text
        // would be caught.
        QVERIFY(out.read(5) == "%PDF-");
        QVERIFY(app->MainFrameWindow()->Children().empty());
    }

    void printFailuresEndTheProgramWithoutWaitingForAnAnswer() {
        // Printing into a file is for scripts, and offscreen nobody could answer a box: the
        // reason goes to standard error only (checked through the executable elsewhere).
        {
            auto app = MakeApp();
            QVERIFY(!app->InitInstance(
                Args({QStringLiteral("--print-to-pdf"), Path("o.pdf"), Path("none.pmo")}), Quiet));
            QCOMPARE(app->ExitCode(), 1);
            // A diagram that cannot be read must not leave an output file behind for a script to
            // pick up.
            QVERIFY(!QFile::exists(Path("o.pdf")));
        }
        const QString file = WriteDiagram(Path("p.pmo"));
        auto app = MakeApp();
        // Here the diagram is good and only the printer is missing; the test relies on no printer
        // having this name.
        QVERIFY(!app->InitInstance(
            Args({QStringLiteral("--print-to"), QStringLiteral("No Such Printer 42"), file}),
            Quiet));
        QCOMPARE(app->ExitCode(), 1);
        // The recorder lasts for the whole test, so this covers the run in the block above as
        // well.
        QVERIFY(messages_->texts.empty());
    }

    void openingSeveralFilesKeepsThoseThatOpen() {
        const QString one = WriteDiagram(Path("one.pmo"));
        const QString two = WriteDiagram(Path("two.pmo"));
        {
            auto app = MakeApp();
            // The missing file stands between two good ones, which shows that the opening goes on
            // after a failure.
            QVERIFY(app->InitInstance(Args({one, Path("missing.pmo"), two}), Quiet));
            QCOMPARE(app->MainFrameWindow()->Children().size(), size_t(2));
            QCOMPARE(messages_->texts.size(), size_t(1));  // the missing one is reported
        }
        auto app = MakeApp();
        // The start fails only when none of the files opens.
        QVERIFY(!app->InitInstance(Args({Path("missing.pmo"), Path("gone.pmo")}), Quiet));
        QCOMPARE(app->ExitCode(), 1);
    }
};

QTEST_MAIN(AppLifecycleTest)
#include "app_lifecycle_qtest.moc"
