// The editor in another language: a pseudo-translation made from the sources by the toolkit's
// own tools (every text wrapped in guillemets) is found where installed translations go and
// changes menus, prompts, dialogs and messages, the plain layers' messages and the command
// line's; without one every text stays as written.
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <memory>

#include "app/about_dialog.h"
#include "app/child_frame.h"
#include "app/help.h"
#include "app/main_frame.h"
#include "app/translations.h"
#include "app/vorlan_app.h"
#include "app_test_support.h"
#include "canvas/command_ids.h"
#include "dialogs/fact_tables_dialog.h"
#include "dialogs/import_dialogs.h"
#include "import/classify.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"
#include "platform/deletion_prompts.h"
#include "platform/recording_draw_context.h"
#include "render/item_renderer.h"
#include "sql/model_check.h"

using namespace vorlan;

namespace {

// Looks first in the toolkit's own folders, so its matching tools win over others of the same
// name, and falls back to the search path. The result is empty when neither place has the program.
QString Tool(const QString& name) {
    const QString found = QStandardPaths::findExecutable(
        name, {QLibraryInfo::path(QLibraryInfo::BinariesPath),
               QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)});
    return found.isEmpty() ? QStandardPaths::findExecutable(name) : found;
}

// "&New\tCtrl+N" becomes "‹&New›\tCtrl+N": the key stays a key.
QString Pseudo(const QString& source) {
    // Only the first tab splits the text, and the tab stays with the second half. A text without
    // one is wrapped whole, so "New" becomes "‹New›".
    const qsizetype tab = source.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? source : source.left(tab);
    return QStringLiteral("\u2039") + label + QStringLiteral("\u203a") +
           (tab < 0 ? QString() : source.mid(tab));
}

// Fills every message of a .ts file with its pseudo-translation.
bool PseudoTranslate(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        // Either file failing to open ends the run before anything is written through the XML
        // writer.
        return false;
    }
    QXmlStreamReader reader(&in);
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE TS>"));
    writer.writeStartElement(QStringLiteral("TS"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("2.1"));
    writer.writeAttribute(QStringLiteral("language"), QStringLiteral("eo"));
    QString source;
    // Copies only the context, name and source elements; whatever else the input holds, its empty
    // translations included, is left out.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("context")) {
            writer.writeStartElement(QStringLiteral("context"));
        } else if (reader.isEndElement() && reader.name() == QLatin1String("context")) {
            // Only context is opened and closed by separate events. Name and source are read whole
            // by readElementText(), which also takes their end tags, so the writer's elements stay
            // balanced.
            writer.writeEndElement();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("name")) {
            writer.writeTextElement(QStringLiteral("name"), reader.readElementText());
        } else if (reader.isStartElement() && reader.name() == QLatin1String("source")) {
            source = reader.readElementText();
            // The message element is opened here, not at its own start tag, because a message is
            // written only once its source text is known.
            writer.writeStartElement(QStringLiteral("message"));
            writer.writeTextElement(QStringLiteral("source"), source);
            writer.writeTextElement(QStringLiteral("translation"), Pseudo(source));
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // atEnd() is also true after a parse error, so a broken input leaves the loop just as a
    // complete one does. Only this check tells them apart.
    return !reader.hasError();
}

// Both output channels are merged so that the warning shows whatever the tool said. A program that
// cannot start or takes longer than two minutes counts as failed, as does a nonzero exit code.
bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning("%s", process.readAll().constData());
        return false;
    }
    return true;
}

// What a run of the program left behind. The exit code stays -1 if the program did not start,
// crashed or ran out of time, so a test expecting 0 or 2 fails then.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The built program, in the given language, finding translations where the test put them.
ToolRun RunVorlan(const QString& language, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are set because a LANGUAGE inherited from the shell running the test could
    // otherwise take precedence over LC_ALL for the language of the texts.
    environment.insert(QStringLiteral("LC_ALL"), language);
    environment.insert(QStringLiteral("LANGUAGE"), language);
    // Hands this process's data folder to the child, which then searches the same place into which
    // initTestCase() compiled the translation.
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORLAN_BINARY_DIR "/vorlan"), arguments);
    ToolRun run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    // The two channels are kept apart: the tests compare standard output as a whole and check how
    // standard error begins.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The plain layers keep their texts as UTF-8 in std::string. Decoding them here lets guillemets
