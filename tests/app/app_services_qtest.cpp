// The services around the frames: command-line parsing, the desktop registration, help,
// the about box, the connect cursors and the shared resources.
#include <QAction>
#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/about_dialog.h"
#include "app/command_line.h"
#include "app/help.h"
#include "app/lock_keys.h"
#include "app/shell_registration.h"
#include "app_test_support.h"
#include "platform/app_resources.h"
#include "platform/cursors.h"

using namespace vorlan;

// Runs as one Qt Test program in which the private slots are tests, and a slot with a _data twin
// runs once for each row of that twin's table. The file tests build their input in temporary
// folders and pass those folders as roots to the code under test, so the expected results depend
// on what the test wrote. Registration and help tests call the same function several times and
// change the disk between calls, so the order of statements inside them is part of the test. The
// help test also swaps a process-wide opener and puts the default back at its end. The declaration
// here lets the parser's result kind travel through the table columns.
Q_DECLARE_METATYPE(ShellCommand::Kind)

namespace {

// A new QFileInfo is built for each call, so the time comes from the disk and not from an earlier
// cached look.
QDateTime Modified(const QString& path) {
    return QFileInfo(path).lastModified();
}

// Both corners are inclusive, so x0 == x1 counts a single column. The image must be an indexed
// one, since pixelIndex has no meaning for true-colour formats, and the corners must lie inside
// it.
int SetPixels(const QImage& image, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            count += image.pixelIndex(x, y) == 1 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class AppServicesTest : public QObject {
    Q_OBJECT

  private slots:
    // The column names must match those fetched in parseCommandLine. The last column holds the
    // printer name or the output path, whichever the kind uses, and is empty for the others. Rows
    // that expect Invalid, Help or Version list no files, even where the arguments name one.
    void parseCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<ShellCommand::Kind>("kind");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("target");
        using K = ShellCommand::Kind;
        using L = QStringList;
        QTest::newRow("nothing") << L{} << K::Nothing << L{} << "";
        QTest::newRow("open") << L{"a.pmo"} << K::Open << L{"a.pmo"} << "";
        QTest::newRow("two files") << L{"a.pmo", "b.pmo"} << K::Open << L{"a.pmo", "b.pmo"} << "";
        // A bare double dash ends the options, so the next argument is a file although it starts
        // with dashes.
        QTest::newRow("dash file") << L{"--", "--odd.pmo"} << K::Open << L{"--odd.pmo"} << "";
        // The toolkit's options, in its own spellings, are no files.
        QTest::newRow("qt one dash")
            << L{"-style", "Fusion", "a.pmo", "-reverse"} << K::Open << L{"a.pmo"} << "";
        // A toolkit option may carry its value after an equals sign or as the next argument. The
        // parser has to swallow "offscreen" with its option, or it would be counted as a first
        // file.
        QTest::newRow("qt two dashes") << L{"--platform", "offscreen", "--style=Fusion", "a.pmo"}
                                       << K::Open << L{"a.pmo"} << "";
        QTest::newRow("qt only") << L{"-platform", "xcb", "-session", "s1"} << K::Nothing << L{}
                                 << "";
        QTest::newRow("print") << L{"--print", "a.pmo"} << K::Print << L{"a.pmo"} << "";
        // The argument after the option is the printer, so "Laser" is not taken for a file and
        // a.pmo remains the one to print.
        QTest::newRow("print-to") << L{"--print-to", "Laser", "a.pmo"} << K::PrintTo << L{"a.pmo"}
                                  << "Laser";
        QTest::newRow("pdf") << L{"a.pmo", "--print-to-pdf", "o.pdf"} << K::PrintToPdf << L{"a.pmo"}
                             << "o.pdf";
        // The scale may follow the file, so options and files can be mixed in either order.
        QTest::newRow("export") << L{"--export", "o.png", "a.pmo", "--scale", "2"} << K::Export
                                << L{"a.pmo"} << "o.png";
        QTest::newRow("dump") << L{"a.pmo", "--dump"} << K::Dump << L{"a.pmo"} << "";
        // Help and the version answer in any position, even beside a mistake.
        QTest::newRow("help last") << L{"a.pmo", "--help"} << K::Help << L{} << "";
        // The unknown option alone would give Invalid, as the "unknown" row shows; the help
        // request outranks it.
        QTest::newRow("help short") << L{"--bogus", "-h"} << K::Help << L{} << "";
        // Printing without a file is a mistake too, and the version request outranks it in the
        // same way.
        QTest::newRow("version") << L{"--print", "-v"} << K::Version << L{} << "";
        QTest::newRow("version long") << L{"--version"} << K::Version << L{} << "";
        QTest::newRow("print no file") << L{"--print"} << K::Invalid << L{} << "";
        QTest::newRow("print-to cut") << L{"--print-to"} << K::Invalid << L{} << "";
        QTest::newRow("unknown") << L{"--frobnicate"} << K::Invalid << L{} << "";
        QTest::newRow("unknown short") << L{"-x", "a.pmo"} << K::Invalid << L{} << "";
        QTest::newRow("print two files")
            << L{"--print", "a.pmo", "b.pmo"} << K::Invalid << L{} << "";
        QTest::newRow("two prints") << L{"--print", "--print", "a.pmo"} << K::Invalid << L{} << "";
        QTest::newRow("print and dump")
            << L{"--print", "--dump", "a.pmo"} << K::Invalid << L{} << "";
        // The one argument is consumed as the output path, which leaves no document to export.
        QTest::newRow("export one file") << L{"--export", "o.svg"} << K::Invalid << L{} << "";
        // The scale belongs to an export; given without one it makes the whole line invalid,
        // although a file is present.
        QTest::newRow("scale alone") << L{"--scale", "2", "a.pmo"} << K::Invalid << L{} << "";
        QTest::newRow("scale no number")
            << L{"--export", "o.png", "a.pmo", "--scale", "big"} << K::Invalid << L{} << "";
    }

    void parseCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(ShellCommand::Kind, kind);
        QFETCH(QStringList, files);
        QFETCH(QString, target);
        // The program's name goes first, as in argv, because the parser expects the real arguments
        // to start at index 1.
        const ShellCommand command = ParseCommandLine(QStringList{"vorlan"} + args);
        QCOMPARE(command.kind, kind);
        // value(0) gives an empty string for an empty list, so rows without files also check that
        // no file is reported.
        QCOMPARE(command.file, files.value(0));
        // The full list is filled just for Open. For "print" the document is in file and the list
        // stays empty.
        QCOMPARE(command.files, kind == ShellCommand::Kind::Open ? files : QStringList());
        // At most one of the two fields is in use, so their joined text equals the target. An
        // empty target proves both empty.
        QCOMPARE(command.printer + command.output, target);
        // An error text and the kind Invalid must come together: neither may appear without the
        // other.
        QCOMPARE(command.error.isEmpty(), kind != ShellCommand::Kind::Invalid);
    }

