// The channel over which a second start of the editor hands its files to the running one:
// what arrives, what is refused, stale and live names, and the editor started twice.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <memory>

#include "app/instance_channel.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

using namespace vorlan;

namespace {

// A sender waits on its socket, and the listener needs this thread's event loop meanwhile.
template <typename Work>
auto Aside(Work work) -> decltype(work()) {
    decltype(work()) result{};
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return result;
}

bool HandOverAside(const QString& name, const QStringList& files, int timeoutMs = 2000) {
    return Aside([&] { return InstanceChannel(name).HandOver(files, timeoutMs); });
}

struct RawReply {
    QByteArray answer;
    bool closedByListener = false;
};

// Writes bytes as they are and collects what comes back until the listener closes or three
// seconds pass.
RawReply SendRaw(const QString& name, const QByteArray& bytes, bool closeAfterWriting) {
    return Aside([&] {
        RawReply reply;
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(1000)) {
            return reply;
        }
        socket.write(bytes);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(2000)) {
        }
        if (closeAfterWriting) {
            socket.disconnectFromServer();
            return reply;
        }
        QElapsedTimer clock;
        clock.start();
        while (socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < 3000) {
            socket.waitForReadyRead(100);
            reply.answer += socket.readAll();
        }
        reply.answer += socket.readAll();
        reply.closedByListener = socket.state() == QLocalSocket::UnconnectedState;
        return reply;
    });
}

QByteArray WithSize(QByteArray message, quint32 size) {
    qToBigEndian(size, message.data() + 8);
    return message;
}

// A saved diagram with one table.
QString WriteDiagram(const QString& path) {
    VorlanDoc doc;
    doc.Add(std::make_unique<DimensionTable>())->name = "Customer";
    const SaveResult saved = SaveDocumentFile(doc, QFile::encodeName(path).toStdString());
    return saved.ok ? path : QString();
}

}  // namespace

class InstanceChannelTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void handOverDeliversTheAbsoluteNames() {
        InstanceChannel listener(Path(QStringLiteral("channel")));
        QVERIFY(listener.Listen());
        QSignalSpy received(&listener, &InstanceChannel::filesReceived);

