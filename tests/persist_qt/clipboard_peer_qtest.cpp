// The clipboard picture as another program gets it: a copy of this program on a private virtual
// X server copies a large selection, and xclip reads the picture from it. Run with the peer
// variable set, the program is that copying side instead of the test.
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "../x_server.h"
#include "model/vorlan_doc.h"
#include "persist/qt/clipboard_transfer.h"
#include "persist/qt/selection_picture.h"
#include "picture_fixture.h"
#include "platform/draw_resources.h"

using namespace vorlan;

namespace {

constexpr char kPeerVariable[] = "VORLAN_CLIPBOARD_PEER";

// What the copying side does: "serve" copies and stays; "replace" copies the large selection
// and at once a small one; "clear" copies and clears the clipboard; "quit" copies and ends.
int RunPeer(int argc, char** argv, const QByteArray& mode) {
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(qgetenv("VORLAN_CLIPBOARD_PEER_DIR"));
    RegisterPrivateFormat();
    const DrawResources resources = CreateDrawResources();
    VorlanDoc large;
    AddStars(large, 1500);
    VorlanDoc small;
    AddStars(small, 1);
    VorlanDoc& last = mode == "replace" ? small : large;
    // What the other program must get: the same copy of the document, drawn here.
    VorlanDoc restored;
    SelectionSnapshot(last).Restore(restored);
    const SelectionPicture expected = MakeSelectionPicture(restored, resources);

    ClipboardTransfer(large, Point{}, resources).Copy();
    if (mode == "quit") {
        return 0;
    }
    if (mode == "replace") {
        ClipboardTransfer(small, Point{}, resources).Copy();
    } else if (mode == "clear") {
        QGuiApplication::clipboard()->clear();
    }
    QFile svg(out + "/expected.svg");
    if (!svg.open(QIODevice::WriteOnly) || svg.write(expected.svg) != expected.svg.size() ||
        !expected.image.save(out + "/expected.png")) {
        return 2;
    }
    svg.close();
    std::printf("ready\n");
    std::fflush(stdout);
    // Serves the clipboard until the test closes its input.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[64];
        if (std::fread(buffer, 1, sizeof buffer, stdin) == 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    return app.exec();
}

}  // namespace

class ClipboardPeerTest : public QObject {
    Q_OBJECT

  private:
    QProcess server_;
    QString display_;
    QString xclip_;

    void StartPeer(QProcess& peer, const QString& mode, const QString& dir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kPeerVariable), mode);
        env.insert(QStringLiteral("VORLAN_CLIPBOARD_PEER_DIR"), dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display_);
        peer.setProcessEnvironment(env);
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(peer.waitForStarted(10000));
    }

    // The bytes xclip reads under `target`; null when it could not.
    QByteArray Read(const QString& target) {
        QProcess xclip;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        xclip.setProcessEnvironment(env);
        xclip.start(xclip_, {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                             QStringLiteral("-t"), target, QStringLiteral("-o")});
        if (!xclip.waitForFinished(30000) || xclip.exitCode() != 0) {
            xclip.kill();
            xclip.waitForFinished(5000);
            return QByteArray();
        }
        return xclip.readAllStandardOutput();
    }

    static void Stop(QProcess& peer) {
        peer.closeWriteChannel();
        QVERIFY(peer.waitForFinished(20000));
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 0);
    }

  private slots:
    void initTestCase() {
        const QString missing = testing::MissingPrograms({"Xvfb", "xclip"});
        if (!missing.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI")) {
                QFAIL(qPrintable(missing));
            }
            QSKIP(qPrintable(missing));
        }
        xclip_ = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        display_ = testing::StartXvfb(server_);
        QVERIFY2(!display_.isEmpty(), "Xvfb did not start");
    }

    void cleanupTestCase() {
        server_.terminate();
        server_.waitForFinished(5000);
    }

    // Another program gets the picture of the last Copy, whole, as PNG and as SVG; of a
    // replaced copy nothing is left; a cleared clipboard offers no picture.
    void anotherProgramGetsThePictureOfTheLastCopy() {
        for (const QString mode :
             {QStringLiteral("serve"), QStringLiteral("replace"), QStringLiteral("clear")}) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            QProcess peer;
            StartPeer(peer, mode, dir.path());
            QTRY_VERIFY_WITH_TIMEOUT(peer.canReadLine(), 60000);
            QCOMPARE(peer.readLine(), QByteArray("ready\n"));

            const QByteArray png = Read(QStringLiteral("image/png"));
            const QByteArray svg = Read(QLatin1String(kSvgMimeType));
            if (mode == QLatin1String("clear")) {
                QVERIFY2(png.isNull(), "a cleared clipboard offers no picture");
                QVERIFY(svg.isNull());
            } else {
                QFile expectedSvg(dir.filePath(QStringLiteral("expected.svg")));
                QVERIFY(expectedSvg.open(QIODevice::ReadOnly));
                QCOMPARE(svg, expectedSvg.readAll());
                const QImage expected(dir.filePath(QStringLiteral("expected.png")));
                QVERIFY(!expected.isNull());
                const QImage got = QImage::fromData(png, "PNG");
                QCOMPARE(got.size(), expected.size());
                QCOMPARE(got.convertToFormat(QImage::Format_RGB32),
                         expected.convertToFormat(QImage::Format_RGB32));
            }
            Stop(peer);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }

    // Quitting while the picture is being drawn ends the program cleanly and soon.
    void quittingWhileDrawingEndsCleanly() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess peer;
        StartPeer(peer, QStringLiteral("quit"), dir.path());
        QVERIFY(peer.waitForFinished(30000));
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 0);
    }
};

int main(int argc, char** argv) {
    const QByteArray mode = qgetenv(kPeerVariable);
    if (!mode.isEmpty()) {
        return RunPeer(argc, argv, mode);
    }
    QCoreApplication app(argc, argv);
    ClipboardPeerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "clipboard_peer_qtest.moc"