    void registrationIsWrittenOnceAndThenLeftAlone() {
        QTemporaryDir home;
        const QString exe = QStringLiteral("/opt/vorlan/bin/vorlan");
        // True means that something on disk was changed, which the later calls rely on. The empty
        // list stands for no installed data folders.
        QVERIFY(RegisterShellFileTypes(home.path(), exe, {}, false));
        const QString xml = home.filePath(QStringLiteral("mime/packages/vorlan-pellumo.xml"));
        const QString desktop = home.filePath(QStringLiteral("applications/vorlan.desktop"));
        QFile mime(xml);
        QVERIFY(mime.open(QIODevice::ReadOnly));
        const QByteArray mimeText = mime.readAll();
        QVERIFY(mimeText.contains("type=\"application/x-pellumo-document\""));
        QVERIFY(mimeText.contains("<glob pattern=\"*.pmo\"/>"));
        QVERIFY(mimeText.contains("<comment>Pellumo Document</comment>"));
        QFile entry(desktop);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray entryText = entry.readAll();
        // The leading line break ties the match to the start of a line, as "Exec=" also occurs
        // inside "TryExec=". The path is quoted in Exec but plain in TryExec.
        QVERIFY(
            entryText.contains("\nExec=\"/opt/vorlan/bin/vorlan\" %f\n"
                               "TryExec=/opt/vorlan/bin/vorlan\n"));
        // A launcher's action has no file to print: there is none.
        QVERIFY(!entryText.contains("Actions="));
        QVERIFY(entryText.contains("MimeType=application/x-pellumo-document;"));
        // Reading the entry back must undo the quoting and give the very path that was registered.
        QCOMPARE(ReadRegisteredEntry(entryText).executable, exe);
        QVERIFY(
            QFileInfo(home.filePath(
                          "icons/hicolor/scalable/mimetypes/application-x-pellumo-document.svg"))
                .size() > 0);
        // The size of a missing file is 0, so this checks for existence and content at once.
        QVERIFY(QFileInfo(home.filePath("icons/hicolor/scalable/apps/vorlan.svg")).size() > 0);

        const QDateTime before = Modified(desktop);
        // The pause gives a rewrite a later modification time, so that the comparison below could
        // notice it.
        QTest::qWait(20);
        // The entry already names this program, so nothing is written, even if no such program
        // exists on the test machine.
        QVERIFY(!RegisterShellFileTypes(home.path(), exe, {}, false));
        QCOMPARE(Modified(desktop), before);

        // An entry whose program is gone is repaired; a damaged type file is rewritten.
        const QString other = QStringLiteral("/usr/bin/vorlan-elsewhere");
        QVERIFY(RegisterShellFileTypes(home.path(), other, {}, false));
        WriteFile(xml, "garbage");
        QVERIFY(RegisterShellFileTypes(home.path(), other, {}, false));
        // The call before has repaired the type file, so this one finds everything in place and
        // reports no change.
        QVERIFY(!RegisterShellFileTypes(home.path(), other, {}, false));
    }