        const QStringList files{
            Path(QStringLiteral("plain.pmo")), Path(QStringLiteral("with space/Ünïcødé ☃ 図.pmo")),
            QStringLiteral("relative dir/x.pmo"), Path(QStringLiteral("sub/../dots.pmo"))};
        const QStringList expected{
            Path(QStringLiteral("plain.pmo")), Path(QStringLiteral("with space/Ünïcødé ☃ 図.pmo")),
            QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("relative dir/x.pmo"))),
            Path(QStringLiteral("dots.pmo"))};
        QVERIFY(HandOverAside(listener.Name(), files));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), expected);

        // As many names as a message may hold, in many pieces on the way, arrive whole.
        QStringList many;
        for (int i = 0; i < InstanceChannel::MaxFiles; ++i) {
            many << Path(QStringLiteral("%1-%2.pmo").arg(i).arg(QString(80, QChar(0x00e9))));
        }
        const qsizetype size = InstanceChannel::EncodeMessage(many).size();
        QVERIFY(size > 512 * 1024 && size <= InstanceChannel::MaxPayloadBytes);
        QVERIFY(HandOverAside(listener.Name(), many));
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received[1][0].toStringList(), many);
    }

    // A sender that gave up before the answer came (the running editor was busy) opens the
    // files itself; the listener, answering late, must not open them as well.
    void aSenderThatGaveUpKeepsItsFiles() {
        InstanceChannel listener(Path(QStringLiteral("late")));
        QVERIFY(listener.Listen());
        QSignalSpy received(&listener, &InstanceChannel::filesReceived);
        const QByteArray message = InstanceChannel::EncodeMessage({Path("a.pmo")});
        SendRaw(listener.Name(), message, true);
        QTest::qWait(300);
        QCOMPARE(received.size(), 0);
        QVERIFY(listener.TakeUndelivered().isEmpty());
        // Answered, but no go: the same.
        const RawReply reply = SendRaw(listener.Name(), message, false);
        QCOMPARE(reply.answer, QByteArray("VLNOK\n"));
        QTest::qWait(100);
        QCOMPARE(received.size(), 0);
        // A sender of ours says its go, and the files are the listener's.
        QVERIFY(HandOverAside(listener.Name(), {Path("a.pmo")}));
        QTRY_COMPARE(received.size(), 1);
    }

    // Whatever a sender of ours would not write is dropped: no answer, the connection closed,
    // nothing opened, and the listener goes on serving.
    void malformedMessagesAreDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("senderCloses");
        const QByteArray good = InstanceChannel::EncodeMessage({Path(QStringLiteral("a.pmo"))});
        const qsizetype max = InstanceChannel::MaxPayloadBytes;
        QStringList tooMany;
        for (int i = 0; i <= InstanceChannel::MaxFiles; ++i) {
            tooMany << QStringLiteral("/f");
        }
        QByteArray unterminated = good.chopped(1);
        QTest::newRow("other magic") << QByteArray("HELLO!!!\0\0\0\x02/\0", 14) << false;
        QTest::newRow("size over the limit")
            << WithSize(good, quint32(max + 1)) + QByteArray(4096, 'x') << false;
        QTest::newRow("more bytes than the limit")
            << WithSize(good, quint32(max)) + QByteArray(max + 64, '/') << false;
        QTest::newRow("size zero") << WithSize(good, 0).left(12) << false;
        QTest::newRow("two messages") << good + good << false;
        QTest::newRow("relative name")
            << InstanceChannel::EncodeMessage({QStringLiteral("a.pmo")}) << false;
        QTest::newRow("resource name")
            << InstanceChannel::EncodeMessage({QStringLiteral(":/icons/vorlan.svg")}) << false;
        QTest::newRow("empty name")
            << InstanceChannel::EncodeMessage({Path(QStringLiteral("a.pmo")), QString()}) << false;
        QTest::newRow("no terminator")
            << WithSize(unterminated, quint32(unterminated.size() - 12)) << false;
        QByteArray invalid("/x\xff\xfe.pmo", 8);
        invalid += '\0';
        QTest::newRow("not UTF-8")
            << WithSize(good.left(12) + invalid, quint32(invalid.size())) << false;
        QTest::newRow("too many names") << InstanceChannel::EncodeMessage(tooMany) << false;
        QTest::newRow("cut short") << good.left(good.size() - 3) << true;
    }

    void malformedMessagesAreDropped() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, senderCloses);
        InstanceChannel listener(Path(QStringLiteral("channel")));
        QVERIFY(listener.Listen());
        QSignalSpy received(&listener, &InstanceChannel::filesReceived);

        const RawReply reply = SendRaw(listener.Name(), bytes, senderCloses);
        QVERIFY(reply.answer.isEmpty());
        if (!senderCloses) {
            QVERIFY(reply.closedByListener);
        }
        // What would have been delivered for the bad message comes before the good one.
        const QStringList good{Path(QStringLiteral("good.pmo"))};
        QVERIFY(HandOverAside(listener.Name(), good));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), good);
    }

    // The sender gives up quickly and says so, and the caller opens the files itself.
    void senderReportsFailure_data() {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("nobody listening") << "none" << 1 << 500;
        QTest::newRow("a listener that never answers") << "silent" << 1 << 1500;
        QTest::newRow("more names than a message holds")
            << "channel" << InstanceChannel::MaxFiles + 1 << 500;
    }

    void senderReportsFailure() {
        QFETCH(QString, listener);
        QFETCH(int, files);
        QFETCH(int, limitMs);
        const QString name = Path(QStringLiteral("endpoint"));
        QLocalServer silent;
        InstanceChannel channel(name);
        QSignalSpy received(&channel, &InstanceChannel::filesReceived);
        if (listener == QLatin1String("silent")) {
            QVERIFY(silent.listen(name));
        } else if (listener == QLatin1String("channel")) {
            QVERIFY(channel.Listen());
        }
        QStringList names;
        for (int i = 0; i < files; ++i) {
            names << Path(QStringLiteral("f%1.pmo").arg(i));
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!HandOverAside(name, names, 300));
        QVERIFY2(clock.elapsed() < limitMs, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(50);
        QCOMPARE(received.size(), 0);
    }

    // A socket file that nobody answers on, as a crashed editor leaves it, is taken over; the
    // name of an editor that does answer is not.
    void onlyAFreeNameIsTaken() {
#ifndef Q_OS_UNIX
        QSKIP("Pipes end with the program that made them; no file stays behind.");
#else
        const QString name = Path(QStringLiteral("stale"));
        const QByteArray path = QFile::encodeName(name);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(name));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!HandOverAside(name, {Path(QStringLiteral("x.pmo"))}));
        QVERIFY(clock.elapsed() < 500);

        InstanceChannel first(name);
        QVERIFY(first.Listen());
        QSignalSpy received(&first, &InstanceChannel::filesReceived);
        InstanceChannel second(name);
        QVERIFY(!second.Listen());
        QVERIFY(HandOverAside(name, {Path(QStringLiteral("x.pmo"))}));
        QTRY_COMPARE(received.size(), 1);

        // Once the first has closed, the name is free for the next.
        first.Close();
        QVERIFY(second.Listen());
        QSignalSpy receivedBySecond(&second, &InstanceChannel::filesReceived);
        QVERIFY(HandOverAside(name, {Path(QStringLiteral("y.pmo"))}));
        QTRY_COMPARE(receivedBySecond.size(), 1);
        QCOMPARE(received.size(), 1);