// and other characters beyond ASCII compare correctly.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The titles in menu bar order, ampersands included, so that tests can pick one by its position.
QStringList MenuTexts(MainFrame& frame) {
    QStringList texts;
    for (QAction* action : frame.menuBar()->actions()) {
        texts << action->text();
    }
    return texts;
}

// Finds a top-level popup by the command number stored in an action's data, since its title
// changes with the language. Submenus are not searched, and null means that no popup has the
// command. An action without a number reads as 0, so 0 is no use as an argument.
QMenu* PopupWith(MainFrame& frame, int command) {
    for (QMenu* menu : frame.CurrentMenus()) {
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == command) {
                return menu;
            }
        }
    }
    return nullptr;
}

}  // namespace

// The translation is built once, in initTestCase(). Each test then installs the language it needs,
// and cleanup() goes back to English, so the tests do not depend on their order.
class TranslationTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString lupdate = Tool(QStringLiteral("lupdate"));
        const QString lrelease = Tool(QStringLiteral("lrelease"));
        // Skipping or failing here keeps all the tests from running. On a CI machine missing tools
        // are a failure, so that the tests cannot drop out unnoticed; elsewhere they are only
        // skipped.
        if (lupdate.isEmpty() || lrelease.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI")) {
                QFAIL("lupdate and lrelease are missing (Debian qt6-l10n-tools)");
            }
            QSKIP("The toolkit's translation tools are not installed");
        }
        ResetTestProfile();
        // Where an installed translation goes: the user's data folder is one of them.
        const QString folder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                .filePath(QStringLiteral("vorlan/translations"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(dir_.isValid());
        // Both .ts files are intermediate and stay in the temporary folder. Only the compiled .qm
        // file goes where the program looks for translations.
        const QString texts = dir_.filePath(QStringLiteral("texts.ts"));
        const QString pseudo = dir_.filePath(QStringLiteral("vorlan_eo.ts"));
        // The plain layers mark their texts with Tr(context, text), read as the toolkit's
        // translate().
        QVERIFY(
            Run(lupdate, {QStringLiteral("-silent"), QStringLiteral("-tr-function-alias"),
                          QStringLiteral("translate+=Tr"), QStringLiteral(VORLAN_SOURCE_DIR "/src"),
                          QStringLiteral("-ts"), texts}));
        QVERIFY(PseudoTranslate(texts, pseudo));
        qm_ = QDir(folder).filePath(QStringLiteral("vorlan_eo.qm"));
        // Has to follow PseudoTranslate(), whose output it compiles. The "eo" in the file name
        // matches the locale that the tests install.
        QVERIFY(Run(lrelease, {QStringLiteral("-silent"), pseudo, QStringLiteral("-qm"), qm_}));
    }

    // Runs after every test, including one that stopped at a failed check. The installed
    // translations and the help opener belong to the process, not to the test, and would otherwise
    // carry over into the next.
    void cleanup() {
        InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
        SetHelpOpener(nullptr);
    }

    void menusPromptsDialogsAndMessagesChange() {
        const QStringList loaded = InstallTranslations(QLocale(QStringLiteral("eo")));
        // Without this check a translation that was not found would only show later, as a puzzling
        // difference in some text.
        QVERIFY2(loaded.contains(qm_), qPrintable(loaded.join(QLatin1Char(' '))));
        MessageRecorder messages;
        auto app = std::make_unique<VorlanApp>();
        app->chooseOpenPath = [] { return QString(); };
        QVERIFY(app->InitInstance({QStringLiteral("vorlan")}, StartOptions{false, false}));
        ChildFrame* child = app->NewDocument();
        MainFrame& frame = *app->MainFrameWindow();
        QCOMPARE(MenuTexts(frame).value(0), QStringLiteral("\u2039&File\u203a"));
        // The fifth title is there only because a document is open; without one there are three
        // menus, as englishStaysAsWritten() checks. For a missing index value() gives an empty
        // text, so a shorter menu bar fails the comparison and is not read past its end.
        QCOMPARE(MenuTexts(frame).value(4), QStringLiteral("\u2039&Mode\u203a"));
        QAction* fileNew = frame.Action(cmd::FileNew);
        QCOMPARE(fileNew->text(), QStringLiteral("\u2039&New\u203a"));
        QCOMPARE(fileNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));  // keys stay keys
        QCOMPARE(fileNew->statusTip(), QStringLiteral("\u2039Create a new document\u203a"));
        QCOMPARE(fileNew->toolTip(), QStringLiteral("\u2039New\u203a"));

        // The Mode popup is still told by its first item: its check marks follow the mode.
        app->State().canvasMode = CanvasMode::Connect;
        QMenu* mode = PopupWith(frame, cmd::SelectMode);
        QVERIFY(mode != nullptr);
        // Emits the signal without showing the popup, so the check marks are updated with no menu
        // left open.
        QMetaObject::invokeMethod(mode, "aboutToShow");
        QVERIFY(frame.Action(cmd::ConnectMode)->isChecked());
        QVERIFY(!frame.Action(cmd::SelectMode)->isChecked());

        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("\u2039About Pellumo\u203a"));
        FactTablesDialog facts(child->Document(), *child->View());
        QCOMPARE(facts.windowTitle(), QStringLiteral("\u2039Fact Tables\u203a"));
        // The button is found by its object name, which stays the same in every language.
        QCOMPARE(facts.findChild<QPushButton*>(QStringLiteral("idc1009"))->text(),
                 QStringLiteral("\u2039New Fact\u203a"));
        ImportSourceDialog source;
        QCOMPARE(source.windowTitle(), QStringLiteral("\u2039Import from Database\u203a"));
        QVERIFY(ConfirmDeleteItems(nullptr));
        QCOMPARE(QString::fromStdString(messages.texts.at(0)),
                 QStringLiteral("\u2039Are you sure you want to delete the selected items?\u203a"));
        // Cleared so that the count of one below covers the help message alone.
        messages.texts.clear();

        // An opener that reports failure makes OpenHelp() raise its message, and no browser
        // starts.
        SetHelpOpener([](const QUrl&) { return false; });
        OpenHelp(nullptr);
        QCOMPARE(messages.texts.size(), size_t(1));
        QVERIFY2(QString::fromStdString(messages.texts[0]).startsWith(QStringLiteral("\u2039")),
                 messages.texts[0].c_str());

        // The save question, as the user gets it.
        child->Document().Add(std::make_unique<FactTable>());
        // With no function set to answer in the user's place, the question comes up as a real
        // message box. The table added just before is what makes closing ask at all.
        app->askSaveChanges = nullptr;
        QString asked;
        // Queued before the command because the modal box blocks OnCommand() in its own event
        // loop, where this timer then fires. Discard ends that loop and lets the document close.
        // If no box appears, the text stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(QMessageBox::Discard)->click();
            }
        });
        frame.OnCommand(cmd::FileClose);
        QCOMPARE(asked, QStringLiteral("\u2039Save changes to Pellumo1?\u203a"));
    }

    // Texts made without the toolkit: a file error, a model check finding, an import report
    // line, the command line's errors and reports; a text's arguments go where the
    // translation puts them.
    void plainLayersAndTheCommandLineChange() {
        QVERIFY(InstallTranslations(QLocale(QStringLiteral("eo"))).contains(qm_));
        VorlanDoc unread;
        // A folder is a path that exists but cannot be read as a document. The reason is
        // translated on its own and then placed in the translated sentence, hence the nested
        // guillemets.
        const LoadResult folder = LoadDocumentFile(dir_.path().toStdString(), unread);
        QCOMPARE(
            Text(folder.message),
            QStringLiteral("\u2039Cannot open the file \"%1\": \u2039it is a folder\u203a.\u203a")
                .arg(dir_.path()));

        VorlanDoc document;
        auto fact = std::make_unique<FactTable>();
        fact->name = "sales";
        // The document owns the table from here on; the returned pointer is good only as long as
        // the document lives.
        FactTable* drawnFact = document.Add(std::move(fact));
        const CheckResult checked = CheckModel(document);
        // The finding is looked up by its code, which is not translated, and only then is its
        // message compared.
        const auto found =
            std::find_if(checked.findings.begin(), checked.findings.end(),
                         [](const Finding& f) { return f.code == "fact-without-dimensions"; });
        QVERIFY(found != checked.findings.end());
        QCOMPARE(Text(found->message),
                 QStringLiteral("\u2039Fact table \"sales\" has no dimensions.\u203a"));

        // The canvas, the pictures and the print tell a fact table by its header.
        RecordingDrawContext dc;
        ItemRenderer renderer(dc, false);
        drawnFact->DrawItem(renderer);
        // The header is the first text the table draws. The recorded calls give its wording
        // without any painting to inspect.
        const std::vector<DrawCall> drawn = dc.Calls(DrawOp::DrawText);
        QVERIFY(!drawn.empty());
        QCOMPARE(Text(drawn[0].text), QStringLiteral("\u2039sales fact table\u203a"));
        // And a key by its mark.
        auto store = std::make_unique<DimensionTable>();
        store->name = "store";
        store->AddAttributeNamed("id");
        // The key points at an attribute owned by the table itself. Moving the unique_ptr into the
        // document does not move the table, so the pointer stays valid.
        store->primaryKey = store->attributes.front().get();
        VorlanDoc keyed;  // apart: the document above is checked on the command line next
        DimensionTable* drawnStore = keyed.Add(std::move(store));
        RecordingDrawContext keyDc;
        ItemRenderer keyRenderer(keyDc, false);
        drawnStore->DrawItem(keyRenderer);
        const std::vector<DrawCall> rows = keyDc.Calls(DrawOp::DrawText);
        QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const DrawCall& call) {
            // Only the mark is translated; "id" is a name from the model and stays as typed.
            return Text(call.text) == QStringLiteral("id\u2039 (PK)\u203a");
        }));

        import::Schema schema;
        import::TableDef sales;
        sales.name = "sales";
        sales.columns.push_back({"store_id", "integer", false, ""});
        // Refers to a table "stores" that is never added to the schema, so resolving the key has
        // to leave one note. The table must be complete before push_back(), which copies it.
        sales.foreignKeys.push_back({{"store_id"}, "", "stores", {}});
        schema.tables.push_back(sales);
        import::Report report;
        import::ResolveForeignKeys(schema, report);
        QCOMPARE(report.notes.size(), size_t(1));
        QCOMPARE(Text(report.notes[0]),
                 QStringLiteral("\u2039sales (store_id) references stores, which is not imported: "
                                "kept as plain columns\u203a"));

        // The program itself, whose command line is read before any application object.
        const ToolRun refused = RunVorlan(QStringLiteral("eo"), {QStringLiteral("--json")});
        // A refused command line exits with 2. The error and the usage text are two separate
        // messages, each with its own guillemets.
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.startsWith(QStringLiteral("vorlan: \u2039--json goes with --check "
                                                       "only.\u203a\n\u2039Usage: vorlan")
                                            .toUtf8()),
                 refused.err.constData());
        const QString file = dir_.filePath(QStringLiteral("sales.pmo"));
        QVERIFY(SaveDocumentFile(document, file.toStdString()).ok);
        const ToolRun text = RunVorlan(QStringLiteral("eo"), {QStringLiteral("--check"), file});
        // A warning alone does not make the check fail.
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(QString::fromUtf8(text.out),
                 QStringLiteral("\u2039warning: \u2039Fact table \"sales\" has no "
                                "dimensions.\u203a\u203a\n"));
        // The JSON form is data for programs: the same bytes in every language.
        const QStringList json = {QStringLiteral("--check"), file, QStringLiteral("--json")};
        const ToolRun translated = RunVorlan(QStringLiteral("eo"), json);
        const ToolRun english = RunVorlan(QStringLiteral("en_US"), json);
        QCOMPARE(translated.exitCode, 0);
        // Checks the English run by itself first: two outputs that were both translated, or both
        // empty, would also be equal.
        QVERIFY2(english.out.contains("\"Fact table \\\"sales\\\" has no dimensions.\""),
                 english.out.constData());
        QCOMPARE(translated.out, english.out);
    }

    // Without a translation for the language, every text is exactly as written.
    void englishStaysAsWritten() {
        // The pseudo-translation is still in the data folder, so this shows that the file is
        // chosen by language and not merely by being there.
        QVERIFY(
            !InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates)).contains(qm_));
        auto app = std::make_unique<VorlanApp>();
        QVERIFY(app->InitInstance({QStringLiteral("vorlan")}, StartOptions{false, false}));
        QCOMPARE(MenuTexts(*app->MainFrameWindow()),
                 QStringList(
                     {QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("&Help")}));
        QCOMPARE(app->MainFrameWindow()->Action(cmd::FileNew)->statusTip(),
                 QStringLiteral("Create a new document"));
        VorlanDoc unread;
        QCOMPARE(Text(LoadDocumentFile(dir_.path().toStdString(), unread).message),
                 QStringLiteral("Cannot open the file \"%1\": it is a folder.").arg(dir_.path()));
        const ToolRun refused = RunVorlan(QStringLiteral("en_US"), {QStringLiteral("--json")});
        QVERIFY2(refused.err.startsWith("vorlan: --json goes with --check only.\nUsage: vorlan"),
                 refused.err.constData());
    }

    // The toolkit's own texts (its standard buttons) come in the user's language too.
    void toolkitTextsFollowTheLanguage() {
        const QStringList loaded = InstallTranslations(QLocale(QLocale::German, QLocale::Germany));
        // The list holds full paths, so only the file name is compared.
        const bool qtGerman = std::any_of(loaded.begin(), loaded.end(), [](const QString& file) {
            return QFileInfo(file).fileName().startsWith(QLatin1String("qt_de"));
        });
        if (!qtGerman) {
            if (qEnvironmentVariableIsSet("CI")) {
                QFAIL("The toolkit's translations are missing (Debian qt6-translations-l10n)");
            }
            QSKIP("The toolkit's translations are not installed");
        }
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorlan"), QStringLiteral("x"),
                        QMessageBox::Save | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        // And so are its words about a command line, which the program reads with its parser.
        QCommandLineParser parser;
        QVERIFY(!parser.parse({QStringLiteral("vorlan"), QStringLiteral("--nonsense")}));
        // The German wording is not spelled out, only required to differ from the English. The
        // parser's own text then serves as the expected output of the program below.
        QVERIFY(parser.errorText() != QStringLiteral("Unknown option 'nonsense'."));
        const ToolRun refused = RunVorlan(QStringLiteral("de_DE"), {QStringLiteral("--nonsense")});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(
            QString::fromUtf8(refused.err)
                .startsWith(QStringLiteral("vorlan: ") + parser.errorText() + QLatin1Char('\n')),
            refused.err.constData());
    }

  private:
    // Holds the intermediate files and the saved document, and doubles as the folder that cannot
    // be opened as a document. It is removed along with the test object.
    QTemporaryDir dir_;
    // Full path of the compiled translation, set once by initTestCase(). The tests look for
    // exactly this text in the list that InstallTranslations() returns.
    QString qm_;
};

// Supplies main() with a QApplication, which the windows and dialogs need. The .moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TranslationTest)
#include "translation_qtest.moc"