    // The entry follows the first build while it exists, and only a build that is gone is
    // replaced; an entry the user wrote is never touched, nor one an older version wrote kept.
    void registrationKeepsALiveEntryAndRepairsAStaleOne() {
        QTemporaryDir home;
        const QString desktop = home.filePath(QStringLiteral("applications/vorlan.desktop"));
        // The space in the folder name also sends the path through quoting and back when target()
        // reads it.
        const QString first = home.filePath(QStringLiteral("build one/vorlan"));
        WriteFile(first, "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(first, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString second = home.filePath(QStringLiteral("build two/vorlan"));
        // Opens the entry afresh on each call, so it sees the latest write. A missing entry gives
        // a visible "(none)" and makes the comparison fail with a readable text.
        auto target = [&] {
            QFile file(desktop);
            return file.open(QIODevice::ReadOnly) ? ReadRegisteredEntry(file.readAll()).executable
                                                  : QStringLiteral("(none)");
        };
        QVERIFY(RegisterShellFileTypes(home.path(), first, {}, false));
        QCOMPARE(target(), first);
        // The first program still exists, so the second is refused and the entry stays as it was.
        // Once the first is removed, the same call succeeds.
        QVERIFY(!RegisterShellFileTypes(home.path(), second, {}, false));
        QCOMPARE(target(), first);
        QVERIFY(QFile::remove(first));
        QVERIFY(RegisterShellFileTypes(home.path(), second, {}, false));
        QCOMPARE(target(), second);

        // An older version's entry, with its print action, starts a program that is gone.
        WriteFile(desktop,
                  "[Desktop Entry]\nType=Application\nName=Pellumo\nExec=\"/gone/vorlan\" %f\n"
                  "MimeType=application/x-pellumo-document;\nActions=print;\n\n"
                  "[Desktop Action print]\nName=Print\nExec=\"/gone/vorlan\" --print %f\n");
        QVERIFY(RegisterShellFileTypes(home.path(), second, {}, false));
        QCOMPARE(target(), second);

        // This entry has no MimeType line and starts another program, so it must survive byte for
        // byte, although its program's path is not checked for here.
        const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine %f\n";
        WriteFile(desktop, own);
        QVERIFY(!RegisterShellFileTypes(home.path(), second, {}, false));
        QFile kept(desktop);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll().toStdString(), own);
    }