#endif
    }

    // The channel is this user's alone: in the private runtime folder, named after the user,
    // the socket itself closed to everyone else.
    void userChannelIsPrivate() {
#ifndef Q_OS_UNIX
        QSKIP("Access to a pipe is set by the system's security descriptor.");
#else
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (InstanceChannel::ChannelNameIn(runtime).isEmpty()) {
            QSKIP("The runtime folder is too deep for a socket address.");
        }
        const QString name = InstanceChannel::UserChannelName();
        QVERIFY(!name.isEmpty());
        QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(runtime).absoluteFilePath());
        QVERIFY(QFileInfo(name).fileName().startsWith(QLatin1String("vorlan-")));
        QVERIFY(QFileInfo(name).fileName().size() > 7);

        // Listening here would meet a real editor when the test runs by hand.
        InstanceChannel channel(InstanceChannel::ChannelNameIn(dir_.path()));
        QVERIFY(channel.Listen());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(channel.Name()).permissions() & others, QFileDevice::Permissions());
        channel.Close();

        // A folder too deep for a socket address gives no name rather than a cut one.
        QVERIFY(InstanceChannel::ChannelNameIn(QStringLiteral("/") + QString(120, 'd')).isEmpty());
#endif
    }

    // Editors shown on different displays of one user keep apart: a file opened from one
    // display opens on that display.
    void channelFollowsTheDisplay() {
#ifndef Q_OS_UNIX
        QSKIP("A display is named only on X11 and Wayland.");
#else
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        const QByteArray x11 = qgetenv("DISPLAY");
        auto nameOn = [&](const char* waylandDisplay, const char* x11Display) {
            qputenv("WAYLAND_DISPLAY", waylandDisplay);
            qputenv("DISPLAY", x11Display);
            return InstanceChannel::ChannelNameIn(dir_.path());
        };
        const QString first = nameOn("", ":1");
        QCOMPARE(nameOn("", ":1"), first);
        QVERIFY(nameOn("", ":2") != first);
        QVERIFY(nameOn("wayland-0", ":1") != first);
        QVERIFY(nameOn("wayland-1", ":1") != nameOn("wayland-0", ":1"));
        // A display name cannot reach outside the folder.
        QCOMPARE(QFileInfo(nameOn("../../x", "/tmp/y:0")).absolutePath(),
                 QFileInfo(dir_.path()).absoluteFilePath());
        qputenv("WAYLAND_DISPLAY", wayland);
        qputenv("DISPLAY", x11);
#endif
    }

    // The built editor started twice: the second start hands its file over and ends at once
    // with success; printing still prints; an editor killed outright leaves a socket file that
    // does not keep the next start from listening.
    void editorStartedTwice() {
#ifndef Q_OS_UNIX
        QSKIP("The runtime folder is set through XDG_RUNTIME_DIR.");
#else
        const QString program = QStringLiteral(VORLAN_BINARY_DIR "/vorlan");
        if (!QFileInfo(program).isExecutable()) {
            QSKIP("The editor is not built.");
        }
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir base(root.path());
        QVERIFY(base.mkpath(QStringLiteral("home")) && base.mkpath(QStringLiteral("run")));
        const QString run = base.filePath(QStringLiteral("run"));
        QVERIFY(QFile::setPermissions(
            run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = base.filePath(QStringLiteral("home"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString first = WriteDiagram(base.filePath(QStringLiteral("first.pmo")));
        const QString second = WriteDiagram(base.filePath(QStringLiteral("sécond file.pmo")));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const QString name = InstanceChannel::ChannelNameIn(run);
        QVERIFY(!name.isEmpty());

        auto start = [&](QProcess& process, const QStringList& arguments) {
            process.setProcessEnvironment(env);
            process.setWorkingDirectory(base.path());
            process.start(program, arguments);
            return process.waitForStarted(10000);
        };
        auto finish = [](QProcess& process) {
            process.kill();
            process.waitForFinished(10000);
        };

        QProcess editor;
        QVERIFY(start(editor, {first}));
        // Ready once it answers; the file handed over is open in it already.
        QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel(name).HandOver({first}, 500), 20000);

        QProcess later;
        QVERIFY(start(later, {QFileInfo(second).fileName()}));  // relative to its folder
        const bool ended = later.waitForFinished(10000);
        if (!ended) {
            finish(later);
        }
        QVERIFY(ended);
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(editor.state(), QProcess::Running);

        QProcess printing;
        const QString pdf = base.filePath(QStringLiteral("out.pdf"));
        QVERIFY(start(printing, {QStringLiteral("--print-to-pdf"), pdf, second}));
        QVERIFY(printing.waitForFinished(20000));
        QCOMPARE(printing.exitCode(), 0);
        QVERIFY(QFileInfo(pdf).size() > 0);

        finish(editor);
        QVERIFY(QFileInfo::exists(name));  // nobody removed it
        QProcess next;
        QVERIFY(start(next, {second}));
        QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel(name).HandOver({first}, 500), 20000);
        QCOMPARE(next.state(), QProcess::Running);
        finish(next);
#endif
    }
};

QTEST_MAIN(InstanceChannelTest)
#include "instance_channel_qtest.moc"