    // An installed entry and type are never shadowed: the per-user copies made before the
    // installation go, and none is written again.
    void registrationGivesWayToAnInstallation() {
        QTemporaryDir home;
        QTemporaryDir system;
        const QString exe = QStringLiteral("/opt/vorlan/bin/vorlan");
        // The system folder is still empty, so listing it changes nothing and the per-user files
        // are written.
        QVERIFY(RegisterShellFileTypes(home.path(), exe, {system.path()}, false));
        const QStringList perUser = {
            QStringLiteral("applications/vorlan.desktop"),
            QStringLiteral("mime/packages/vorlan-pellumo.xml"),
            QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-pellumo-document.svg"),
            QStringLiteral("icons/hicolor/scalable/apps/vorlan.svg")};
        for (const QString& file : perUser) {
            QVERIFY2(QFileInfo::exists(home.filePath(file)), qPrintable(file));
        }
        // The contents are no valid entry or type description: an installed file counts by being
        // at its relative path.
        WriteFile(system.filePath(QStringLiteral("applications/vorlan.desktop")), "[x]\n");
        WriteFile(system.filePath(QStringLiteral("mime/packages/vorlan-pellumo.xml")), "<x/>");
        // Removing the copies is a change as well, hence true. The two icons go too, although the
        // system folder holds just the entry and the type.
        QVERIFY(RegisterShellFileTypes(home.path(), exe, {system.path()}, false));
        for (const QString& file : perUser) {
            QVERIFY2(!QFileInfo::exists(home.filePath(file)), qPrintable(file));
        }
        // With the copies gone there is nothing to remove and nothing to write, so a repeated
        // start reports no change.
        QVERIFY(!RegisterShellFileTypes(home.path(), exe, {system.path()}, false));
        QVERIFY(!QFileInfo::exists(home.filePath(perUser[0])));
        // The user's data folder listed among the installed ones is still the user's.
        QVERIFY(RegisterShellFileTypes(home.path(), exe, {home.path()}, false));
    }

    // The shipped entry, the per-user one (a path with a space and a quote) and the
    // software-centre description pass the desktop's own validators without a remark.
    void desktopFilesPassTheValidators() {
        // Empty options mark the first tool; the loop uses this to choose which files to check and
        // whether silence is required.
        const struct {
            const char* tool;
            QStringList options;
        } tools[] = {{"desktop-file-validate", {}},
                     {"appstreamcli", {"validate", "--no-net", "--pedantic", "--strict"}}};
        QTemporaryDir dir;
        const QString perUser = dir.filePath(QStringLiteral("vorlan.desktop"));
        // The registration files are produced in memory, and just the desktop entry is written out
        // for the validator.
        for (const ShellFile& file : ShellRegistrationFiles("/home/a b/it's/vorlan")) {
            if (file.relativePath.endsWith(QLatin1String(".desktop"))) {
                WriteFile(perUser, file.content.toStdString());
            }
        }
        const QStringList desktopFiles = {QStringLiteral(VORLAN_SOURCE_DIR "/data/vorlan.desktop"),
                                          perUser};
        for (const auto& tool : tools) {
            const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool.tool));
            if (program.isEmpty()) {
                // Where CI is set a missing tool is a failure, so the check cannot drop out
                // unnoticed. Elsewhere the test is skipped, and the skip leaves the whole
                // function, including tools not yet tried.
                if (qEnvironmentVariableIsSet("CI")) {
                    QFAIL(qPrintable(QStringLiteral("%1 is missing").arg(tool.tool)));
                }
                QSKIP("The desktop's validators are not installed");
            }
            const QStringList files =
                tool.options.isEmpty()
                    ? desktopFiles
                    : QStringList{QStringLiteral(VORLAN_SOURCE_DIR "/data/vorlan.metainfo.xml")};
            for (const QString& file : files) {
                QProcess process;
                // Merging the channels puts error output into the same text, which becomes the
                // failure message and is also checked for hints.
                process.setProcessChannelMode(QProcess::MergedChannels);
                process.start(program, tool.options + QStringList{file});
                // This is false if the program could not start as well as when it takes longer
                // than a minute.
                QVERIFY(process.waitForFinished(60000));
                const QByteArray said = process.readAll();
                QVERIFY2(process.exitCode() == 0, said.constData());
                // desktop-file-validate tells hints with success; none is wanted.
                if (tool.options.isEmpty()) {
                    QVERIFY2(said.trimmed().isEmpty(), said.constData());
                }
            }
        }
    }

    void registrationFailsSilently() {
        QTemporaryDir home;
        // A file where the folders should go: nothing can be written, and nothing breaks.
        WriteFile(home.filePath(QStringLiteral("mime")), "x");
        WriteFile(home.filePath(QStringLiteral("applications")), "x");
        WriteFile(home.filePath(QStringLiteral("icons")), "x");
        QVERIFY(!RegisterShellFileTypes(home.path(), QStringLiteral("/usr/bin/vorlan"), {}, false));
        // An empty data folder is refused with false, just like one that cannot be written.
        QVERIFY(!RegisterShellFileTypes(QString(), QStringLiteral("/usr/bin/vorlan"), {}, false));
    }

    void desktopExecQuoting_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/vorlan"
                               << "\"/usr/bin/vorlan\" %f";
        QTest::newRow("space") << "/home/a b/vorlan"
                               << "\"/home/a b/vorlan\" %f";
        // Two layers of escaping apply. Quoting puts a backslash before the dollar, quote,
        // backtick and backslash; the string value then doubles each backslash. So a dollar gets
        // two backslashes before it and one backslash becomes four. The percent sign is doubled to
        // keep it from being read as a field code.
        QTest::newRow("specials") << "/x/$a\"b`c%d\\e"
                                  << "\"/x/\\\\$a\\\\\"b\\\\`c%%d\\\\\\\\e\" %f";
    }

    void desktopExecQuoting() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(DesktopExecLine(path), exec);
    }

    void helpFileIsFoundAndOpened() {
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("bin/vorlan"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("share/vorlan"))));
        // The executable itself is never created: the candidates are worked out from its path,
        // first beside it, then in the share folder next to bin.
        const QStringList candidates = HelpFileCandidates(exe);
        QCOMPARE(candidates.value(0), dir.filePath(QStringLiteral("bin/vorlan.html")));
        QCOMPARE(candidates.value(1), dir.filePath(QStringLiteral("share/vorlan/vorlan.html")));

        // The installed page, then the one beside the executable, which wins.
        WriteFile(candidates[1], "<html></html>");
        QCOMPARE(FindHelpFile(exe), candidates[1]);
        WriteFile(candidates[0], "<html></html>");
        QCOMPARE(FindHelpFile(exe), candidates[0]);

        // The shipped page explains the editor.
        QFile shipped(QStringLiteral(VORLAN_SOURCE_DIR "/data/vorlan.html"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray page = shipped.readAll();
        QVERIFY(page.contains("Connect Mode"));
        // The phrase may be broken across two lines in the page's source, so both forms are
        // accepted.
        QVERIFY(page.contains("Fit to\npage") || page.contains("Fit to page"));
    }

    void helpOpensThePageOrSaysWhyNot() {
        QUrl opened;
        // The opener takes the place of the browser and notes the address. It holds a reference to
        // a local variable, so it must not stay installed after this test.
        SetHelpOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        MessageRecorder messages;
        // Whether a page lies near the test program depends on the build folder, so OpenHelp is
        // compared with the search's own answer and not with a fixed one.
        const bool found = !FindHelpFile(QCoreApplication::applicationFilePath()).isEmpty();
        QCOMPARE(OpenHelp(nullptr), found);
        if (found) {
            QVERIFY(opened.isLocalFile());
            QVERIFY(QFileInfo::exists(opened.toLocalFile()));
            QVERIFY(messages.texts.empty());
        }
        // The browser refusing is reported too.
        SetHelpOpener([](const QUrl&) { return false; });
        QVERIFY(!OpenHelp(nullptr));
        QCOMPARE(messages.texts.size(), size_t(1));
        // A null opener ends the replacement, so later help calls do not reach the lambda above.
        SetHelpOpener(nullptr);
    }

    // The body is left out on Windows, where the test passes empty; the folder of LEDs is the
    // Linux way to read these keys.
    void lockKeysFromTheKeyboardLeds() {
#ifndef Q_OS_WIN
        QTemporaryDir leds;
        // Builds one LED as the kernel shows it: a folder named after the device and the key, with
        // a brightness file inside.
        auto led = [&](const char* name, const char* value) {
            QVERIFY(QDir().mkpath(leds.filePath(QString::fromLatin1(name))));
            WriteFile(leds.filePath(QString::fromLatin1(name) + "/brightness"), value);
        };
        led("input3::capslock", "0\n");
        led("input7::capslock", "1\n");  // a second keyboard with the LED lit
        led("input3::numlock", "0\n");
        led("input3::scrolllock", "junk");
        const LockKeyState state = ReadLedLockKeys(leds.path());
        // One lit LED is enough: input3 says 0 and input7 says 1, so caps is on. The unreadable
        // scroll value gives no state at all and is not taken for off.
        QCOMPARE(state.caps, std::optional<bool>(true));
        QCOMPARE(state.num, std::optional<bool>(false));
        QVERIFY(!state.scroll.has_value());
        // A folder that does not exist leaves the states unknown, which callers can tell apart
        // from keys that are off.
        const LockKeyState unknown = ReadLedLockKeys(leds.filePath(QStringLiteral("none")));
        QVERIFY(!unknown.caps.has_value() && !unknown.num.has_value());
#endif
    }

    void aboutBox() {
        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Pellumo"));
        auto* version = about.findChild<QLabel*>(QStringLiteral("VersionText"));
        QVERIFY(version != nullptr);
        QCOMPARE(version->text(), QStringLiteral("Pellumo Version 1.00"));
        auto* icon = about.findChild<QLabel*>(QStringLiteral("AppIcon"));
        QVERIFY(icon != nullptr);
        QCOMPARE(icon->pixmap().size(), QSize(32, 32));
        // The icon: a black ground with a yellow star in the upper-left corner.
        const QImage image = icon->pixmap().toImage();
        QCOMPARE(QColor(image.pixel(31, 0)), QColor(Qt::black));
        const QColor star = image.pixel(8, 7);
        // The limits leave room for smoothed edges and still demand yellow: strong red and green
        // with little blue.
        QVERIFY(star.red() > 200 && star.green() > 180 && star.blue() < 80);
        const auto buttons = about.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), QStringLiteral("OK"));
        QVERIFY(buttons[0]->isDefault());
        // The dialog is never shown; the click runs its handler at once. A new dialog's result is
        // Rejected, so Accepted proves that the button is connected.
        buttons[0]->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void connectCursorShapes() {
        // The one-bit format makes each pixel index 0 or 1, which SetPixels needs.
        const QImage cross =
            ConnectCursorShape(false).toImage().convertToFormat(QImage::Format_Mono);
        const QImage ring = ConnectCursorShape(true).toImage().convertToFormat(QImage::Format_Mono);
        QCOMPARE(cross.size(), QSize(32, 32));
        // Monochrome images may use either index for black: find the index of the hot spot.
        const int ink = cross.pixelIndex(16, 16);
        // Counts black pixels whichever index stands for black. If it is 0, the set pixels are the
        // white ones and are taken from the area: for the whole cross, 1024 - 969 = 55.
        auto count = [ink](const QImage& image, int x0, int y0, int x1, int y1) {
            int n = SetPixels(image, x0, y0, x1, y1);
            return ink == 1 ? n : (x1 - x0 + 1) * (y1 - y0 + 1) - n;
        };
        QCOMPARE(count(cross, 0, 16, 31, 16), 28);  // the horizontal line
        QCOMPARE(count(cross, 16, 0, 16, 31), 28);  // the vertical line
        // The lines share the centre pixel, which must be counted once: 28 + 28 - 1 = 55. Equality
        // also rules out ink elsewhere.
        QCOMPARE(count(cross, 0, 0, 31, 31), 28 + 28 - 1);
        // The ring adds pixels about the crossing and nowhere far from it.
        QVERIFY(count(ring, 0, 0, 31, 31) > count(cross, 0, 0, 31, 31) + 20);
        // The gain inside the 11 by 11 box equals the gain over the whole image, so none of the
        // added pixels lies outside the box.
        QCOMPARE(count(ring, 11, 11, 21, 21) - count(cross, 11, 11, 21, 21),
                 count(ring, 0, 0, 31, 31) - count(cross, 0, 0, 31, 31));
        // 11 pixels across: columns 11 and 21 carry the ring, 10 and 22 only the crossing line.
        QVERIFY(count(ring, 11, 12, 11, 15) > 0);
        // Rows 17 to 20 miss the horizontal line in row 16, so ink found here belongs to the ring.
        QVERIFY(count(ring, 21, 17, 21, 20) > 0);
        // The single pixel is where the horizontal line crosses this column; a second one would
        // mean that the ring is too wide.
        QCOMPARE(count(ring, 10, 0, 10, 31), 1);
        QCOMPARE(count(ring, 22, 0, 22, 31), 1);

        const QCursor cursor = MakeConnectHitCursor();
        // The hot spot must be the crossing itself, or clicks would land beside the point the
        // cursor shows.
        QCOMPARE(cursor.hotSpot(), QPoint(16, 16));
        QCOMPARE(MakeConnectCursor().hotSpot(), QPoint(16, 16));
    }

    void sharedResources() {
        const std::unique_ptr<AppResources> resources = CreateResources();
        QCOMPARE(resources->ArrowCursor.shape(), Qt::ArrowCursor);
        QCOMPARE(resources->MoveCursor.shape(), Qt::SizeAllCursor);
        QCOMPARE(resources->SizeNSCursor.shape(), Qt::SizeVerCursor);
        QCOMPARE(resources->SizeWECursor.shape(), Qt::SizeHorCursor);
        QCOMPARE(resources->SizeNWSECursor.shape(), Qt::SizeFDiagCursor);
        QCOMPARE(resources->SizeNESWCursor.shape(), Qt::SizeBDiagCursor);
        // A bitmap shape tells that the cursor was made from the program's own picture and did not
        // fall back to a standard one.
        QCOMPARE(resources->ConnectCursor.shape(), Qt::BitmapCursor);
        QCOMPARE(resources->ConnectHitCursor.shape(), Qt::BitmapCursor);
        QVERIFY(resources->ItemContextMenu != nullptr);
        const QList<QAction*> items = resources->ItemContextMenu->actions();
        // Both the order of the entries and the number each carries in its data are fixed here, so
        // inserting or renumbering an action breaks the test. The ampersand in a text marks its
        // keyboard mnemonic.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->text(), QStringLiteral("Bring to Front"));
        QCOMPARE(items[0]->data().toInt(), 32788);
        QCOMPARE(items[1]->text(), QStringLiteral("Send to Back"));
        QCOMPARE(items[1]->data().toInt(), 32789);
        QCOMPARE(items[2]->text(), QStringLiteral("Convert to &Fact Table"));
        QCOMPARE(items[2]->data().toInt(), 32812);
        QCOMPARE(items[3]->text(), QStringLiteral("Convert to &Dimension Table"));
        QCOMPARE(items[3]->data().toInt(), 32813);
        // family() returns the name that was asked for, so this holds even on a machine without
        // that font.
        QCOMPARE(resources->draw.NormalFont.family(), QStringLiteral("Arial"));
    }
};

// Supplies main with the application object that the dialog, pixmaps and cursors need. The
// generated moc source is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(AppServicesTest)
#include "app_services_qtest.moc"
